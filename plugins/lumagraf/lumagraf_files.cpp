// The editor's files: opening a picture, saving the current one, handing it
// to the desktop's program for BMP files, and the logo web page.

#include "plugins/lumagraf/lumagraf.h"
#include "plugins/lumagraf/previewfiledlg.h"

#include "platform/host/services.h"
#include "platform/imagekit/bmpencoder.h"
#include "platform/imagekit/decoder.h"
#include "platform/msgbox/msgbox.h"
#include "platform/shell/shell.h"
#include "phoneclient/common/registryhelper.h"
#include "platform/registry/key.h"

namespace lumagraf {

namespace {

// OnButtonEdit joins this directly to the path from m_temp, so that path has to end in a
// separator. The name is fixed, so each edit overwrites the file of the one before.
const QString kEditorFile = QStringLiteral("tempcvnimg.bmp");

} // namespace

// The file is decoded into a local picture and the members change only afterwards, so cancelling,
// or choosing a file that cannot be decoded, leaves the current picture and its flags as they
// were.
void CLumagraf::OnButtonOpen()
{
    // The filter is made of pairs of label and patterns, separated by | and closed by ||.
    const QString filter = own(IDS_IMAGES) + QStringLiteral(" (*.bmp, *.jpg, *.png, *.tif, *.gif)") +
                           QStringLiteral("|*.bmp;*.jpg;*.png;*.tif;*.gif|") + own(IDS_ALL) +
                           QStringLiteral("|*.*||");
    CPreviewFileDlg dialog(true, {}, {}, host::OFN_HIDEREADONLY | host::OFN_OVERWRITEPROMPT, filter, this);
    if (dialog.DoModal() != host::IDOK)
        return;
    // The chosen file by its full path: the process's folder is not changed.
    imagekit::CWinBmp picture;
    imagekit::Decoded decoded;
    try {
        decoded = imagekit::decodeFile(dialog.GetPathName(), picture, 32);
    } catch (const imagekit::CTextException&) {
        host::AfxMessageBox(own(IDS_FORMAT), msgbox::vbOKOnly);
        return;
    }
    m_bmpLoaded = picture;
    noteLoaded(decoded);
    showLoaded();
    // m_bRead is 1 only while a picture read from the phone has been neither saved nor sent; a
    // picture from a file starts at 0.
    m_bRead = 0;
    nothingUnsaved();
}

// Reports a failed write itself and returns false, so callers just stop and need no message of
// their own.
bool CLumagraf::writeBmp(const imagekit::CWinBmp& picture, const QString& path)
{
    try {
        imagekit::encodeBmpFile(picture, path);
        return true;
    } catch (const imagekit::CTextException& e) {
        message(IDS_NOT_WRITTEN, e.GetText());
        return false;
    }
}

void CLumagraf::OnButtonSave()
{
    host::FileDialog dialog(false, QStringLiteral("bmp"), {},
                            host::OFN_HIDEREADONLY | host::OFN_OVERWRITEPROMPT | host::OFN_NOREADONLYRETURN,
                            QStringLiteral("Bitmap (*.bmp)|*.bmp||"), nullptr);
    if (dialog.DoModal() != host::IDOK || !m_pCurrent)
        return;
    // A failed write keeps the flags: the work is not saved.
    if (!writeBmp(*m_pCurrent, dialog.GetPathName()))
        return;
    m_bRead = 0;
    nothingUnsaved();
}

// The other program gets a copy in a temporary file. The flags stay as they are, because that copy
// does not count as saving.
void CLumagraf::OnButtonEdit()
{
    if (!m_pCurrent || m_pCurrent->IsEmpty())
        return;
    const std::optional<QString> folder = m_temp.path();
    if (!folder) {
        message(IDS_NO_TEMP_FILE);
        return;
    }
    const QString path = *folder + kEditorFile;
    // Opened only after a complete write; otherwise a file left by an earlier edit could come up.
    if (writeBmp(*m_pCurrent, path))
        shell::openDocument(path);
}

void CLumagraf::OnButtonInternet()
{
    QString address;
    CRegistryHelper reg;
    if (!reg.ReadString(address, QStringLiteral("WebLogo"), registry::HKEY_LOCAL_MACHINE, registry::kSuiteKey))
        return;
    // The registry value can be any text, so only what passes as a web address goes on to the
    // shell.
    if (!shell::isWebAddress(address)) {
        message(IDS_NOT_WEB_ADDRESS, address);
        return;
    }
    if (!shell::openWebAddress(address))
        message(IDS_NO_BROWSER);
}

} // namespace lumagraf
