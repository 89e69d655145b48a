/*
 * Draws the program's small pictures and icons in code and registers them by name with
 * forms::pictures. install goes through two lists, the pictures and then the icons, whose entries
 * pair a name with a drawing function; paint runs that function on a transparent image. The
 * drawing functions work in units of a 16 by 16 square whatever the image size, and paint does the
 * scaling. They share one painter per image, so later shapes cover earlier ones, and a helper
 * leaves its last pen and brush set for whatever is drawn next.
 */
#include "pelmora/mainwindow/tool_pictures.h"

#include "platform/forms/pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>
#include <functional>

namespace ToolPictures {

namespace {

// The shared palette: changing a colour here changes it in each drawing that uses it.
const QColor Ink(0x2b, 0x3a, 0x55);
const QColor Body(0x4a, 0x7f, 0xc1);
const QColor Accent(0xe8, 0x91, 0x2d);
const QColor Paper(0xfd, 0xfd, 0xf8);
const QColor Grey(0x9a, 0xa0, 0xa8);
const QColor Red(0xc8, 0x3c, 0x32);
const QColor Green(0x3c, 0x9a, 0x4a);

using Draw = std::function<void(QPainter&)>;

// The width is in drawing units and grows with the image, so 1.0 is one pixel at size 16 and two
// at 32. The round cap turns a drawn point into a round dot as wide as the pen.
QPen pen(const QColor& c, double w = 1.0)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A phone: a rounded body with a screen.
void phone(QPainter& p, const QColor& body, double x = 4.5, double y = 1.5)
{
    p.setPen(pen(Ink));
    p.setBrush(body);
    // Coordinates ending in .5 let a line of width 1 fill whole pixels at size 16: a line at 4.5
    // covers 4 to 5. The default place is centred, with 4.5 free on the left and, as 4.5 + 7 =
    // 11.5, on the right.
    p.drawRoundedRect(QRectF(x, y, 7, 13), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(x + 1.5, y + 2, 4, 4));
    p.setPen(pen(Paper, 1));
    p.drawPoint(QPointF(x + 3.5, y + 10));
}

// A sheet of paper with a folded corner.
void sheet(QPainter& p, double x = 3.5, double y = 1.5, double w = 9, double h = 13)
{
    QPainterPath path;
    path.moveTo(x, y);
    // The path cuts 3 units off the top right corner. With the defaults the slant runs from (9.5,
    // 1.5) to (12.5, 4.5).
    path.lineTo(x + w - 3, y);
    path.lineTo(x + w, y + 3);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    p.drawPath(path);
}

void lines(QPainter& p, double x, double y, int count, double w)
{
    p.setPen(pen(Grey));
    // Lines stand 2 apart, so a pen of width 1 leaves a gap of 1. Four lines from y = 6 lie at 6,
    // 8, 10 and 12, and the caller has to choose a count that fits its sheet.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + 2 * i), QPointF(x + w, y + 2 * i));
}

// An alarm bell.
void bell(QPainter& p)
{
    p.setPen(pen(Ink));
    p.setBrush(Accent);
    QPainterPath path;
    path.moveTo(3, 12);
    // The two curves mirror each other about x = 8: control points at 5 and 4 on the left answer
    // 11 and 12 on the right.
    path.cubicTo(5, 10, 4, 3, 8, 3);
    path.cubicTo(12, 3, 11, 10, 13, 12);
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QRectF(7, 12, 2, 2));
}

void calendar(QPainter& p, double x = 1.5, double y = 2.5, double s = 13)
{
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    p.drawRect(QRectF(x, y, s, s - 1));
    p.setBrush(Body);
    p.drawRect(QRectF(x, y, s, 3));
    p.setPen(pen(Grey));
    // The spacing is fixed while the limits follow the size, so a smaller calendar gets fewer
    // dots. The defaults give rows at 7.5, 10 and 12.5 and columns at 3.5, 6.5, 9.5 and 12.5.
    for (double yy = y + 5; yy < y + s - 1; yy += 2.5)
        for (double xx = x + 2; xx < x + s - 1; xx += 3)
            p.drawPoint(QPointF(xx, yy));
    p.setPen(pen(Accent, 1.5));
    p.drawPoint(QPointF(x + s - 3, y + s - 3.5));
}

void card(QPainter& p, double x = 1.5, double y = 3.5)
{
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(x, y, 13, 9), 1, 1);
    p.setBrush(Body);
    p.drawEllipse(QRectF(x + 1.5, y + 1.5, 4, 4));
    lines(p, x + 7, y + 2.5, 3, 4.5);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(pen(c, 1.6));
    p.drawLine(from, to);
    // d is the unit vector along the arrow and n stands at right angles to it, so the head has the
    // same size on a long or short shaft. From (1, 9) to (8, 9), d is (1, 0) and n is (0, 1), and
    // the head strokes end at (5.5, 11) and (5.5, 7). The two points must differ, as the length is
    // a divisor.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - 2.5 * d + 2 * n);
    p.drawLine(to, to - 2.5 * d - 2 * n);
}

