#pragma once
// CLumagraf: the picture editor plug-in's dialog, embedded in the host's
// window. The user loads a picture, fits it to the phone's display picture,
// turns it into black and white, retouches it with a pen and sends it to the
// phone, or reads the phone's picture back.
//
// Work states: 0 no picture, 1 loaded picture (a cut rectangle can be
// drawn), 2 cut picture, 3 black-and-white picture, 4 drawing with the black
// pen, 5 with the white pen. Temporary files live in a folder of the dialog's
// own (this user only), removed with the dialog.

#include "phoneclient/dravick/dravick.h"
#include "platform/host/commonctrls.h"
#include "platform/host/dialog.h"
#include "platform/host/plugin.h"
#include "platform/imagekit/decoder.h"
#include "platform/imagekit/winbmp.h"
#include "platform/system/private_folder.h"
#include "plugins/common/export.h"
#include "plugins/common/languageresource.h"
#include "plugins/common/sxbutton.h"
#include "plugins/lumagraf/bitmapwindow.h"

#include <QString>

#include <memory>

namespace lumagraf {

// Control and string ids.
enum : int {
    IDD_LUMAGRAF = 8000,
    IDC_OPEN = 8500,
    IDC_READ = 8501,
    IDC_SAVE = 8502,
    IDC_TRANSMIT = 8503,
    IDC_DELETE = 8504,
    IDC_EDITOR = 8505,
    IDC_INTERNET = 8506,
    IDC_DITHER = 8507,
    IDC_UNDO = 8508,
    IDC_CUT = 8509,
    IDC_BRIGHTNESS = 8510,
    IDC_ZOOM_OUT = 8511,
    IDC_ZOOM_IN = 8512,
    IDC_ZOOM_100 = 8513,
    IDC_RUBBER = 8514,
    IDC_PEN = 8515,
    IDC_UNDO_DRAW = 8516,
    IDC_CONTRAST = 8517,
    IDC_REDO_DRAW = 8519,
    IDC_BRIGHTNESS_LABEL = 8524,
    IDC_CONTRAST_LABEL = 8525,
    IDC_CANVAS = 20000,
};
enum : int {
    IDS_TITLE = 201,
    IDS_CUT = 202,
    IDS_DITHER = 203,
    IDS_UNDO = 204,
    IDS_OPEN = 205,
    IDS_DELETE = 206,
    IDS_EDITOR = 207,
    IDS_INTERNET = 208,
    IDS_READ = 209,
    IDS_SAVE = 210,
    IDS_TRANSMIT = 211,
    IDS_IMAGES = 212,
    IDS_ALL = 213,
    IDS_NO_BROWSER = 214,
    IDS_NOT_OPTIMAL = 215,
    IDS_PREVIEW = 216,
    IDS_BRIGHTNESS = 217,
    IDS_CONTRAST = 218,
    IDS_CONNECT_PHONE = 219,
    IDS_NO_IMAGE = 220,
    IDS_NOT_TRANSFERRED = 221,
    IDS_NOT_DELETED = 222,
    IDS_NOT_READ = 223,
    IDS_NOT_SUPPORTED = 224,
    IDS_CLOSE = 225,
    IDS_FORMAT = 226,
    IDS_NO_TEMP_FILE = 227,
    IDS_PHONE_PICTURE_BAD = 228,
    IDS_NOT_WRITTEN = 229,
    IDS_NOT_WEB_ADDRESS = 230,
    IDS_REDUCED = 231,
};
// Posted to itself when shown: the phone-support check may now speak.
inline constexpr host::UINT kMsgPhoneNotSupported = host::WM_USER + 12;
// The phone server's answer for a phone without a picture.
inline constexpr int32_t ATC_E_NOTFOUND = static_cast<int32_t>(0x80042016u);

class PLUGIN_EXPORT CLumagraf : public host::PluginDialog {
public:
    // Throws CConnectMobileException when the phone server cannot be reached.
    explicit CLumagraf(host::Window* parent = nullptr);
    ~CLumagraf() override;

    void SetMobileName(QString name);
    int CloseLumagrafOK();
    void NewPhone(const QString& name) override;
    int CloseOK() override;

