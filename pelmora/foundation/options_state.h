#pragma once
// Program-wide values of the options dialog and the links through which it
// reaches the main window, the pending-transfer lists and Outlook, which are
// built above it. ProgramState holds them, so prog().reset() clears every
// link as well. Without a link the dialog behaves as in a run without that
// window or service: no main window, nothing to transfer, no Outlook.

#include "platform/oledate/oledate.h"

#include <QString>

#include <array>
#include <cstdint>

namespace forms {
class ComboBox;
class Form;
} // namespace forms

// What the options dialog asks of the main window.
class OptionsMainLink {
public:
    virtual ~OptionsMainLink() = default;
    // CommandBusy := False.
    virtual void clearCommandBusy() = 0;
    virtual void OnOffActiveBar() = 0;
    virtual void ReadOrganizerCard() = 0;
    // Visible and Enabled of a tool of a band of ActiveBar21 ("PLMTools",
    // "PLMOrganizerMenu").
    virtual void setToolVisible(const QString& band, const QString& tool, bool visible) = 0;
    virtual void setToolEnabled(const QString& band, const QString& tool, bool enabled) = 0;
    // Allgemein.SetLanguage: the texts of LanguageLibraryPath are loaded;
    // the main window takes them.
    virtual void SetLanguage() = 0;
    // Allgemein.SetFont on the main window with the two shared fonts.
    virtual void applyUserFont() = 0;
};

// The queued changes as the phone write side carries them out (Mobile).
class OptionsTransferLink {
public:
    virtual ~OptionsTransferLink() = default;
    // Mobile.TransfervCal with CalendarPendingRecordset, Mobile.TransfervCard
    // with ContactPendingRecordset, Mobile.TransfertoMobile with both.
    virtual bool TransfervCal() = 0;
    virtual bool TransfervCard() = 0;
    virtual bool TransfertoMobile() = 0;
};

// One contact folder: its parent's name, its name and its ids.
struct OptionsFolder {
    QString Parent;
    QString Name;
    QString EntryID;
    QString StoreID;
};

// Outlook's contact folders as the options dialog offers them (MOSOutlook).
class OptionsOutlookLink {
public:
    virtual ~OptionsOutlookLink() = default;
    // OutlookAvailable; OutlookApp and OLContactFolder are set.
    virtual bool available() = 0;
    virtual bool applicationSet() = 0;
    virtual bool contactFolderOpen() = 0;
    // ContactFoldersListed and ContactFolderCount.
    virtual bool foldersListed() = 0;
    virtual int16_t folderCount() = 0;
    // MOSOutlook.OutlookContactFolder and MOSOutlook.BuildOutlookContactFolderList.
    virtual bool OutlookContactFolder(forms::Form& owner, bool quiet) = 0;
    virtual bool BuildOutlookContactFolderList(forms::ComboBox& list) = 0;
    // OLContactFolder := the folder of the record at `position` of
    // ContactFolderList, through GetFolderFromID; raises when it fails.
    virtual void openFolder(int position) = 0;
    // OLContactFolder's parent name, name and ids; raises when it is unset.
    virtual OptionsFolder currentFolder() = 0;
};

// Whether the dialog is loaded is the main window's OptionsOpen (set by the
// dialog's load, cleared by its unload).
struct OptionsState {
    // The folder-list entry shown when the folder list was last filled.
    QString FolderListText;
    int16_t FontChanged = 0;
    int16_t FontSizeChanged = 0;
    // The last accepted from and to dates of the sync range, 0 = none; they
    // outlive the dialog.
    oledate::Date LastValidFromDate = 0;
    oledate::Date LastValidToDate = 0;
    // The four unit words (days, weeks, months, years) in the singular or
    // plural of the count last shown; the main window's period frame shares
    // them.
    std::array<QString, 4> PeriodUnitNames;

    OptionsMainLink* OptionsMain = nullptr;
    OptionsTransferLink* OptionsTransfers = nullptr;
    OptionsOutlookLink* OptionsOutlook = nullptr;
};
