#pragma once
// The open-file dialog of the picture editor: the standard controls with a
// column at their right holding a square preview of the selected file and a
// check box that switches the preview on and off.

#include "platform/host/commonctrls.h"
#include "platform/host/filedialog.h"
#include "platform/imagekit/winbmp.h"
#include "plugins/common/export.h"
#include "plugins/common/languageresource.h"

namespace lumagraf {

inline constexpr int IDD_PREVIEW = 8008;
inline constexpr int IDC_PREVIEW_AREA = 8520;
inline constexpr int IDC_PREVIEW_CHECK = 8521;

// The preview control: decodes the selected file and draws it scaled to fit.
class PLUGIN_EXPORT CPreviewStatic : public host::Window {
public:
    ~CPreviewStatic() override;
    // Decodes the file; TRUE when it is a picture (then it is shown).
    int LoadPreview(const QString& path);
    // The picture (show) or the empty state's cross.
    void DrawPreview(int show);
    void clearPicture() { m_bPicture = 0; }
    int hasPicture() const { return m_bPicture; }
    const imagekit::CWinBmp& picture() const { return m_bmp; }
    // Where the picture goes inside a drawing area for a picture of that size.
    static QRect placement(const QRect& area, int w, int h)
    {
        const int W = area.width();
        const int H = area.height();
        if (w < W && h < H)
            return QRect(area.left() + (W - w) / 2, area.top() + (H - h) / 2, w, h);
        if (static_cast<double>(H) / h >= static_cast<double>(W) / w) {
            const int height = h * W / w;
            return QRect(area.left(), area.top() + (H - height) / 2, W, height);
        }
        const int width = w * H / h;
        return QRect(area.left() + (W - width) / 2, area.top(), width, H);
    }

protected:
    void OnPaint(host::DC& dc) override;

private:
    imagekit::CWinBmp m_bmp;
    int m_bPicture = 0;
};

class PLUGIN_EXPORT CPreviewFileDlg : public host::FileDialog {
public:
    CPreviewFileDlg(bool openFileDialog, const QString& defaultExt, const QString& fileName, uint32_t flags,
                    const QString& filter, host::Window* parent);
    ~CPreviewFileDlg() override;

    CPreviewStatic& preview() { return m_preview; }
    int previewOn() const { return m_bPreview; }

protected:
    bool OnInitDialog() override;
    void OnFileNameChange() override;
    void OnFolderChange() override;

private:
    void OnPreviewCheck();

    CLanguageResource m_strings;
    CPreviewStatic m_preview;
    host::CheckBox m_check;
    int m_bPreview = 1;
};

} // namespace lumagraf