void cross(QPainter& p, double x, double y, double s = 5)
{
    p.setPen(pen(Red, 1.8));
    p.drawLine(QPointF(x, y), QPointF(x + s, y + s));
    p.drawLine(QPointF(x + s, y), QPointF(x, y + s));
}

void monitor(QPainter& p)
{
    p.setPen(pen(Ink));
    p.setBrush(Body);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1, 1);
    p.setBrush(Paper);
    p.drawRect(QRectF(3, 4, 10, 6));
    p.setBrush(Grey);
    p.drawRect(QRectF(5.5, 12, 5, 2));
}

// A calendar page whose day cells are grey dots, those that \p marked
// names (by row and column of a 3 by 4 grid) in the accent colour.
void page(QPainter& p, const std::function<bool(int, int)>& marked, double x = 1.5, double y = 1.5)
{
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    p.drawRect(QRectF(x, y, 12, 12));
    p.setBrush(Body);
    p.drawRect(QRectF(x, y, 12, 3));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // With the default corner the columns fall at 3.5, 6.2, 8.9 and 11.6 and the rows at
            // 7, 9.6 and 12.2, inside the page's edge at 13.5.
            const QPointF cell(x + 2 + 2.7 * c, y + 5.5 + 2.6 * r);
            if (marked(r, c)) {
                // Without a pen the square stays 2 by 2 around the cell's centre; an outline would
                // widen it. Both branches set their own pen, since marked and plain cells can
                // alternate.
                p.setPen(Qt::NoPen);
                p.setBrush(Accent);
                p.drawRect(QRectF(cell.x() - 1, cell.y() - 1, 2, 2));
            } else {
                p.setPen(pen(Grey));
                p.drawPoint(cell);
            }
        }
}

void person(QPainter& p, double x, const QColor& c)
{
    p.setPen(pen(Ink));
    p.setBrush(c);
    p.drawEllipse(QRectF(x + 1.5, 2.5, 4, 4));
    QPainterPath body;
    // The height is fixed and only x varies, so two figures stand on the same base line at 14.5.
    body.moveTo(x, 14.5);
    body.cubicTo(x, 9, x + 7, 9, x + 7, 14.5);
    body.closeSubpath();
    p.drawPath(body);
}

QImage paint(int size, const Draw& draw)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before drawing; what no shape
    // covers stays transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 unit square onto the image: the factor is 1 for size 16 and 2 for size 32, so
    // one drawing serves both.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return image;
}

struct Picture {
    const char* name;
    Draw draw;
};

