#include "pelmora/foundation/globals.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/errors/numbers.h"

namespace Globals {

void Cleanit(QString& text, const QString& characters)
{
    trappedVoid("Globals", "Cleanit", [&] {
        vb::checked16(text.size());
        QString kept;
        kept.reserve(text.size());
        for (const QChar c : text)
            if (!characters.contains(c))
                kept.append(c);
        text = kept;
    });
}

namespace {

// Where HolTeilstring cuts the source: the separator's position, or -1 when
// there is none. Positions are counted in full: a phone text of any length
// is cut where its separator stands.
qsizetype cutPosition(QStringView source, QStringView separator)
{
    if (separator.isEmpty())
        return qsizetype(-1);
    return source.indexOf(separator);
}

} // namespace

QString HolTeilstring(QString& source, const QString& separator)
{
    const qsizetype found = cutPosition(source, separator);
    if (found < 0)
        return QString();
    const QString head = source.left(found);
    source.remove(0, found + separator.size());
    return head;
}

QStringView HolTeilstring(QStringView& source, QStringView separator)
{
    const qsizetype found = cutPosition(source, separator);
    if (found < 0)
        return {};
    const QStringView head = source.left(found);
    source = source.mid(found + separator.size());
    return head;
}

void EntferneGeradeBytes(std::vector<uint8_t>& bytes)
{
    trappedVoid("Globals", "EntferneGeradeBytes", [&] {
        const auto upper = static_cast<long long>(bytes.size()) - 1;
        vb::checked16(upper);
        size_t k = 1;
        for (size_t i = 2; static_cast<long long>(i) <= upper; i += 2)
            bytes[k++] = bytes[i];
        // Index 0 stays; an empty array gains its one byte 0 here.
        bytes.resize(k);
    });
}

} // namespace Globals
