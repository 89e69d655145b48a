#pragma once
// The picture editor's canvas: shows the current picture centred and zoomed,
// scrolls it when it is larger than the window, lets the user drag a cut
// rectangle over the loaded picture (work state 1) and draw black or white
// pixels on the 8-bit drawing picture (work states 4 and 5).
//
// A stroke tells the editor twice: kMsgStrokeStart is sent to the owner (the
// parent without one) before the first pixel changes, kMsgStrokeDrawn is
// posted to the parent right after it.

#include "platform/host/window.h"
#include "platform/imagekit/winbmp.h"
#include "plugins/common/export.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <QScrollBar>

namespace lumagraf {

inline constexpr host::UINT kMsgStrokeStart = host::WM_USER + 6;
inline constexpr host::UINT kMsgStrokeDrawn = host::WM_USER + 13;

class PLUGIN_EXPORT CBitmapWindow : public host::Window {
public:
    CBitmapWindow();
    ~CBitmapWindow() override;

    // New picture, zoom factor and work state: re-centres, sets the scroll
    // bars and repaints. The picture is the editor's; it is not owned.
    void UpdateImage(imagekit::CWinBmp* picture, double zoom, unsigned state);
    // New picture without re-centring.
    void ChangeImage(imagekit::CWinBmp* picture);
    void ChangeState(unsigned state) { m_state = state; }
    void SetBitmapSize(QSize phoneSize) { m_phoneSize = phoneSize; }
    QSize bitmapSize() const { return m_phoneSize; }
    // The cut rectangle in picture pixels (right and bottom the column and
    // row after it), limited to the picture; FALSE when there is none.
    int GetCutRect(QRect& rect) const;
    int GetUnsavedDrawing() const { return m_unsaved; }
    void SetUnsavedDrawing(int unsaved) { m_unsaved = unsaved; }
    void FastInvalidate(int);
    void FastUpdateWindow();

    double zoom() const { return m_zoom; }
    QPoint offset() const { return {m_offsetX, m_offsetY}; }
    // The client area less the scroll bars shown.
    QSize clientSize() const
    {
        QSize size = GetClientRect().size();
        if (verticalBarShown())
            size.rwidth() -= m_vbar->width();
        if (horizontalBarShown())
            size.rheight() -= m_hbar->height();
        return size;
    }
    bool verticalBarShown() const { return m_vbar && !m_vbar->isHidden(); }
    bool horizontalBarShown() const { return m_hbar && !m_hbar->isHidden(); }
    // The client point at the middle of a picture pixel (for tests and
    // tools that drive the canvas as a user would).
    QPoint clientPointOf(QPoint pixel) const
    {
        return QPoint(static_cast<int>((pixel.x() + m_offsetX + 0.5) * m_zoom),
                      static_cast<int>((pixel.y() + m_offsetY + 0.5) * m_zoom));
    }

protected:
    void OnPaint(host::DC& dc) override;

private:
    void OnLButtonDown(host::WPARAM keys, QPoint point);
    void OnLButtonUp();
    void OnMouseMove(host::WPARAM keys, QPoint point);
    void OnScroll(bool vertical, unsigned code, int position);
    void DrawWhileMouseMove();
    bool insidePicture(QPoint point) const;
    QPoint picturePixel(QPoint point) const;
    void setPixel(int x, int y);
    void fastRepaint();
    void setCursorForState();
    QScrollBar* bar(bool vertical) const;

    double m_zoom = 1.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    QPoint m_lastPen;
    int m_segment = 0;
    imagekit::CWinBmp* m_picture = nullptr;
    QSize m_phoneSize{101, 80};
    int m_unsaved = 0;
    QPoint m_pen;
    unsigned m_state = 0;
    int m_cutRect = 0;
    int m_dragging = 0;
    QPoint m_dragStart;
    QPoint m_dragEnd;
    int m_stroke = 0;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
};

// The next point of a line from `from` toward `to`, `step` columns on
// (backwards: toward smaller x), with y rounded half up.
QPoint GetNextPointInLine(QPoint from, QPoint to, int step, bool backwards);

} // namespace lumagraf
