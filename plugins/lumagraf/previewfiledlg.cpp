/*
 * Shows a preview of the file selected in an open dialog. Changes of file, folder and check box
 * make the dialog load or clear the picture in its preview control, which then repaints. Painting
 * looks only at the control's bitmap and flag, so both have to be set before a repaint is asked
 * for.
 */
#include "plugins/lumagraf/previewfiledlg.h"

#include "platform/host/dc.h"
#include "platform/imagekit/decoder.h"
#include "plugins/lumagraf/lumagraf_module.h"

#include <QPainter>

namespace lumagraf {

namespace {

constexpr int kPreviewString = 216;

host::DialogTemplate previewTemplate()
{
    using host::DialogControl;
    using K = DialogControl::Kind;
    // The check box has no text here; OnInitDialog sets it in the user's language.
    return host::DialogTemplate{IDD_PREVIEW,
                                QSize(97, 133),
                                QStringLiteral("MS Sans Serif"),
                                8,
                                {{K::Custom, IDC_PREVIEW_AREA, QRect(4, 20, 85, 85), {}, 0},
                                 {K::CheckBox, IDC_PREVIEW_CHECK, QRect(14, 112, 73, 10), {}, 0}}};
}

} // namespace

CPreviewStatic::~CPreviewStatic()
{
    // The window goes while this class's members and OnPaint still exist; in the base destructor
    // they would be gone.
    DestroyWindow();
}

// A file that cannot be decoded is normal while browsing, so it gives the cross and 0, not a
// message.
int CPreviewStatic::LoadPreview(const QString& path)
{
    int ok = 0;
    if (!path.isEmpty()) {
        try {
            imagekit::decodeFile(path, m_bmp, 32);
            ok = 1;
        } catch (const imagekit::CTextException&) {
        }
    }
    m_bPicture = ok;
    DrawPreview(ok);
    return ok;
}

void CPreviewStatic::DrawPreview(int)
{
    // Every paint draws the state the control holds.
    Invalidate();
    UpdateWindow();
}

void CPreviewStatic::OnPaint(host::DC& dc)
{
    QPainter* painter = dc.painter();
    const QRect area = GetClientRect().adjusted(1, 1, -1, -1);
    painter->fillRect(area, Qt::white);
    // The check for an empty bitmap also protects placement, which divides by width and height.
    if (m_bPicture && !m_bmp.IsEmpty()) {
        // A smaller picture is centred at its own size, a larger one scaled down: 200 x 50 in an
        // area of 100 x 100 becomes 100 x 25, placed 37 down.
        const QRect at = placement(area, m_bmp.GetWidth(), m_bmp.GetHeight());
        m_bmp.StretchDraw(*painter, at.x(), at.y(), at.width(), at.height());
        return;
    }
    painter->setPen(Qt::black);
    painter->drawLine(area.topLeft(), area.bottomRight());
    painter->drawLine(area.topRight(), area.bottomLeft());
}

CPreviewFileDlg::CPreviewFileDlg(bool openFileDialog, const QString& defaultExt, const QString& fileName,
                                 uint32_t flags, const QString& filter, host::Window* parent)
    : host::FileDialog(openFileDialog, defaultExt, fileName, flags | host::OFN_EXPLORER | host::OFN_ENABLETEMPLATE,
                       filter, parent, previewTemplate())
{
    bindControl(IDC_PREVIEW_AREA, &m_preview);
    bindControl(IDC_PREVIEW_CHECK, &m_check);
    onCommand(IDC_PREVIEW_CHECK, [this] { OnPreviewCheck(); });
}

CPreviewFileDlg::~CPreviewFileDlg()
{
    DestroyWindow();
}

bool CPreviewFileDlg::OnInitDialog()
{
    m_strings = PluginLanguageResource(kModuleName);
    m_check.SetCheck(m_bPreview ? host::BST_CHECKED : host::BST_UNCHECKED);
    m_check.SetWindowText(m_strings.LoadString(kPreviewString));
    return true;
}

void CPreviewFileDlg::OnFileNameChange()
{
    if (m_bPreview)
        m_preview.LoadPreview(GetPathName());
}

void CPreviewFileDlg::OnFolderChange()
{
    // The picture belongs to a file of the folder just left, so the cross replaces it.
    m_preview.clearPicture();
    m_preview.DrawPreview(0);
}

void CPreviewFileDlg::OnPreviewCheck()
{
    // The flag is flipped, not read from the box; they agree because OnInitDialog sets the box
    // from the flag.
    m_bPreview = !m_bPreview;
    if (!m_bPreview) {
        m_preview.clearPicture();
        m_preview.DrawPreview(0);
    } else {
        // Selections made while the preview was off were not decoded, so the current file is
        // loaded now.
        m_preview.LoadPreview(GetPathName());
    }
}

} // namespace lumagraf
