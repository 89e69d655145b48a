/*
 * Shows a picture at a zoom factor, scrolls it, and lets the mouse either select a rectangle or
 * draw on the pixels. UpdateImage has to come first: it sets the zoom and the mode, makes the
 * scroll bars and works out the offsets that painting and the mouse code share. Offsets count
 * picture pixels, so a pixel appears in the window at (pixel + offset) * zoom, while the drag
 * points stay in window coordinates until GetCutRect converts them. Window messages reach the
 * handlers through the constructor's table, and the handlers change the state and repaint at once.
 */
#include "plugins/lumagraf/bitmapwindow.h"

#include "platform/host/commonctrls.h"
#include "platform/host/dc.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumagraf {

namespace {

// Counted in picture pixels, as the bar ranges are, so one step covers more of the window at a
// higher zoom.
constexpr int kLineStep = 4;

// The fraction goes first and the integer division then also rounds toward zero, so 7.9 gives 3
// and -7.9 gives -3.
int halfTowardZero(double v)
{
    return static_cast<int>(std::trunc(v)) / 2;
}

// Both corners belong to the result, so its width is the distance plus one: x from 10 to 30 gives
// 21. Callers that need the distance subtract 1.
QRect normalised(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

// Goes step columns from the start and takes the row from the line's slope; adding 0.5 before the
// cut rounds rows of zero or more to the nearest. From (2,3) to (6,5), step 1 gives x = 3 and y =
// 3.5 + 0.5, so (3,4). The two x values must differ, because the slope divides by their distance.
QPoint GetNextPointInLine(QPoint from, QPoint to, int step, bool backwards)
{
    const int x = backwards ? from.x() - step : from.x() + step;
    const double s = static_cast<double>(to.y() - from.y()) / static_cast<double>(to.x() - from.x());
    const double y = x * s + (from.y() - from.x() * s) + 0.5;
    return QPoint(x, static_cast<int>(std::trunc(y)));
}

CBitmapWindow::CBitmapWindow()
{
    onMessage(host::WM_LBUTTONDOWN, [this](host::WPARAM w, host::LPARAM l) {
        OnLButtonDown(w, host::pointFromLParam(l));
        return host::LRESULT(0);
    });
    onMessage(host::WM_LBUTTONUP, [this](host::WPARAM, host::LPARAM) {
        OnLButtonUp();
        return host::LRESULT(0);
    });
    onMessage(host::WM_MOUSEMOVE, [this](host::WPARAM w, host::LPARAM l) {
        OnMouseMove(w, host::pointFromLParam(l));
        return host::LRESULT(0);
    });
    // Makes one handler per direction. The position travels in the upper 16 bits of the parameter,
    // and the cast restores its sign.
    const auto scroll = [this](bool vertical) {
        return [this, vertical](host::WPARAM w, host::LPARAM) {
            OnScroll(vertical, host::LOWORD(w), static_cast<int16_t>(host::HIWORD(w)));
            return host::LRESULT(0);
        };
    };
    onMessage(host::WM_VSCROLL, scroll(true));
    onMessage(host::WM_HSCROLL, scroll(false));
}

// Called here, while the members that the message handlers use still exist.
CBitmapWindow::~CBitmapWindow()
{
    DestroyWindow();
}

// Null until UpdateImage has run with a widget in place, so callers have to check.
QScrollBar* CBitmapWindow::bar(bool vertical) const
{
    return vertical ? m_vbar : m_hbar;
}

// The picture is kept as a pointer and drawn on later paints, so it must stay alive until it is
// replaced. A null or empty one leaves just the background. Otherwise zoom must not be zero, as
// the layout divides by it.
void CBitmapWindow::UpdateImage(imagekit::CWinBmp* picture, double zoom, unsigned state)
{
    m_state = state;
    m_picture = picture;
    m_zoom = zoom;
    // The old selection is in window coordinates and would cover other pixels under the new
    // layout.
    m_cutRect = 0;
    QWidget* w = widget();
    // The bars need the widget as their parent, so they are made on the first call that finds one
    // and reused afterwards.
    if (w && !m_vbar) {
        // The bars send their moves as the scroll messages of the window.
        for (bool vertical : {true, false}) {
            auto* b = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, w);
            b->hide();
            // Qt emits this signal after moving the slider position but before changing the value.
            // OnScroll can therefore count line and page steps from the old value, while a drag
            // has to pass the slider position.
            QObject::connect(b, &QScrollBar::actionTriggered, b, [this, b, vertical](int action) {
                unsigned code = host::SB_THUMBTRACK;
                switch (action) {
                case QAbstractSlider::SliderSingleStepSub: code = host::SB_LINEUP; break;
                case QAbstractSlider::SliderSingleStepAdd: code = host::SB_LINEDOWN; break;
                case QAbstractSlider::SliderPageStepSub: code = host::SB_PAGEUP; break;
                case QAbstractSlider::SliderPageStepAdd: code = host::SB_PAGEDOWN; break;
                default: break;
                }
                const int position = code == host::SB_THUMBTRACK ? b->sliderPosition() : b->value();
                SendMessage(vertical ? host::WM_VSCROLL : host::WM_HSCROLL,
                            host::MAKEWPARAM(code, static_cast<unsigned>(position)), 0);
            });
            (vertical ? m_vbar : m_hbar) = b;
        }
    }
    // Both bars start hidden so that the first size read below is the full one; each is shown
    // again only if the picture needs it.
    if (m_vbar) {
        m_vbar->hide();
        m_hbar->hide();
    }
    if (!picture || picture->IsEmpty() || !w) {
        Invalidate();
        UpdateWindow();
        return;
    }
    const int pw = picture->GetWidth();
    const int ph = picture->GetHeight();
    QSize client = clientSize();
    // Centres the picture: a window 400 wide at zoom 2 shows 200 picture pixels, so a picture 100
    // wide gets the offset 50.
    m_offsetX = halfTowardZero(client.width() / zoom - pw);
    m_offsetY = halfTowardZero(client.height() / zoom - ph);
    const QSize full = GetClientRect().size();
    const int barV = m_vbar->sizeHint().width();
    const int barH = m_hbar->sizeHint().height();
    // A picture too tall starts at its middle. With 300 rows, zoom 2 and a height of 400, 200 rows
    // are visible, the range is 0 to 100, and the bar stands at 50 with the offset -50.
    if (ph * zoom > client.height()) {
        m_vbar->setGeometry(full.width() - barV, 0, barV, full.height());
        m_vbar->show();
        client = clientSize();
        const double vh = client.height() / zoom;
        const int middle = halfTowardZero(ph - vh);
        m_offsetY = -middle;
        const QSignalBlocker quiet(m_vbar);
        m_vbar->setRange(0, ph - static_cast<int>(std::trunc(vh)));
        m_vbar->setPageStep(std::max(1, static_cast<int>(vh)));
        m_vbar->setValue(middle);
    }
    // Tested after the vertical bar has taken its share, so a picture that just fitted before may
    // now need this bar too.
    if (client.width() < pw * zoom) {
        m_hbar->setGeometry(0, full.height() - barH, full.width() - (verticalBarShown() ? barV : 0), barH);
        m_hbar->show();
        // The vertical bar gives up its lower end so that the two do not overlap in the corner.
        if (verticalBarShown())
            m_vbar->setGeometry(full.width() - barV, 0, barV, full.height() - barH);
        client = clientSize();
        const double vw = client.width() / zoom;
        const int middle = halfTowardZero(pw - vw);
        m_offsetX = -middle;
        const QSignalBlocker quiet(m_hbar);
        m_hbar->setRange(0, static_cast<int>(std::trunc(pw - vw)));
        m_hbar->setPageStep(std::max(1, static_cast<int>(vw)));
        m_hbar->setValue(middle);
    }
    Invalidate();
    UpdateWindow();
}

// Keeps the zoom, offsets, bar ranges and selection of the last UpdateImage, so a picture of
// another size needs UpdateImage instead.
void CBitmapWindow::ChangeImage(imagekit::CWinBmp* picture)
{
    m_picture = picture;
    fastRepaint();
}

void CBitmapWindow::FastInvalidate(int)
{
    // No background erase is asked for, since OnPaint fills the whole area itself.
    Invalidate(false);
}

void CBitmapWindow::FastUpdateWindow()
{
    UpdateWindow();
}

void CBitmapWindow::fastRepaint()
{
    Invalidate(false);
    UpdateWindow();
}

// Returns 0 without touching rect when there is no finished selection or it has no width or
// height. At zoom 2 and offset 10, a drag from x = 40 to 61 gives 20 - 10 = 10 and 30 - 10 = 20,
// so columns 10 to 19.
int CBitmapWindow::GetCutRect(QRect& rect) const
{
    if (m_dragStart.x() == m_dragEnd.x() || m_dragStart.y() == m_dragEnd.y() || !m_cutRect || !m_picture)
        return 0;
    const auto toPicture = [&](int v, int offset, int limit) {
        const int p = static_cast<int>(std::trunc(v / m_zoom)) - offset;
        // The limit itself is allowed because it serves as the edge after the last column or row.
        return std::clamp(p, 0, limit);
    };
    const int w = m_picture->GetWidth();
    const int h = m_picture->GetHeight();
    const QPoint a(toPicture(m_dragStart.x(), m_offsetX, w), toPicture(m_dragStart.y(), m_offsetY, h));
    const QPoint b(toPicture(m_dragEnd.x(), m_offsetX, w), toPicture(m_dragEnd.y(), m_offsetY, h));
    // Right and bottom are the column and row after the rectangle.
    rect = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
    // Both ends of a short drag can fall on the same picture pixel or be clamped to one edge; rect
    // has then been written, but the result is 0.
    return rect.width() > 0 && rect.height() > 0 ? 1 : 0;
}

void CBitmapWindow::OnPaint(host::DC& dc)
{
    QPainter* painter = dc.painter();
    const QSize client = clientSize();
    painter->fillRect(QRect(QPoint(0, 0), GetClientRect().size()), host::toQColor(host::GetSysColor(host::COLOR_APPWORKSPACE)));
    if (!m_picture || m_picture->IsEmpty())
        return;
    painter->save();
    painter->setClipRect(QRect(QPoint(0, 0), client));
    // Scaling first lets Draw take the offsets in picture pixels. The restore afterwards matters,
    // because the selection frame is in unscaled window coordinates.
    painter->scale(m_zoom, m_zoom);
    m_picture->Draw(*painter, m_offsetX, m_offsetY);
    painter->restore();
    if (m_dragging || m_cutRect) {
        const QRect frame = normalised(m_dragStart, m_dragEnd);
        if (frame.width() > 1 || frame.height() > 1) {
            painter->save();
            // XOR with white inverts what lies beneath, so the frame stands out on both light and
            // dark parts.
            painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(frame.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
}

// Left and top belong to the picture, right and bottom do not: offset 10, zoom 2 and width 100
// cover x from 20 to 219.
bool CBitmapWindow::insidePicture(QPoint p) const
{
    if (!m_picture || m_picture->IsEmpty())
        return false;
    const double left = m_offsetX * m_zoom;
    const double top = m_offsetY * m_zoom;
    const double right = (m_offsetX + m_picture->GetWidth()) * m_zoom;
    const double bottom = (m_offsetY + m_picture->GetHeight()) * m_zoom;
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}

// The result may lie outside the picture; setPixel drops such points.
QPoint CBitmapWindow::picturePixel(QPoint p) const
{
    return QPoint(static_cast<int>(std::trunc(p.x() / m_zoom - m_offsetX)),
                  static_cast<int>(std::trunc(p.y() / m_zoom - m_offsetY)));
}

void CBitmapWindow::setPixel(int x, int y)
{
    // The write below stores one byte per pixel, which fits 8-bit pictures only.
    if (!m_picture || m_picture->GetBitsPerPixel() != 8)
        return;
    if (x < 0 || y < 0 || x >= m_picture->GetWidth() || y >= m_picture->GetHeight())
        return;
    m_picture->GetLineArray()[y][x] = m_state == 4 ? 0 : 255;
}

void CBitmapWindow::setCursorForState()
{
    if (QWidget* w = widget())
        w->setCursor(m_state == 4 || m_state == 5 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CBitmapWindow::OnLButtonDown(host::WPARAM, QPoint point)
{
    // Any press drops the old drag points. If no new drag begins, start equals end, which
    // GetCutRect reports as no selection even while m_cutRect is still set.
    m_dragStart = m_dragEnd = QPoint();
    if (m_state == 1 && insidePicture(point)) {
        m_dragStart = m_dragEnd = point;
        SetCapture();
        m_cutRect = 0;
        fastRepaint();
        m_dragging = 1;
        return;
    }
    if ((m_state == 4 || m_state == 5) && insidePicture(point)) {
        Window* editor = GetOwner() ? GetOwner() : GetParent();
        // Sent, not posted, so the receiver has handled it before the first pixel changes.
        if (editor)
            editor->SendMessage(kMsgStrokeStart, 0, 0);
        m_pen = picturePixel(point);
        setPixel(m_pen.x(), m_pen.y());
        fastRepaint();
        // The next segment starts from this pixel.
        m_lastPen = m_pen;
        m_segment = 1;
        m_unsaved = 1;
        m_stroke = 1;
        SetCapture();
        if (Window* parent = GetParent())
            parent->PostMessage(kMsgStrokeDrawn, 0, 0);
    }
}

void CBitmapWindow::OnLButtonUp()
{
    if (m_dragging) {
        // Set even after a click without movement; GetCutRect sorts that case out.
        m_cutRect = 1;
        m_dragging = 0;
        ReleaseCapture();
        return;
    }
    m_lastPen = QPoint(0, 0);
    m_segment = 0;
    m_stroke = 0;
    ReleaseCapture();
}

void CBitmapWindow::OnMouseMove(host::WPARAM keys, QPoint point)
{
    // Done before the button test so that the cursor is right while merely hovering.
    setCursorForState();
    if (!(keys & host::MK_LBUTTON))
        return;
    // The end of the drag is held to the picture's edges in a direction where the picture fits,
    // and to the visible area where it does not.
    if (m_dragging && m_picture) {
        const QSize client = clientSize();
        int top = 0;
        int bottom = client.height();
        if (client.height() >= m_picture->GetHeight() * m_zoom) {
            top = static_cast<int>(std::trunc(m_offsetY * m_zoom));
            bottom = static_cast<int>(std::trunc(m_picture->GetHeight() * m_zoom + top));
        }
        int left = 0;
        int right = client.width();
        if (client.width() >= m_picture->GetWidth() * m_zoom) {
            left = static_cast<int>(std::trunc(m_offsetX * m_zoom));
            right = static_cast<int>(std::trunc(m_picture->GetWidth() * m_zoom + left));
        }
        // The inner max keeps the upper bound from falling below the lower one, which clamp
        // requires.
        QPoint end(std::clamp(point.x(), left, std::max(left, right)), std::clamp(point.y(), top, std::max(top, bottom)));
        const int pw = m_phoneSize.width();
        const int ph = m_phoneSize.height();
        if ((keys & host::MK_CONTROL) && pw > 0 && ph > 0) {
            // Keep the phone's aspect.
            const QRect r = normalised(m_dragStart, end);
            const int W = r.width() - 1;
            const int H = r.height() - 1;
            if (W != 0 && H != 0) {
                // The start corner stays and one side of the end is recomputed, comparing
                // whole-number ratios. For a phone of 100 x 50, a drag of 120 x 40 has 3 > 2 and
                // its width becomes 80; one of 60 x 40 has 1 against 2 and its height becomes 30.
                if (W / H > pw / ph) {
                    const int dx = H * pw / ph;
                    end.setX(end.x() >= m_dragStart.x() ? m_dragStart.x() + dx : m_dragStart.x() - dx);
                } else {
                    const int dy = W * ph / pw;
                    end.setY(end.y() >= m_dragStart.y() ? m_dragStart.y() + dy : m_dragStart.y() - dy);
                }
            }
        }
        if ((keys & host::MK_SHIFT) && ph <= m_picture->GetHeight() * m_zoom && pw <= m_picture->GetWidth() * m_zoom) {
            // Exactly the phone's size, ending at the mouse.
            end.setX(std::max(end.x(), left + pw));
            end.setY(std::max(end.y(), top + ph));
            m_dragStart = end - QPoint(pw, ph);
        }
        m_dragEnd = end;
        fastRepaint();
        return;
    }
    if (m_state != 4 && m_state != 5)
        return;
    const QPoint pixel = picturePixel(point);
    if (insidePicture(point) && m_stroke) {
        // Several moves can stay within one enlarged pixel; they need no drawing.
        if (pixel != m_pen) {
            m_pen = pixel;
            m_segment = 1;
            DrawWhileMouseMove();
            fastRepaint();
            m_lastPen = m_pen;
        }
        return;
    }
    // The pointer has just left the picture. One last segment carries the stroke to the edge, with
    // the points beyond it dropped.
    if (m_segment && pixel != m_pen) {
        m_pen = pixel;
        DrawWhileMouseMove();
        fastRepaint();
        m_lastPen = m_pen;
    }
    // Followed outside as well, so that a stroke coming back in starts from where the pointer last
    // was.
    m_lastPen = pixel;
    m_segment = 0;
}

// Walks the line once by columns and once by rows, since either pass alone leaves gaps on a line
// that is steep for it. From (2,3) to (6,5) the first pass sets (2,3), (3,4), (4,4) and (5,5).
// Both passes stop short of the end pixel, where the next segment begins. A distance of zero skips
// its pass, which also avoids dividing by zero.
void CBitmapWindow::DrawWhileMouseMove()
{
    const QPoint p = m_lastPen;
    const QPoint q = m_pen;
    const int a = q.x() - p.x();
    for (int j = 0; j < std::abs(a); ++j) {
        const QPoint point = GetNextPointInLine(p, q, j, a <= 0);
        setPixel(point.x(), point.y());
    }
    const int b = q.y() - p.y();
    // With x and y swapped the same helper steps by rows; the result is swapped back before it is
    // set.
    const QPoint ps(p.y(), p.x());
    const QPoint qs(q.y(), q.x());
    for (int j = 0; j < std::abs(b); ++j) {
        const QPoint point = GetNextPointInLine(ps, qs, j, b <= 0);
        setPixel(point.y(), point.x());
    }
}

// Line and page steps are counted from the bar's value and held to its range; other codes take the
// position as given. The offset is the negative of the value, since that many picture pixels are
// hidden before the edge.
void CBitmapWindow::OnScroll(bool vertical, unsigned code, int position)
{
    QScrollBar* b = bar(vertical);
    if (!b)
        return;
    const QSize client = clientSize();
    const int page = (vertical ? client.height() : client.width()) / 5;
    int now = b->value();
    switch (code) {
    case host::SB_LINEUP: now = std::max(b->minimum(), now - kLineStep); break;
    case host::SB_LINEDOWN: now = std::min(b->maximum(), now + kLineStep); break;
    case host::SB_PAGEUP: now = std::max(b->minimum(), now - page); break;
    case host::SB_PAGEDOWN: now = std::min(b->maximum(), now + page); break;
    case host::SB_ENDSCROLL:
        m_cutRect = 0;
        fastRepaint();
        return;
    default: now = position; break;
    }
    (vertical ? m_offsetY : m_offsetX) = -now;
    {
        const QSignalBlocker quiet(b);
        // Keeps the bar in step with the offset, so the next line or page step counts from here.
        b->setValue(now);
    }
    // The picture has moved under the frame, so the old selection no longer marks the same pixels.
    m_cutRect = 0;
    fastRepaint();
}

} // namespace lumagraf
