/*
 * Cuts a number down in one pass, so "+49 (30) 12-x" becomes "+493012" in both the caller's string
 * and the return value.
 */
#include "pelmora/foundation/allgemein_dialstring.h"

namespace Allgemein {

QString FilterDialString(QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'*' || u == u'#' || u == u'?' || u == u'+')
            kept += c;
    }
    text = kept;
    return kept;
}

} // namespace Allgemein
