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

QString HolTeilstring(QString& source, const QString& separator)
{
    return trapped("Globals", "HolTeilstring", QString(), [&] {
        if (separator.isEmpty())
            return QString();
        const qsizetype found = source.indexOf(separator);
        if (found < 0)
            return QString();
        vb::checked16(found + 1);
        const QString head = source.left(found);
        source = source.mid(found + separator.size());
        return head;
    });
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
