#pragma once
// What the phone side, the phone reads and the options dialog ask of
// Outlook, served by MOSOutlook with the application and the contact folder
// in use (prog().OutlookApp, OLContactFolder).

#include "pelmora/foundation/options_state.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/phoneread/phoneread_links.h"

namespace Links {

// The single-entry writers while a pending list runs. The phone side keeps
// its new-item flag as a bool, MOSOutlook as a 16-bit truth value.
class OutlookWriterSet : public Mobile::OutlookWriters {
public:
    bool WriteOutlookEntry(adodb::Recordset& table, bool& PIMNew) override;
    bool vCardWriteOutookEntry(adodb::Recordset& table, bool& PIMNew) override;
    bool RemoveEntryFromOutlook(adodb::Recordset& table) override;
};

// The Outlook look-ups, deletion and contact rebuild of the phone reads.
class OutlookReadSide : public Mobile::OutlookSide {
public:
    void SearchingforaOutlookEntry(adodb::Recordset& calendar) override;
    void vCardSearchingforOutlookEntry(adodb::Recordset& contacts) override;
    bool RemoveEntryFromOutlook(adodb::Recordset& table) override;
    void rebuildOutlookContacts(adodb::Recordset& table) override;
};

// The contact folders as the options dialog offers them.
class OptionsOutlook : public OptionsOutlookLink {
public:
    bool available() override;
    bool applicationSet() override;
    bool contactFolderOpen() override;
    bool foldersListed() override;
    int16_t folderCount() override;
    bool OutlookContactFolder(forms::Form& owner, bool quiet) override;
    bool BuildOutlookContactFolderList(forms::ComboBox& list) override;
    void openFolder(int position) override;
    OptionsFolder currentFolder() override;
};

// The options dialog's transfers of the queued changes.
class OptionsTransfers : public OptionsTransferLink {
public:
    bool TransfervCal() override;
    bool TransfervCard() override;
    bool TransfertoMobile() override;
};

} // namespace Links
