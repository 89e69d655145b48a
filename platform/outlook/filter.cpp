/*
 * Turns a filter text into a list of terms, each a property, an operator and a value ready to
 * compare. parseFilter drives a Reader, whose single cursor moves over the text from left to
 * right, and checks each part as it is read. A Reader method that finds its part moves past it,
 * and one that does not leaves the cursor alone, so alternatives can be tried in turn. The first
 * part that does not fit ends the parse with a message and no terms.
 */
#include "platform/outlook/filter.h"

#include "platform/oledate/conversions.h"
#include "platform/outlook/session_p.h"

namespace outlook {

namespace {

// Keeps a reference to the text and hands out views into it, so the text must outlive both the
// reader and the views.
class Reader {
public:
    explicit Reader(const QString& text) : m_t(text) {}
    void blanks()
    {
        while (m_i < m_t.size() && m_t[m_i].isSpace())
            ++m_i;
    }
    bool atEnd() const { return m_i >= m_t.size(); }
    bool take(QStringView word)
    {
        if (QStringView(m_t).mid(m_i).startsWith(word, Qt::CaseInsensitive)) {
            m_i += word.size();
            return true;
        }
        return false;
    }
    // An operator: signs have no case to disregard.
    bool takeSign(QStringView sign)
    {
        // Without this check the loop would index past the end of a short text.
        if (m_t.size() - m_i < sign.size())
            return false;
        for (qsizetype k = 0; k < sign.size(); ++k)
            if (m_t[m_i + k] != sign[k])
                return false;
        m_i += sign.size();
        return true;
    }
    QChar peek() const { return atEnd() ? QChar() : m_t[m_i]; }
    // "and" with blanks before or after it and "[" following.
    bool joinAt(qsizetype i) const
    {
        qsizetype j = i;
        while (j < m_t.size() && m_t[j].isSpace())
            ++j;
        if (QStringView(m_t).mid(j, 3).compare(u"and", Qt::CaseInsensitive) != 0)
            return false;
        qsizetype k = j + 3;
        const bool blankAfter = k < m_t.size() && m_t[k].isSpace();
        while (k < m_t.size() && m_t[k].isSpace())
            ++k;
        // A blank on one side of "and" is enough: after a closing quote, both ` and[` and `and [`
        // join, while `and[` does not.
        return (j > i || blankAfter) && k < m_t.size() && m_t[k] == u'[';
    }
    bool onlyBlanksFrom(qsizetype i) const
    {
        // A start at or past the end counts as only blanks, which lets a quote that is the last
        // character close its value.
        for (; i < m_t.size(); ++i)
            if (!m_t[i].isSpace())
                return false;
        return true;
    }
    // The property name between [ and ].
    std::optional<QStringView> bracketed()
    {
        if (peek() != u'[')
            return std::nullopt;
        // The first "]" ends the name, and blanks inside the brackets are dropped: "[ Start ]"
        // gives "Start".
        const qsizetype close = m_t.indexOf(u']', m_i);
        if (close < 0)
            return std::nullopt;
        const QStringView name = QStringView(m_t).mid(m_i + 1, close - m_i - 1).trimmed();
        m_i = close + 1;
        return name;
    }
    // A quoted value: it ends at the quote after which only blanks and then
    // the end or the next term follow.
    std::optional<QStringView> quoted()
    {
        const QChar q = peek();
        if (q != u'"' && q != u'\'')
            return std::nullopt;
        // In `"Bob "Al" Lee"` the quotes around Al are followed by more text, so they stay in the
        // value; the last one has the end after it and closes it. The other kind of quote is plain
        // text here.
        for (qsizetype j = m_i + 1; j < m_t.size(); ++j) {
            if (m_t[j] == q && (onlyBlanksFrom(j + 1) || joinAt(j + 1))) {
                const QStringView value = QStringView(m_t).mid(m_i + 1, j - m_i - 1);
                m_i = j + 1;
                return value;
            }
        }
        return std::nullopt;
    }
    qsizetype pos() const { return m_i; }

private:
    const QString& m_t;
    qsizetype m_i = 0;
};

} // namespace

std::optional<std::vector<FilterTerm>> parseFilter(const QString& filter, QString* error)
{
    Reader r(filter);
    std::vector<FilterTerm> terms;
    terms.reserve(2); // a look-up asks for one or two
    // The position counts from 1 and is where the cursor stands: at the part not understood, or
    // just past a property or date that was read but refused.
    auto fail = [&](const QString& why) -> std::optional<std::vector<FilterTerm>> {
        if (error)
            *error = QStringLiteral("%1 at position %2 of the filter").arg(why).arg(r.pos() + 1);
        return std::nullopt;
    };
    r.blanks();
    if (r.atEnd())
        return fail(QStringLiteral("empty filter"));
    // One pass per term. The list is returned only after a term was added, so a successful parse
    // holds at least one.
    while (true) {
        const auto name = r.bracketed();
        if (!name)
            return fail(QStringLiteral("expected [property]"));
        const auto prop = propByName(*name);
        if (!prop || (*prop != Prop::Start && *prop != Prop::End && !detail::keyColumn(*prop)))
            return fail(QStringLiteral("property \"%1\" can't be searched").arg(name->toString()));
        r.blanks();
        FilterTerm term;
        term.prop = *prop;
        // The two-sign operators go first: were ">" tried before ">=", it would match and leave
        // "=" where the quoted value is expected.
        if (r.takeSign(u">="))
            term.op = FilterOp::GreaterEqual;
        else if (r.takeSign(u"<="))
            term.op = FilterOp::LessEqual;
        else if (r.takeSign(u"<>"))
            term.op = FilterOp::NotEqual;
        else if (r.takeSign(u"="))
            term.op = FilterOp::Equal;
        else if (r.takeSign(u"<"))
            term.op = FilterOp::Less;
        else if (r.takeSign(u">"))
            term.op = FilterOp::Greater;
        else
            return fail(QStringLiteral("expected an operator"));
        r.blanks();
        const auto value = r.quoted();
        if (!value)
            return fail(QStringLiteral("expected a quoted value"));
        // A date is trimmed before it is converted, while a name is folded with the blanks inside
        // its quotes as written.
        if (propInfo(*prop).kind == PropKind::Date) {
            oledate::Date d = 0;
            if (!oledate::tryCDate(value->trimmed().toString(), d))
                return fail(QStringLiteral("\"%1\" is not a date").arg(*value));
            term.value = d;
        } else {
            term.value = detail::foldKey(*value);
        }
        terms.push_back(term);
        // A value closes only before the end or a joining "and" with its "[", so the text goes on
        // in one of these two ways.
        r.blanks();
        if (r.atEnd())
            return terms;
        if (!r.take(u"and"))
            return fail(QStringLiteral("expected \"and\""));
        r.blanks();
    }
}

// Folds the name with the same foldKey as parseFilter, which keeps the two terms equal. The
// property is not checked here: a date property would get a text in place of a number.
FilterTerm nameEqualTerm(Prop prop, QStringView name)
{
    return FilterTerm{prop, FilterOp::Equal, detail::foldKey(name)};
}

} // namespace outlook
