#include "pelmora/foundation/allgemein_strings.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/errors/vberror.h"

namespace Allgemein {

QStringList SplitESCStrings(const QString& text)
{
    return trapped("Allgemein", "SplitESCStrings", QStringList(), [&] {
        if (text.isEmpty())
            return QStringList();
        const QStringList parts = text.split(u';');
        if (!text.contains(QStringLiteral("\\;")))
            return parts;

        QStringList elements;
        QString current;
        const qsizetype last = parts.size() - 1;
        qsizetype j = 0;
        while (j <= last) {
            // A part ending in "\" was cut at an escaped ";": join it to the
            // next one. A "\" at the very end of the text stays.
            while (j < last && parts[j].endsWith(u'\\')) {
                current += parts[j].chopped(1);
                current += u';';
                ++j;
            }
            current += parts[j];
            ++j;
            elements.append(current);
            current.clear();
        }
        return elements;
    });
}

void CheckSemicolonInToken(QString& text)
{
    trappedVoid("Allgemein", "CheckSemicolonInToken", [&] {
        if (text.isEmpty())
            return;
        if (text.count(u';') >= 32766)
            vb::Raise(vb::err::Overflow);
        text.replace(u';', QStringLiteral("\\;"));
    });
}

} // namespace Allgemein