    // What the editor stands at (for the host's tests and tools).
    unsigned workState() const { return m_nWorkState; }
    double zoomFactor() const { return m_dZoom; }
    int phoneFlag() const { return m_bPhone; }
    int adjustedFlag() const { return m_bAdjusted; }
    int readFlag() const { return m_bRead; }
    int drawingCount() const { return m_nDrawCount; }
    QSize phonePictureSize() const { return {m_nBitmapX, m_nBitmapY}; }
    int colorFlag() const { return m_bColored; }
    int colorDepthCode() const { return m_nColorDepth; }
    int invertAfterRead() const { return m_bInvertAfterRead; }
    const imagekit::CWinBmp* currentPicture() const { return m_pCurrent; }
    // What the title line says of the loaded picture: that it was opened
    // smaller than it is (empty when it was opened whole).
    const QString& loadedNote() const { return m_strLoadedNote; }
    CBitmapWindow& canvas() { return m_canvas; }

protected:
    bool OnInitDialog() override;
    void OnPaint(host::DC& dc) override;

private:
    // Dialog frame.
    void InitButtons();
    void SetWorkState(unsigned state);
    void EnableSliderContrastBrightness(int enable);
    void resetSliders();
    void OnButtonZoomIn();
    void OnButtonZoomOut();
    void OnButtonZoom100();
    void OnShowWindow(bool shown);
    double zoomLimit() const;
    void showLoaded();
    // The title line's note on how the loaded picture was opened.
    void noteLoaded(const imagekit::Decoded& decoded);
    QString own(int id) const { return m_strings.LoadString(id); }
    int message(int id, const QString& arg = {});
    // Picture pipeline.
    void OnButtonCut();
    void OnButtonDither();
    void OnHScroll(unsigned code, host::Window* slider);
    void OnButtonUndo();
    void OnButtonPen();
    void OnButtonRubber();
    void choosePen(unsigned state);
    // The picture shown is one the user need not keep: opened, saved, sent
    // or read from the phone.
    void nothingUnsaved();
    void OnLeftKlick();
    void OnDisableSliderContrastBrightness();
    void OnButtonUndoDraw();
    void OnButtonRedoDraw();
    // Phone.
    int SetPhoneDependencies();
    int IsSupportedPhone(const QString& name);
    void SetDefaults();
    int GetDependencies();
    void OnLgButtonRead();
    void OnLgButtonSend();
    void OnLgButtonDelete();
    bool preparePictureToSend(imagekit::CWinBmp& out);
    // Files.
    void OnButtonOpen();
    void OnButtonSave();
    void OnButtonEdit();
    void OnButtonInternet();
    bool writeBmp(const imagekit::CWinBmp& picture, const QString& path);

    CSXButton m_btnUndoDraw, m_btnTransmit, m_btnSave, m_btnRedoDraw, m_btnRead, m_btnInternet, m_btnEditor,
        m_btnDelete, m_btnPen, m_btnRubber, m_btnOpen;
    host::SliderCtrl m_sliderContrast;
    host::SliderCtrl m_sliderBrightness;
    CSXButton m_btnUndo, m_btnDither, m_btnCut, m_btnZoom100, m_btnZoomOut, m_btnZoomIn;
    unsigned m_nWorkState = 1;
    double m_dZoom = 1.0;
    double m_dSavedZoom = 1.0;
    int m_bSavedZoomIn = 1;
    int m_bSavedZoomOut = 1;
    int m_bPicture = 0;
    int m_bPhone = 0;
    int m_bAdjusted = 0;
    int m_bRead = 0;
    // A picture cut to the phone's size (and what was made of it), neither
    // sent nor saved yet.
    int m_bFitted = 0;
    int m_bShown = 0;
    int m_nBitmapX = 101;
    int m_nBitmapY = 80;
    int m_bColored = 0;
    int m_nColorDepth = 2;
    int m_bInvertAfterRead = 1;
    QString m_strPhone;
    QString m_strLoadedNote;
    imagekit::CWinBmp m_bmpLoaded, m_bmpCut, m_bmpBlackWhite, m_bmpDraw, m_bmpRedo;
    imagekit::CWinBmp* m_pCurrent = nullptr;
    int m_nDrawCount = 0;
    CLanguageResource m_strings;
    CLanguageResource m_hostStrings;
    // The dialog's own temporary folder.
    platform::PrivateFolder m_temp{QStringLiteral("lumagraf")};
    CBitmapWindow m_canvas;
    CDravick m_dravick;
};

} // namespace lumagraf
