// The editor's picture pipeline: cut, black and white with contrast and
// brightness, the pipeline's Undo, and the pens with their stroke undo.

#include "plugins/lumagraf/lumagraf.h"
#include "plugins/lumagraf/picture_fitting.h"

#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"

namespace lumagraf {

void CLumagraf::OnButtonCut()
{
    QRect r;
    std::optional<CutRect> rect;
    // CutRect's right and bottom lie one past the last pixel, while QRect::right() is the last
    // pixel itself. Left 10 and width 20 give 30 here, where r.right() would give 29.
    if (m_canvas.GetCutRect(r))
        rect = CutRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    try {
        CutPicture(m_bmpCut, m_bmpLoaded, rect, m_nBitmapX, m_nBitmapY);
    } catch (const imagekit::CTextException& e) {
        host::AfxMessageBox(e.GetText(), msgbox::vbOKOnly | msgbox::vbExclamation);
        return;
    }
    // Zoom and button states are saved before they are overwritten below; OnButtonUndo puts them
    // back when it leaves state 2.
    m_bSavedZoomIn = m_btnZoomIn.IsWindowEnabled();
    m_bSavedZoomOut = m_btnZoomOut.IsWindowEnabled();
    m_dSavedZoom = m_dZoom;
    m_btnZoomIn.EnableWindow(true);
    m_btnZoomOut.EnableWindow(true);
    m_dZoom = 1.0;
    m_pCurrent = &m_bmpCut;
    SetWorkState(2);
    m_btnDither.SetFocus();
    m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
    m_bFitted = 1;
}

void CLumagraf::OnButtonDither()
{
    try {
        BlackAndWhite(m_bmpBlackWhite, m_bmpCut, 1.0, 0.0);
    } catch (const imagekit::CTextException& e) {
        host::AfxMessageBox(e.GetText(), msgbox::vbOKOnly | msgbox::vbExclamation);
        return;
    }
    SetWorkState(3);
    m_sliderBrightness.SetFocus();
    m_pCurrent = &m_bmpBlackWhite;
    m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
}

// Each movement computes anew from m_bmpCut, so settings do not pile up and moving a slider back
// restores the earlier tones. A failure stays silent, as a message would interrupt the dragging.
void CLumagraf::OnHScroll(unsigned code, host::Window* slider)
{
    if (code == host::SB_ENDSCROLL || (slider != &m_sliderBrightness && slider != &m_sliderContrast))
        return;
    if (m_bmpCut.IsEmpty())
        return;
    try {
        BlackAndWhite(m_bmpBlackWhite, m_bmpCut, ContrastFactor(m_sliderContrast.GetPos()),
                      Brightness(m_sliderBrightness.GetPos()));
    } catch (const imagekit::CTextException&) {
        return;
    }
    m_pCurrent = &m_bmpBlackWhite;
    SetWorkState(3);
    m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
    m_bAdjusted = 1;
}

// Goes back one stage, not one step: from black and white or drawing (3 to 5) to the cut picture,
// from there (2) to the loaded one. All strokes are dropped together, hence the count of 0.
void CLumagraf::OnButtonUndo()
{
    if (m_nWorkState == 2) {
        SetWorkState(1);
        m_dZoom = m_dSavedZoom;
        m_btnZoomIn.EnableWindow(m_bSavedZoomIn != 0);
        m_btnZoomOut.EnableWindow(m_bSavedZoomOut != 0);
        m_btnCut.SetFocus();
        m_pCurrent = &m_bmpLoaded;
        m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
        m_bFitted = 0;
    } else if (m_nWorkState >= 3 && m_nWorkState <= 5) {
        m_nDrawCount = 0;
        SetWorkState(2);
        m_btnDither.SetFocus();
        m_pCurrent = &m_bmpCut;
        m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
    }
    m_bAdjusted = 0;
    m_canvas.SetUnsavedDrawing(0);
}

void CLumagraf::nothingUnsaved()
{
    m_bAdjusted = 0;
    m_bFitted = 0;
    m_canvas.SetUnsavedDrawing(0);
}

// From state 3 a pen starts on a fresh copy of the black-and-white picture. Between 4 and 5 only
// the tool changes and the drawing stays; in other states nothing happens.
void CLumagraf::choosePen(unsigned state)
{
    if (m_nWorkState == 3) {
        m_bmpDraw.CreateGrayscaleCopy(m_bmpBlackWhite);
        SetWorkState(state);
        m_pCurrent = &m_bmpDraw;
        m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
    } else if (m_nWorkState == 4 || m_nWorkState == 5) {
        SetWorkState(state);
        m_canvas.ChangeState(state);
    }
}

void CLumagraf::OnButtonPen()
{
    choosePen(4);
}

void CLumagraf::OnButtonRubber()
{
    choosePen(5);
}

// From the first stroke on, m_bmpBlackWhite holds the drawing as it was before the latest stroke,
// no longer the slider result. There is thus one level of undo, and a new stroke ends the chance
// to redo.
void CLumagraf::OnLeftKlick()
{
    // The undo copy, complete before the canvas changes the first pixel.
    m_bmpBlackWhite.CreateCopy(m_bmpDraw, 32);
    m_btnRedoDraw.EnableWindow(false);
    m_btnUndoDraw.EnableWindow(true);
}

void CLumagraf::OnDisableSliderContrastBrightness()
{
    // Moving a slider would rebuild the picture from the cut one and lose the strokes, so the
    // sliders stay off while any stroke counts.
    EnableSliderContrastBrightness(0);
    ++m_nDrawCount;
}

void CLumagraf::OnButtonUndoDraw()
{
    // The redo copy has to be taken before the next line overwrites the drawing.
    m_bmpRedo.CreateCopy(m_bmpDraw, 0);
    m_bmpDraw.CreateGrayscaleCopy(m_bmpBlackWhite);
    m_pCurrent = &m_bmpDraw;
    m_canvas.ChangeImage(m_pCurrent);
    m_btnRedoDraw.EnableWindow(true);
    m_btnRedoDraw.SetFocus();
    m_btnUndoDraw.EnableWindow(false);
    // Compares the count before lowering it: undoing the only stroke frees the sliders, while
    // undoing the second of two leaves 1 and keeps them off.
    if (m_nDrawCount-- == 1)
        EnableSliderContrastBrightness(1);
}

void CLumagraf::OnButtonRedoDraw()
{
    // m_bmpBlackWhite still holds the state before the stroke, so the stroke can be undone again
    // after this.
    m_bmpDraw.CreateCopy(m_bmpRedo, 0);
    m_pCurrent = &m_bmpDraw;
    m_canvas.ChangeImage(m_pCurrent);
    m_btnRedoDraw.EnableWindow(false);
    m_btnUndoDraw.EnableWindow(true);
    m_btnUndoDraw.SetFocus();
    ++m_nDrawCount;
    EnableSliderContrastBrightness(0);
}

} // namespace lumagraf
