/*
 * Holds the table of selectable languages and turns a flag name into a pixmap. A caller finds a
 * row by its code through indexOfCode, and the row's flag text is what flagPicture takes. That
 * function loads the SVG source from the program's resources, maps the flag's 30 x 20 units onto a
 * square image and leaves the shapes to drawSvg, whose result decides whether the picture is kept.
 * The table is shared by reference and its order matters, since positions serve as indexes.
 */
#include "pelmora/options/options_languages.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QXmlStreamReader>

namespace OptionsLanguages {

const std::vector<OptionsLanguage>& all()
{
    // Built at the first call and const from then on, so references and row positions stay valid
    // for the whole run. The two Chinese rows have neither image nor flag name, and their tool-tip
    // id is 0.
    static const std::vector<OptionsLanguage> rows = {
        {QStringLiteral("dänisch_option"), QStringLiteral("dan_image"), 644, 669, QStringLiteral("0406"), QStringLiteral("dan")},
        {QStringLiteral("deutsch_option"), QStringLiteral("deu_image"), 615, 670, QStringLiteral("0407"), QStringLiteral("deu")},
        {QStringLiteral("englisch_option"), QStringLiteral("eng_image"), 616, 671, QStringLiteral("0809"), QStringLiteral("eng")},
        {QStringLiteral("finnisch_option"), QStringLiteral("fin_image"), 617, 672, QStringLiteral("040B"), QStringLiteral("fin")},
        {QStringLiteral("franzoesisch_option"), QStringLiteral("fra_image"), 645, 673, QStringLiteral("040C"), QStringLiteral("fra")},
        {QStringLiteral("italienisch_option"), QStringLiteral("ita_image"), 618, 674, QStringLiteral("0410"), QStringLiteral("ita")},
        {QStringLiteral("katalanisch_option"), QStringLiteral("kat_image"), 619, 675, QStringLiteral("0403"), QStringLiteral("kat")},
        {QStringLiteral("niederländisch_option"), QStringLiteral("hol_image"), 646, 676, QStringLiteral("0413"), QStringLiteral("hol")},
        {QStringLiteral("norwegisch_option"), QStringLiteral("nor_image"), 620, 677, QStringLiteral("0814"), QStringLiteral("nor")},
        {QStringLiteral("portugiesisch_option"), QStringLiteral("por_image"), 621, 678, QStringLiteral("0816"), QStringLiteral("por")},
        {QStringLiteral("schwedisch_option"), QStringLiteral("swe_image"), 622, 679, QStringLiteral("041D"), QStringLiteral("swe")},
        {QStringLiteral("spanisch_option"), QStringLiteral("spa_image"), 623, 680, QStringLiteral("0C0A"), QStringLiteral("spa")},
        {QStringLiteral("tuerkisch_option"), QStringLiteral("tur_image"), 647, 681, QStringLiteral("041F"), QStringLiteral("tur")},
        {QStringLiteral("chinsimp_option"), QString(), 944, 0, QStringLiteral("0804"), QString()},
        {QStringLiteral("chintra_option"), QString(), 945, 0, QStringLiteral("0404"), QString()},
    };
    return rows;
}

int indexOfCode(const QString& code)
{
    const auto& rows = all();
    // The comparison is case-sensitive: "0C0A" is found, "0c0a" gives -1. Check for -1 before
    // using the result as an index.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].code == code)
            return int(i);
    return -1;
}

namespace {

float number(const QXmlStreamAttributes& a, const char* name)
{
    // A missing attribute reads as empty text, which toFloat turns into 0, so a rect without x and
    // y starts at the origin.
    return a.value(QLatin1StringView(name)).toFloat();
}

// The flag sources use three shapes only: rect, polygon and circle, each
// with a solid fill, on a 30 x 20 view box.
bool drawSvg(QPainter& painter, const QByteArray& source)
{
    QXmlStreamReader xml(source);
    // Malformed XML also ends this loop; shapes read before the error have been painted by then.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Elements of other names, the svg root among them, pass through here too: they change the
        // brush but paint nothing.
        const auto a = xml.attributes();
        const QColor fill(a.value(QLatin1StringView("fill")).toString());
        painter.setBrush(fill);
        if (xml.name() == QLatin1StringView("rect")) {
            painter.drawRect(QRectF(number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height")));
        } else if (xml.name() == QLatin1StringView("circle")) {
            const float r = number(a, "r");
            painter.drawEllipse(QPointF(number(a, "cx"), number(a, "cy")), r, r);
        } else if (xml.name() == QLatin1StringView("polygon")) {
            QPolygonF points;
            for (const QString& pair : a.value(QLatin1StringView("points")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const auto xy = pair.split(QLatin1Char(','));
                // "0,0 30,0" splits into two pairs and gives two points; a pair without exactly
                // two parts is skipped.
                if (xy.size() == 2)
                    points << QPointF(xy[0].toDouble(), xy[1].toDouble());
            }
            painter.drawPolygon(points);
        }
    }
    return !xml.hasError();
}

} // namespace

QPixmap flagPicture(const QString& flag, int pixels)
{
    if (flag.isEmpty())
        return {};
    QFile file(QStringLiteral(":/flags/%1.svg").arg(flag));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray source = file.readAll();

    // A new QImage holds undefined memory, so it is cleared first; what the flag does not cover
    // stays transparent.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // 3:2 across the square, centred, with a one-pixel grey frame.
    const double width = pixels - 2;
    // For 32 pixels the flag is 30 x 20 at (1, 6), one pixel a unit; for 62 it is 60 x 40 at (1,
    // 11).
    const double height = width * 2 / 3;
    const QRectF area(1, (pixels - height) / 2, width, height);
    // The save and restore pair keeps shift, scale and clip to the flag itself, so the frame below
    // is placed in image pixels.
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(area.width() / 30, area.height() / 20);
    painter.setPen(Qt::NoPen);
    // Given in view box units, after the scaling; it cuts off shapes that reach beyond the flag.
    painter.setClipRect(QRectF(0, 0, 30, 20));
    const bool drawn = drawSvg(painter, source);
    painter.restore();
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel outwards puts the pen on pixel centres just around the flag: for 32 pixels it
    // runs from (0.5, 5.5) to (31.5, 26.5) and covers no flag pixel.
    painter.drawRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.end();
    // A source with an XML error gives a null pixmap, even if some shapes were painted.
    return drawn ? QPixmap::fromImage(image) : QPixmap();
}

} // namespace OptionsLanguages
