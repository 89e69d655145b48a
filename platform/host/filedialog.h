#pragma once
// The framework's file dialog of the plug-in host's dialog layer: the
// standard open or save dialog, optionally with a child template whose
// controls stand in a column right of the standard ones, and the
// notifications of a new selection and a new folder.
//
// Filters are written as the framework writes them: "Name|*.a;*.b|All|*.*||".
// Tests answer the dialog through a responder (setFileDialogResponder): it
// gets the dialog while it is shown, does what a user would (selectFile,
// enterFolder) and returns IDOK or IDCANCEL. Without one the dialog runs
// modally.

#include "platform/host/dialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include <QFileDialog>

namespace host {

// A file dialog's detail list keeps its size, type and date columns whole and
// gives the name the rest, at a size where names show also where the
// language's column titles are long; the dialog widens, within its screen,
// until the names in sight are whole. The sizes and times are written as the
// default locale writes them, as the types are named.
void fitFileDialogColumns(QFileDialog& dialog);

// The folder a file dialog opens in: the process's current folder, which a
// file chosen with OK makes its own folder, so the next dialog starts where
// the user last chose a file.
QString fileDialogStartFolder();
void keepChosenFolder(const QString& chosenFile);

// OFN_ flags the layer reads; the others are accepted and kept.
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr uint32_t OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr uint32_t OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr uint32_t OFN_EXPLORER = 0x00080000;

class FileDialog : public Dialog {
public:
    FileDialog(bool openFileDialog, QString defaultExt, QString fileName, uint32_t flags, QString filter,
               Window* parent = nullptr, DialogTemplate childTemplate = {});
    ~FileDialog() override;

    // Shows the dialog; IDOK with a chosen file, else IDCANCEL.
    int DoModal();
    // The chosen (or selected) file's full path, and its name alone.
    QString GetPathName() const { return m_path; }
    QString GetFileName() const;

    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    void setChildTemplate(DialogTemplate childTemplate) { m_child = std::move(childTemplate); }

    // Qt's name filters of a framework filter text.
    static QStringList nameFilters(const QString& filter);

    // What a user does while the dialog is shown (for the responder): a
    // click on a file in the list, a change of folder.
    void selectFile(const QString& path);
    void enterFolder(const QString& folder);
    // The dialog's window as shown (null while it is not).
    QFileDialog* fileDialogWidget() const { return m_dialog; }

protected:
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}

private:
    void fileChanged(const QString& path);

    bool m_open;
    QString m_defaultExt;
    QString m_fileName;
    uint32_t m_flags;
    QString m_filter;
    Window* m_owner;
    DialogTemplate m_child;
    QString m_path;
    QPointer<QFileDialog> m_dialog;
};

using FileDialogResponder = std::function<int(FileDialog&)>;
// Answers every file dialog from now on; an empty one restores the modal run.
void setFileDialogResponder(FileDialogResponder responder);

} // namespace host
