/*
 * Builds the picture editor's dialog and keeps its controls in step with the work state. The
 * constructor ties buttons, sliders and messages to members and handlers; OnInitDialog then
 * dresses the buttons, creates the canvas and tries to load a start picture. From there
 * SetWorkState decides which controls can be used, and the zoom handlers hand m_pCurrent, m_dZoom
 * and the state to the canvas together. The canvas answers with messages when a stroke begins and
 * when it has been drawn. On closing, the flags for unsaved work decide whether the user is asked.
 */
#include "plugins/lumagraf/lumagraf.h"

#include "platform/host/dc.h"
#include "plugins/common/dialogtitle.h"
#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/imagekit/decoder.h"
#include "platform/msgbox/msgbox.h"
#include "platform/registry/registry.h"
#include "phoneclient/common/registryhelper.h"
#include "phoneclient/common/tracefile.h"
#include "platform/registry/key.h"
#include "plugins/lumagraf/lumagraf_module.h"
#include "plugins/lumagraf/picture_fitting.h"

#include <QDir>
#include <QFontMetrics>

namespace lumagraf {

namespace {

// Reached from 1.0 by halving (0.5, 0.25). Powers of two are exact in a double, so OnButtonZoomOut
// can compare with ==; a limit such as 0.3 would never be hit and the button would stay enabled.
constexpr double kMinZoom = 0.25;

host::DialogTemplate lumagrafTemplate()
{
    using host::DialogControl;
    using K = DialogControl::Kind;
    const auto button = [](int id, int x, int y, int w, int h) {
        return DialogControl{K::Button, id, QRect(x, y, w, h), {}, host::BS_OWNERDRAW};
    };
    return host::DialogTemplate{IDD_LUMAGRAF,
                                QSize(466, 310),
                                QStringLiteral("MS Sans Serif"),
                                8,
                                {button(IDC_OPEN, 373, 50, 87, 14),
                                 button(IDC_READ, 373, 84, 87, 14),
                                 button(IDC_SAVE, 373, 118, 87, 14),
                                 button(IDC_TRANSMIT, 373, 152, 87, 14),
                                 button(IDC_DELETE, 373, 186, 87, 14),
                                 button(IDC_EDITOR, 373, 220, 87, 14),
                                 button(IDC_INTERNET, 373, 254, 87, 14),
                                 button(IDC_ZOOM_OUT, 10, 30, 15, 14),
                                 button(IDC_ZOOM_IN, 30, 30, 15, 14),
                                 button(IDC_ZOOM_100, 50, 30, 15, 14),
                                 button(IDC_RUBBER, 85, 30, 15, 14),
                                 button(IDC_PEN, 105, 30, 15, 14),
                                 button(IDC_UNDO_DRAW, 125, 30, 15, 14),
                                 button(IDC_REDO_DRAW, 145, 30, 15, 14),
                                 button(IDC_CUT, 10, 275, 77, 14),
                                 button(IDC_DITHER, 10, 292, 77, 14),
                                 button(IDC_UNDO, 94, 275, 77, 14),
                                 {K::Slider, IDC_BRIGHTNESS, QRect(184, 287, 78, 15), {}, 0},
                                 {K::Slider, IDC_CONTRAST, QRect(294, 287, 78, 15), {}, 0},
                                 {K::Static, IDC_BRIGHTNESS_LABEL, QRect(189, 278, 66, 8), {}, 0},
                                 {K::Static, IDC_CONTRAST_LABEL, QRect(299, 278, 68, 8), {}, 0}}};
}

} // namespace

// The parent argument is ignored. Two string tables are opened: the plug-in's own, read through
// own(), and the host's, used for the caption of the closing question.
CLumagraf::CLumagraf(host::Window*)
    : host::PluginDialog(lumagrafTemplate()), m_strings(PluginLanguageResource(kModuleName)),
      m_hostStrings(PluginLanguageResource(host::kHostModuleName))
{
    renewLibraryTrace();
    libraryTrace().Trace(2, "Entering CLumagraf::CLumagraf");
    // Pairs the template's button ids with their members. A button added to the template needs a
    // row here too, or its member has no control behind it when InitButtons and SetWorkState use
    // it.
    const std::pair<int, CSXButton*> buttons[] = {
        {IDC_UNDO_DRAW, &m_btnUndoDraw}, {IDC_TRANSMIT, &m_btnTransmit}, {IDC_SAVE, &m_btnSave},
        {IDC_REDO_DRAW, &m_btnRedoDraw}, {IDC_READ, &m_btnRead},         {IDC_INTERNET, &m_btnInternet},
        {IDC_EDITOR, &m_btnEditor},      {IDC_DELETE, &m_btnDelete},     {IDC_PEN, &m_btnPen},
        {IDC_RUBBER, &m_btnRubber},      {IDC_OPEN, &m_btnOpen},         {IDC_UNDO, &m_btnUndo},
        {IDC_DITHER, &m_btnDither},      {IDC_CUT, &m_btnCut},           {IDC_ZOOM_100, &m_btnZoom100},
        {IDC_ZOOM_OUT, &m_btnZoomOut},   {IDC_ZOOM_IN, &m_btnZoomIn}};
    for (const auto& [id, button] : buttons)
        bindControl(id, button);
    bindControl(IDC_CONTRAST, &m_sliderContrast);
    bindControl(IDC_BRIGHTNESS, &m_sliderBrightness);

    // Adapts a handler without a result to onMessage, which wants one: the message is answered
    // with 0 and Default() is not called. Messages that need the default handling are registered
    // directly further down.
    const auto message = [this](host::UINT id, auto handler) {
        onMessage(id, [handler](host::WPARAM w, host::LPARAM l) {
            handler(w, l);
            return host::LRESULT(0);
        });
    };
    // Sent, not posted, by the canvas, so OnLeftKlick finishes while the picture is still as it
    // was before the stroke.
    message(kMsgStrokeStart, [this](host::WPARAM, host::LPARAM) { OnLeftKlick(); });
    message(kMsgPhoneNotSupported, [this](host::WPARAM, host::LPARAM) { IsSupportedPhone(m_strPhone); });
    message(kMsgStrokeDrawn, [this](host::WPARAM, host::LPARAM) { OnDisableSliderContrastBrightness(); });
    onCommand(IDC_ZOOM_IN, [this] { OnButtonZoomIn(); });
    onCommand(IDC_ZOOM_OUT, [this] { OnButtonZoomOut(); });
    onCommand(IDC_ZOOM_100, [this] { OnButtonZoom100(); });
    onCommand(IDC_CUT, [this] { OnButtonCut(); });
    onCommand(IDC_DITHER, [this] { OnButtonDither(); });
    onCommand(IDC_UNDO, [this] { OnButtonUndo(); });
    // The low word of w is the scroll code and l carries the slider's window pointer, which lets
    // one handler serve both sliders.
    onMessage(host::WM_HSCROLL, [this](host::WPARAM w, host::LPARAM l) {
        OnHScroll(host::LOWORD(w), reinterpret_cast<host::Window*>(l));
        return Default();
    });
    onCommand(IDC_OPEN, [this] { OnButtonOpen(); });
    onCommand(IDC_SAVE, [this] { OnButtonSave(); });
    onCommand(IDC_INTERNET, [this] { OnButtonInternet(); });
    onCommand(IDC_EDITOR, [this] { OnButtonEdit(); });
    onCommand(IDC_PEN, [this] { OnButtonPen(); });
    onCommand(IDC_RUBBER, [this] { OnButtonRubber(); });
    onCommand(IDC_UNDO_DRAW, [this] { OnButtonUndoDraw(); });
    onCommand(IDC_REDO_DRAW, [this] { OnButtonRedoDraw(); });
    onCommand(IDC_READ, [this] { OnLgButtonRead(); });
    onCommand(IDC_DELETE, [this] { OnLgButtonDelete(); });
    onCommand(IDC_TRANSMIT, [this] { OnLgButtonSend(); });
    // The default handling runs first, so OnShowWindow, which sets the focus, acts after it; its
    // result is kept and returned.
    onMessage(host::WM_SHOWWINDOW, [this](host::WPARAM w, host::LPARAM) {
        const host::LRESULT result = Default();
        OnShowWindow(w != 0);
        return result;
    });
}

CLumagraf::~CLumagraf()
{
    // The window goes before the members it shows.
    DestroyWindow();
}

void CLumagraf::NewPhone(const QString& name)
{
    SetMobileName(name);
}

int CLumagraf::CloseOK()
{
    return CloseLumagrafOK();
}

// The order matters: SetWorkState and showLoaded touch the buttons, sliders and canvas, so these
// are set up before the start picture is tried.
bool CLumagraf::OnInitDialog()
{
    m_dZoom = 1.0;
    InitButtons();
    for (host::SliderCtrl* slider : {&m_sliderContrast, &m_sliderBrightness}) {
        slider->SetRange(0, 40);
        slider->SetPos(kSliderMiddle);
    }
    EnableSliderContrastBrightness(0);
    // QRect built from two points includes both corners, so the canvas is 535 wide (549 - 15 + 1)
    // and 359 high (438 - 80 + 1).
    m_canvas.CreateChild(this, QRect(QPoint(15, 80), QPoint(549, 438)), IDC_CANVAS,
                         QStringLiteral("BitmapWindow"));
    if (QWidget* w = m_canvas.widget()) {
        // Tells Qt not to clear the background before a paint, so the canvas has to cover its
        // whole area itself.
        w->setAttribute(Qt::WA_OpaquePaintEvent);
        w->setStyleSheet(QStringLiteral("border: 1px solid black;"));
    }
    m_canvas.SetBitmapSize(QSize(m_nBitmapX, m_nBitmapY));

    // The start picture, when the suite names one.
    QString start;
    CRegistryHelper registryHelper;
    const QByteArray key = QByteArray(registry::kSuiteKey) + "\\Lumagraf";
    std::optional<imagekit::Decoded> loaded;
    // Without the registry value, or when decoding throws CTextException, loaded stays empty and
    // the dialog opens without a picture and without a message. Other exceptions pass through.
    if (registryHelper.ReadString(start, QStringLiteral("StartPicture"), registry::HKEY_LOCAL_MACHINE,
                                  key.constData())) {
        try {
            loaded = imagekit::decodeFile(start, m_bmpLoaded, 32);
        } catch (const imagekit::CTextException&) {
        }
    }
    if (loaded) {
        noteLoaded(*loaded);
        showLoaded();
    } else {
        // m_nWorkState starts out as 1, so this call is needed to bring state and buttons in line
        // with m_pCurrent, which is still null.
        SetWorkState(0);
    }
    return true;
}

void CLumagraf::InitButtons()
{
    struct Face {
        CSXButton* button;
        unsigned icon;
        int caption; // 0: icon only, with its tool tip
        int id;
    };
    const Face faces[] = {
        {&m_btnOpen, 8007, IDS_OPEN, IDC_OPEN},           {&m_btnRead, 8014, IDS_READ, IDC_READ},
        {&m_btnSave, 8015, IDS_SAVE, IDC_SAVE},           {&m_btnTransmit, 8016, IDS_TRANSMIT, IDC_TRANSMIT},
        {&m_btnDelete, 8017, IDS_DELETE, IDC_DELETE},     {&m_btnEditor, 8018, IDS_EDITOR, IDC_EDITOR},
        {&m_btnInternet, 8019, IDS_INTERNET, IDC_INTERNET}, {&m_btnZoomOut, 8002, 0, IDC_ZOOM_OUT},
        {&m_btnZoomIn, 8001, 0, IDC_ZOOM_IN},             {&m_btnZoom100, 8003, 0, IDC_ZOOM_100},
        {&m_btnRubber, 8009, 0, IDC_RUBBER},              {&m_btnPen, 8010, 0, IDC_PEN},
        {&m_btnUndoDraw, 8012, 0, IDC_UNDO_DRAW},         {&m_btnRedoDraw, 8013, 0, IDC_REDO_DRAW},
        {&m_btnCut, 8004, IDS_CUT, IDC_CUT},              {&m_btnDither, 8005, IDS_DITHER, IDC_DITHER},
        {&m_btnUndo, 8006, IDS_UNDO, IDC_UNDO},
    };
    // A caption of 0 selects the icon-only form, so 0 cannot serve as a caption's string id.
    for (const Face& face : faces) {
        face.button->SetIcon(face.icon, 16, 16);
        if (face.caption == 0) {
            face.button->SetImagePos(QPoint(-1, -1));
            // The tool tip's string has the same id as the control, for example 8511 for
            // IDC_ZOOM_OUT, not one from the IDS_ range.
            if (QWidget* w = face.button->widget())
                w->setToolTip(own(face.id));
        } else {
            face.button->SetImagePos(QPoint(2, -1));
            face.button->SetTextOffset(2);
            face.button->SetWindowText(own(face.caption));
        }
    }
    // The labels have no members bound to them and are looked up by id; one that is not found is
    // skipped.
    if (Window* label = GetDlgItem(IDC_BRIGHTNESS_LABEL))
        label->SetWindowText(own(IDS_BRIGHTNESS));
    if (Window* label = GetDlgItem(IDC_CONTRAST_LABEL))
        label->SetWindowText(own(IDS_CONTRAST));
}

void CLumagraf::EnableSliderContrastBrightness(int enable)
{
    m_sliderContrast.EnableWindow(enable != 0);
    m_sliderBrightness.EnableWindow(enable != 0);
    for (int id : {IDC_BRIGHTNESS_LABEL, IDC_CONTRAST_LABEL})
        if (Window* label = GetDlgItem(id))
            label->EnableWindow(enable != 0);
}

void CLumagraf::resetSliders()
{
    m_sliderContrast.SetPos(kSliderMiddle);
    m_sliderBrightness.SetPos(kSliderMiddle);
    EnableSliderContrastBrightness(0);
}

// Controls not set for a state keep what they had, so the result can depend on the state before.
void CLumagraf::SetWorkState(unsigned state)
{
    // A state above 5 counts as no picture; a negative number converted to unsigned lands here as
    // well.
    if (state > 5)
        state = 0;
    m_nWorkState = state;
    const auto set = [](CSXButton& b, bool on) { b.EnableWindow(on); };
    const bool picture = state != 0;
    set(m_btnCut, state == 1);
    set(m_btnDither, state == 2);
    set(m_btnUndo, state >= 2);
    // Up to state 2 the sliders go back to the middle and are disabled. From state 3 they are
    // enabled only while m_nDrawCount is 0; with strokes counted they are left as they are.
    if (state <= 2)
        resetSliders();
    else if (m_nDrawCount == 0)
        EnableSliderContrastBrightness(1);
    // Save is set only for states 0 and 1; from 2 on it keeps its present setting.
    if (state <= 1)
        set(m_btnSave, state == 1);
    // In states 4 and 5 undo and redo are left alone, so switching between the pens does not
    // disturb them.
    if (state <= 3) {
        set(m_btnUndoDraw, false);
        set(m_btnRedoDraw, false);
    }
    set(m_btnPen, state >= 3);
    set(m_btnRubber, state >= 3);
    // With a picture but no m_bPhone the transmit button is not touched, neither enabled nor
    // disabled.
    if (!picture)
        set(m_btnTransmit, false);
    else if (m_bPhone)
        set(m_btnTransmit, true);
    set(m_btnEditor, picture);
    // Left alone from state 2 on, so a zoom button disabled at its limit stays disabled when the
    // state moves between 2 and 5.
    if (state <= 1) {
        set(m_btnZoomIn, picture);
        set(m_btnZoomOut, picture);
        set(m_btnZoom100, picture);
    }
    m_bPicture = picture ? 1 : 0;
}

// Both limits are powers of two, so doubling from 1.0 meets them exactly, as the == in
// OnButtonZoomIn requires.
double CLumagraf::zoomLimit() const
{
    const int version = GetWindowsVersion();
    return version >= 2 && version <= 4 ? 4.0 : 8.0;
}

// With a limit of 4, a click at 2 shows the picture at 4 and disables the button at once. A
// further call at the limit changes no zoom and only enables zooming out.
void CLumagraf::OnButtonZoomIn()
{
    if (m_dZoom < zoomLimit()) {
        m_dZoom *= 2;
        m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
        if (m_dZoom == zoomLimit())
            m_btnZoomIn.EnableWindow(false);
    }
    m_btnZoomOut.EnableWindow(true);
}

void CLumagraf::OnButtonZoomOut()
{
    if (m_dZoom > kMinZoom) {
        m_dZoom /= 2;
        m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
        if (m_dZoom == kMinZoom)
            m_btnZoomOut.EnableWindow(false);
    }
    m_btnZoomIn.EnableWindow(true);
}

// At 1.0 already, the canvas is not updated, since UpdateImage would re-centre the picture and
// lose the scrolled position. Both buttons are enabled because 1.0 lies strictly between the
// limits.
void CLumagraf::OnButtonZoom100()
{
    if (m_dZoom != 1.0) {
        m_dZoom = 1.0;
        m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
    }
    m_btnZoomIn.EnableWindow(true);
    m_btnZoomOut.EnableWindow(true);
}

// Expects m_bmpLoaded to be filled. The state is set first because the canvas receives
// m_nWorkState with the picture, and it needs 1 to let a cut rectangle be drawn.
void CLumagraf::showLoaded()
{
    SetWorkState(1);
    m_dZoom = 1.0;
    m_pCurrent = &m_bmpLoaded;
    m_btnZoomIn.EnableWindow(true);
    m_btnZoomOut.EnableWindow(true);
    m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
}

// A picture opened whole gives an empty note, which clears the one left by an earlier picture. Qt
// treats null and empty strings as equal, so two whole pictures in a row cause no repaint.
void CLumagraf::noteLoaded(const imagekit::Decoded& decoded)
{
    const QString note = decoded.reduced() ? own(IDS_REDUCED)
                                                 .arg(decoded.read.width())
                                                 .arg(decoded.read.height())
                                                 .arg(decoded.full.width())
                                                 .arg(decoded.full.height())
                                           : QString();
    if (note == m_strLoadedNote)
        return;
    m_strLoadedNote = note;
    Invalidate();
}

void CLumagraf::OnPaint(host::DC& dc)
{
    const QString title = own(IDS_TITLE);
    DrawPluginTitle(dc, title);
    if (m_strLoadedNote.isEmpty())
        return;
    // The note follows the title on its line, in the dialog's own font,
    // standing on the same base line.
    const QFontMetrics titleMetrics(PluginTitleFont());
    const QFontMetrics noteMetrics(dc.font());
    // Two average title characters separate title and note: a title 120 wide with an average of 7
    // puts the note at 15 + 120 + 14 = 149.
    const int left = 15 + titleMetrics.horizontalAdvance(title) + titleMetrics.averageCharWidth() * 2;
    // Subtracting the ascents aligns the base lines: with 20 for the title and 11 for the note,
    // top is 24, and 24 + 11 equals the title's 15 + 20.
    const int top = 15 + titleMetrics.ascent() - noteMetrics.ascent();
    dc.SetBkMode(host::TRANSPARENT);
    dc.SetTextColor(host::RGB(8, 0, 0));
    // DT_NOPREFIX keeps an ampersand in the translated note as a character instead of turning it
    // into an underline.
    dc.DrawText(m_strLoadedNote,
                QRect(QPoint(left, top), QPoint(GetClientRect().right() - 15, top + noteMetrics.height())),
                host::DT_SINGLELINE | host::DT_NOPREFIX);
}

void CLumagraf::OnShowWindow(bool shown)
{
    if (shown) {
        m_bShown = 1;
        // Posted, so the phone check, which may open a message box, runs from the message loop
        // after the show handling has returned.
        PostMessage(kMsgPhoneNotSupported, 0, 0);
        m_btnOpen.SetFocus();
    } else {
        m_bShown = 0;
    }
}

int CLumagraf::message(int id, const QString& arg)
{
    QString text = own(id);
    // Tests for null, not empty: the default argument leaves the text as it is, while an empty but
    // non-null string still replaces the placeholder.
    if (!arg.isNull())
        text = text.arg(arg);
    return host::AfxMessageBox(text, msgbox::vbOKOnly);
}

// Returns 1 when nothing would be lost or the user answers yes, and 0 for any other answer. The
// drawing flag is kept by the canvas, the other two by the dialog.
int CLumagraf::CloseLumagrafOK()
{
    // Only work done here that would be lost asks: a picture cut, turned
    // black and white, adjusted or drawn on, and neither sent nor saved.
    if (!m_bAdjusted && !m_bFitted && !m_canvas.GetUnsavedDrawing())
        return 1;
    const QString caption =
        m_hostStrings.LoadString(host::IDS_HOST_TITLE) + QStringLiteral(" (") + own(IDS_TITLE) + u')';
    return host::MessageBox(this, own(IDS_CLOSE), caption, msgbox::vbYesNo | msgbox::vbQuestion) ==
                   msgbox::vbYes
               ? 1
               : 0;
}

} // namespace lumagraf