const std::vector<Picture>& pictures()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<Picture> all = {
        {"PC", [](QPainter& p) { monitor(p); }},
        {"KV62", [](QPainter& p) { phone(p, Body); }},
        {"CALENDAR", [](QPainter& p) { calendar(p); }},
        {"CLEARGRID",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Paper);
             p.drawRect(QRectF(1.5, 1.5, 11, 11));
             p.setPen(pen(Grey));
             p.drawLine(QPointF(1.5, 5.5), QPointF(12.5, 5.5));
             p.drawLine(QPointF(1.5, 9), QPointF(12.5, 9));
             p.drawLine(QPointF(6, 1.5), QPointF(6, 12.5));
             // Drawn last, the cross lies over the grid's lower right corner, from 9.5 to 14.5
             // both ways.
             cross(p, 9.5, 9.5);
         }},
        {"KARTEN",
         [](QPainter& p) {
             // The rear card comes first, so that the second one covers part of it.
             card(p, 3.5, 1.5);
             card(p, 1.5, 5.5);
         }},
        {"TABELLE",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Paper);
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.setBrush(Body);
             p.drawRect(QRectF(1.5, 2.5, 13, 3));
             p.setPen(pen(Grey));
             for (double y : {8.0, 10.5})
                 p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
             p.drawLine(QPointF(6, 5.5), QPointF(6, 13.5));
         }},
        {"OPEN",
         [](QPainter& p) {
             sheet(p);
             lines(p, 5.5, 6, 4, 5);
             p.setPen(pen(Accent, 1.8));
             p.drawLine(QPointF(8, 13), QPointF(14, 7));
         }},
        {"NEW",
         [](QPainter& p) {
             sheet(p);
             p.setPen(pen(Accent, 1.8));
             p.drawLine(QPointF(8, 6), QPointF(8, 12));
             p.drawLine(QPointF(5, 9), QPointF(11, 9));
         }},
        {"LOESCHEN",
         [](QPainter& p) {
             sheet(p, 2.5, 1.5, 8, 12);
             lines(p, 4.5, 6, 3, 4);
             cross(p, 9.5, 9.5);
         }},
        {"LOG",
         [](QPainter& p) {
             sheet(p);
             p.setPen(pen(Body, 1.4));
             // Even lines end at 10.5 and odd ones at 8.5, like uneven lines of text.
             for (int i = 0; i < 4; ++i)
                 p.drawLine(QPointF(5.5, 5.5 + 2.2 * i), QPointF(i % 2 ? 8.5 : 10.5, 5.5 + 2.2 * i));
         }},
        {"SAVE",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Body);
             p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
             p.setBrush(Paper);
             p.drawRect(QRectF(4, 1.5, 8, 5));
             p.setBrush(Grey);
             p.drawRect(QRectF(4.5, 9, 7, 5.5));
         }},
        {"KV62TRANSFER",
         [](QPainter& p) {
             phone(p, Body, 8.5, 2.5);
             arrow(p, QPointF(1, 9), QPointF(8, 9), Accent);
         }},
        {"KV62TEST",
         [](QPainter& p) {
             phone(p, Body, 2.5, 1.5);
             p.setPen(pen(Green, 2));
             p.drawLine(QPointF(8.5, 10.5), QPointF(10.5, 13));
             p.drawLine(QPointF(10.5, 13), QPointF(14.5, 7));
         }},
        {"KV62SYNC",
         [](QPainter& p) {
             p.setPen(pen(Body, 1.8));
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, counterclockwise from three
             // o'clock. The arcs run from 30 to 180 and from 210 to 360 degrees, leaving two gaps
             // of 30, and the arrowheads below sit near their ends.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
             p.setPen(pen(Accent, 1.8));
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
             arrow(p, QPointF(3.5, 6), QPointF(2.8, 8.2), Body);
             arrow(p, QPointF(12.5, 10), QPointF(13.2, 7.8), Accent);
         }},
        {"SEARCH",
         [](QPainter& p) {
             p.setPen(pen(Ink, 1.2));
             p.setBrush(Paper);
             p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
             p.setPen(pen(Accent, 2.2));
             p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
         }},
        {"SORT",
         [](QPainter& p) {
             p.setPen(pen(Body, 1.4));
             // The bars grow by 2 each, with lengths 3, 5, 7 and 9. The longest ends at 10.5,
             // beside the arrow.
             for (int i = 0; i < 4; ++i)
                 p.drawLine(QPointF(1.5, 3 + 3 * i), QPointF(4.5 + 2 * i, 3 + 3 * i));
             arrow(p, QPointF(12.5, 2), QPointF(12.5, 14), Accent);
         }},
        {"CLEARMOBILE",
         [](QPainter& p) {
             phone(p, Body, 2.5, 1.5);
             cross(p, 9.5, 9.5);
         }},
        {"OPTION",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Body);
             QPainterPath gear;
             for (int i = 0; i < 8; ++i) {
                 // save and restore let each tooth start from the unturned painter. Without them
                 // the shifts and turns would add up from tooth to tooth.
                 p.save();
                 p.translate(8, 8);
                 p.rotate(45.0 * i);
                 p.drawRect(QRectF(-1.5, -7, 3, 3));
                 p.restore();
             }
             // The disc has radius 5 and covers the inner ends of the teeth, which reach from 4 to
             // 7 units from the centre.
             p.drawEllipse(QRectF(3, 3, 10, 10));
             p.setBrush(Paper);
             p.drawEllipse(QRectF(6, 6, 4, 4));
         }},
        {"HELP",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Body);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             p.setPen(pen(Paper, 1.8));
             p.setBrush(Qt::NoBrush);
             // Starting at the bottom and turning 270 degrees counterclockwise, the arc leaves its
             // lower left quarter open. Its start at (8, 8.5) is where the stem below joins it.
             p.drawArc(QRectF(5.5, 4, 5, 4.5), -90 * 16, 270 * 16);
             p.drawLine(QPointF(8, 8.5), QPointF(8, 9.5));
             p.drawPoint(QPointF(8, 12));
         }},
        {"UEBER",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Accent);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             p.setPen(pen(Paper, 2));
             p.drawPoint(QPointF(8, 4.8));
             p.drawLine(QPointF(8, 7.5), QPointF(8, 12));
         }},
        {"VCARDVCAL",
         [](QPainter& p) {
             calendar(p, 0.5, 0.5, 9);
             card(p, 2.5, 6.5);
         }},
        {"KV62ICO", [](QPainter& p) { calendar(p); }},
        {"KV62VCARD", [](QPainter& p) { card(p); }},
        {"ImageKV62", [](QPainter& p) { phone(p, Body); }},
        {"Alarm", [](QPainter& p) { bell(p); }},
        {"VIP",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Accent);
             QPainterPath star;
             // Ten corners, 36 degrees apart, alternate between radius 6.5 and 2.8. The first is
             // turned back by 90 degrees to point up, at (8, 2).
             for (int i = 0; i < 10; ++i) {
                 const double r = i % 2 ? 2.8 : 6.5;
                 const double a = M_PI / 5 * i - M_PI / 2;
                 const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
                 // The first corner has to open the path; the other nine draw lines to it.
                 i ? star.lineTo(pt) : star.moveTo(pt);
             }
             star.closeSubpath();
             p.drawPath(star);
         }},
        {"ImageKV62grau", [](QPainter& p) { phone(p, Grey); }},
    };
    return all;
}

} // namespace

