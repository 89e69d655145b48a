/*
 * Splits structured values at their unescaped semicolons and escapes semicolons in single tokens.
 * Splitting first records offsets into the caller's text and builds a string only when an element
 * is read, so that text must stay unchanged meanwhile.
 */
#include "pelmora/foundation/allgemein_strings.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/errors/vberror.h"

namespace Allgemein {

ESCElements::ESCElements(QStringView text) : m_text(text)
{
    if (text.isEmpty())
        return;
    // A ";" behind a "\" is escaped and stays inside its element.
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For a\;b;c the bounds become {0,4} and {5,6}, and at(0) later gives a;b.
        if (text[i] == u';' && (i == 0 || text[i - 1] != u'\\')) {
            m_bounds.append({begin, i});
            begin = i + 1;
        }
    }
    // The last element has no separator behind it; "a;" therefore gives two elements, the second
    // empty.
    m_bounds.append({begin, text.size()});
}

ESCElements::ESCElements(const QString& text) : ESCElements(QStringView(text))
{
    m_whole = &text;
}

QString ESCElements::at(qsizetype index) const
{
    if (index < 0 || index >= m_bounds.size())
        return QString();
    const auto [begin, end] = m_bounds[index];
    const QStringView raw = m_text.mid(begin, end - begin);
    // Equal sizes mean no separator was found, so the caller's string can be returned without
    // copying its characters.
    if (!raw.contains(u"\\;"))
        return m_whole && raw.size() == m_text.size() ? *m_whole : raw.toString();
    QString out = raw.toString();
    out.replace(QStringLiteral("\\;"), QStringLiteral(";"));
    return out;
}

QStringList SplitESCStrings(const QString& text)
{
    return trapped("Allgemein", "SplitESCStrings", QStringList(), [&] {
        const ESCElements elements(text);
        QStringList out;
        out.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i)
            out.append(elements.at(i));
        return out;
    });
}

void CheckSemicolonInToken(QString& text)
{
    trappedVoid("Allgemein", "CheckSemicolonInToken", [&] {
        if (text.isEmpty())
            return;
        // Counted before the replacement, so raising leaves the text untouched.
        if (text.count(u';') >= 32766)
            vb::Raise(vb::err::Overflow);
        text.replace(u';', QStringLiteral("\\;"));
    });
}

} // namespace Allgemein
