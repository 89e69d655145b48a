// The keys a field index holds: two keys are the same when their ASCII
// letters are, case aside, wherever in them a letter differs, and a text is
// held as it is only while every unit of it is ASCII.

#include "platform/adodb/field_index.h"
#include "platform/adodb/field_types.h"

#include <gtest/gtest.h>

#include <QString>

using namespace adodb;

namespace {

// The keys compared unit by unit, ASCII letters folded.
bool foldedAlike(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto fold = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Each length up to three blocks of four units and a tail, with one unit
// changed at each place: to the other case, to another letter, to a letter
// beyond ASCII.
TEST(FoldedKeyTest, KeysAreAlikeExactlyWhenTheirLettersAreCaseAside)
{
    const FoldedKeyEqual equal;
    const QString base = QStringLiteral("AbCdEfGhIjKlMn");
    for (qsizetype size = 0; size <= base.size(); ++size) {
        const QString held = base.left(size);
        EXPECT_TRUE(equal(held, held)) << size;
        EXPECT_TRUE(equal(held, held.toLower())) << size;
        EXPECT_TRUE(equal(held, held.toUpper())) << size;
        if (size > 0) {
            EXPECT_FALSE(equal(held, base.left(size - 1))) << size;
        }
        for (qsizetype at = 0; at < size; ++at) {
            for (const QChar to : {QChar(held[at].isUpper() ? held[at].toLower() : held[at].toUpper()), QChar(u'z'),
                                   QChar(u'@'), QChar(u'\u00e4')}) {
                QString sought = held;
                sought[at] = to;
                SCOPED_TRACE(sought.toStdString());
                EXPECT_EQ(equal(held, sought), foldedAlike(held, sought));
                EXPECT_EQ(equal(sought, held), foldedAlike(held, sought));
            }
        }
    }
}

// A text with a unit beyond ASCII anywhere is held folded, any other as it is.
TEST(FoldedKeyTest, OnlyAnAsciiTextIsHeldAsItIs)
{
    const QString base = QStringLiteral("Kapellenstrasse");
    for (qsizetype at = -1; at < base.size(); ++at) {
        QString text = base;
        if (at >= 0)
            text[at] = QChar(u'\u00c4');
        SCOPED_TRACE(at);
        const auto key = heldKey(adBSTR, vb::Variant(text));
        ASSERT_TRUE(key);
        EXPECT_EQ(*key, at < 0 ? text : keyOf(adBSTR, vb::Variant(text)).value());
        if (at >= 0) {
            EXPECT_NE(*key, text);
        }
    }
}

} // namespace