void install()
{
    using forms::pictures::Kind;
    for (const Picture& pic : pictures()) {
        const QString name = QString::fromLatin1(pic.name);
        // A picture already registered under this name is kept, so one added before install takes
        // precedence.
        if (!forms::pictures::has(name))
            forms::pictures::add(name, paint(16, pic.draw));
    }
    // Unlike the pictures, this list is built anew on each call and lives only until install
    // returns.
    const std::pair<const char*, Draw> icons[] = {
        {"KV62ICO32", [](QPainter& p) { calendar(p); }},
        {"KV62VCARD32", [](QPainter& p) { card(p); }},
        {"CVN62_16",
         [](QPainter& p) {
             phone(p, Body, 1.5, 1.5);
             calendar(p, 7.5, 7.5, 8);
         }},
        // The header pictures of the phone and alarm columns.
        {"Mobile", [](QPainter& p) { phone(p, Body); }},
        {"Alarm", [](QPainter& p) { bell(p); }},
        // The kinds of calendar entries.
        {"Memo",
         [](QPainter& p) {
             sheet(p);
             lines(p, 5.5, 6.5, 4, 5);
             p.setPen(pen(Ink));
             p.setBrush(Accent);
             p.drawEllipse(QRectF(6, 0.5, 3, 3));
         }},
        {"Meeting",
         [](QPainter& p) {
             // The right figure is drawn first, so the left one overlaps it where they meet,
             // between 7.5 and 8.5.
             person(p, 7.5, Accent);
             person(p, 1.5, Body);
         }},
        {"Anniversary",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Body);
             p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6), 1, 1);
             p.setPen(pen(Paper, 1.2));
             p.drawLine(QPointF(3, 11), QPointF(13, 11));
             p.setPen(pen(Ink));
             p.setBrush(Paper);
             // The parts stack without gaps: the flame ends at 5.5 less half a unit, this piece
             // runs from 5.5 to 8.5, and the box begins at 8.5.
             p.drawRect(QRectF(6.5, 5.5, 3, 3));
             p.setBrush(Accent);
             QPainterPath flame;
             flame.moveTo(8, 0);
             flame.cubicTo(11, 2.5, 10.5, 5, 8, 5);
             flame.cubicTo(5.5, 5, 5, 2.5, 8, 0);
             p.drawPath(flame);
         }},
        {"Phonecall",
         [](QPainter& p) {
             QPainterPath handset;
             handset.moveTo(2, 5);
             handset.cubicTo(2, 2, 5, 1.5, 6, 2.5);
             handset.lineTo(7, 5);
             handset.lineTo(5.5, 6.5);
             handset.cubicTo(6.5, 8.5, 7.5, 9.5, 9.5, 10.5);
             handset.lineTo(11, 9);
             handset.lineTo(13.5, 10);
             handset.cubicTo(14.5, 11, 14, 14, 11, 14);
             handset.cubicTo(6, 14, 2, 10, 2, 5);
             handset.closeSubpath();
             p.setPen(pen(Ink));
             p.setBrush(Body);
             p.drawPath(handset);
             p.setPen(pen(Accent, 1.2));
             p.setBrush(Qt::NoBrush);
             // The arc's rectangle begins above the image, but the quarter drawn lies inside it,
             // from (8, 3) down to (12, 7).
             p.drawArc(QRectF(8, -1, 8, 8), 180 * 16, 90 * 16);
         }},
        {"Celebrate",
         [](QPainter& p) {
             p.setPen(pen(Ink));
             p.setBrush(Body);
             QPainterPath tails;
             tails.moveTo(5, 8);
             tails.lineTo(3, 15);
             tails.lineTo(5.5, 13.5);
             tails.lineTo(7, 15.5);
             tails.lineTo(8, 9);
             tails.moveTo(8, 9);
             tails.lineTo(9, 15.5);
             tails.lineTo(10.5, 13.5);
             tails.lineTo(13, 15);
             tails.lineTo(11, 8);
             p.drawPath(tails);
             p.setBrush(Accent);
             // Drawn after the tails, the disc hides their upper ends, which lie at y = 8 and 9
             // while the disc reaches down to 11.
             p.drawEllipse(QRectF(3, 1, 10, 10));
             p.setBrush(Paper);
             p.drawEllipse(QRectF(5.5, 3.5, 5, 5));
         }},
        {"Valentine",
         [](QPainter& p) {
             QPainterPath heart;
             heart.moveTo(8, 14);
             // The right half repeats the left mirrored about x = 8, for example 1.5 against 14.5,
             // so a change on one side needs its counterpart.
             heart.cubicTo(3, 10, 1, 7.5, 1.5, 5);
             heart.cubicTo(2, 2, 6.5, 1.5, 8, 4.5);
             heart.cubicTo(9.5, 1.5, 14, 2, 14.5, 5);
             heart.cubicTo(15, 7.5, 13, 10, 8, 14);
             p.setPen(pen(Ink));
             p.setBrush(Red);
             p.drawPath(heart);
         }},
        // The series: which days of a page the entry comes back on.
        {"Once", [](QPainter& p) { page(p, [](int r, int c) { return r == 1 && c == 1; }); }},
        {"Daily", [](QPainter& p) { page(p, [](int, int) { return true; }); }},
        {"Weekly", [](QPainter& p) { page(p, [](int, int c) { return c == 2; }); }},
        {"Monthly",
         [](QPainter& p) {
             // The second page covers this one except for a strip at the top and the right, which
             // makes them look like a stack.
             page(p, [](int r, int c) { return r == 0 && c == 0; }, 3.5, 0.5);
             page(p, [](int r, int c) { return r == 0 && c == 0; }, 1.5, 3.5);
         }},
        {"yearly",
         [](QPainter& p) {
             page(p, [](int, int) { return false; }, 1.5, 2.5);
             p.setPen(pen(Accent, 1.6));
             p.setBrush(Qt::NoBrush);
             // The arc runs from 60 to 360 degrees and leaves a gap at the upper right; the
             // arrowhead sits near its start.
             p.drawArc(QRectF(4.5, 6.5, 6, 6), 60 * 16, 300 * 16);
             arrow(p, QPointF(10.2, 8.2), QPointF(9.2, 7.2), Accent);
         }},
    };
    // The check names the icon kind because "Alarm" stands in both lists. The last two characters
    // of the name choose the size: KV62ICO32 is painted at 32, CVN62_16 and Mobile at 16. A name
    // therefore needs at least two characters.
    for (const auto& [name, draw] : icons)
        if (!forms::pictures::has(QString::fromLatin1(name), Kind::Icon))
            forms::pictures::add(QString::fromLatin1(name), paint(std::strcmp(name + std::strlen(name) - 2, "32") == 0 ? 32 : 16, draw), Kind::Icon);
}

} // namespace ToolPictures
