/*
 * Turns the texts of searches and sorts into structures that refer to fields by ordinal, so names
 * are looked up once, while parsing. Both parsers split their text and pass each name through
 * fieldOf; parseCriterion also uses quotedLiteral for apostrophes. Text that cannot be read leaves
 * by exception, so a caller gets a whole result or none.
 */
#include "platform/adodb/criteria.h"

#include "platform/adodb/errors.h"

#include <QStringList>

namespace adodb {

namespace {

// The ordinal of a field name as written, [brackets] allowed.
int fieldOf(QString name, const FieldNames& names)
{
    // One pair of brackets is removed, and spaces inside it stay part of the name.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    const int field = names.find(name);
    if (field < 0)
        raise(err::InvalidArgument);
    return field;
}

// A 'quoted' literal with '' for an apostrophe, nothing after it.
QString quotedLiteral(const QString& value)
{
    QString literal;
    // Starts after the opening apostrophe, which the caller has checked. 'it''s' gives it's: the
    // doubled apostrophe adds one character and skips two.
    int i = 1;
    bool closed = false;
    while (i < value.size()) {
        if (value[i] == QLatin1Char('\'')) {
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\'')) {
                literal += QLatin1Char('\'');
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        literal += value[i++];
    }
    if (!closed || !value.mid(i).trimmed().isEmpty())
        raise(err::InvalidArgument);
    return literal;
}

} // namespace

Criterion parseCriterion(const QString& text, const FieldNames& names)
{
    // The first = divides the text, so later ones belong to the literal. The test below rejects
    // both a missing = (-1) and one with no name before it (0).
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        raise(err::InvalidArgument);
    Criterion c;
    c.field = fieldOf(text.left(eq).trimmed(), names);
    const QString value = text.mid(eq + 1).trimmed();
    // Quotes are tested first, so '#1#' keeps its # signs. A lone # is too short to be a pair and
    // is taken as a bare word.
    if (value.startsWith(QLatin1Char('\'')))
        c.literal = vb::Variant(quotedLiteral(value));
    else if (value.size() >= 2 && value.startsWith(QLatin1Char('#')) && value.endsWith(QLatin1Char('#')))
        c.literal = vb::Variant(value.mid(1, value.size() - 2));
    else
        c.literal = vb::Variant(value);
    return c;
}

std::vector<SortKey> parseSortKeys(const QString& text, const FieldNames& names)
{
    std::vector<SortKey> keys;
    // Empty parts are skipped, so a trailing comma is harmless and an empty text gives no keys.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.size() > 2)
            raise(err::InvalidArgument);
        SortKey key;
        const QStringList alternatives = words[0].split(QLatin1Char('|'));
        key.field = fieldOf(alternatives.front(), names);
        for (qsizetype i = 1; i < alternatives.size(); ++i)
            key.standIns.push_back(fieldOf(alternatives[i], names));
        if (words.size() == 2) {
            if (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                key.descending = true;
            else if (words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                raise(err::InvalidArgument);
        }
        keys.push_back(key);
    }
    return keys;
}

} // namespace adodb
