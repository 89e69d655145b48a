#include "pelmora/foundation/same_text.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The in-place test answers as QString's equality for texts of every length
// around its four-unit steps: held apart, shared, one unit longer or shorter,
// and differing at each place.
TEST(SameText, AnswersAsQStringEqualityForEveryLengthAndPlaceOfADifference)
{
    for (qsizetype n = 0; n <= 11; ++n) {
        const QString text = QStringLiteral("Abcdefghijkl").left(n);
        const QString apart(text.constData(), text.size());
        ASSERT_TRUE(n == 0 || text.constData() != apart.constData()) << n;
        EXPECT_TRUE(textcompare::sameUnits(text, apart)) << n;
        EXPECT_TRUE(textcompare::sameUnits(text, text)) << n;
        EXPECT_FALSE(textcompare::sameUnits(text, apart + u'x')) << n;
        if (n > 0) {
            EXPECT_FALSE(textcompare::sameUnits(text, apart.chopped(1))) << n;
        }
        for (qsizetype at = 0; at < n; ++at) {
            QString other = apart;
            other[at] = QChar(other[at].unicode() ^ 0x20); // the letter's other case
            EXPECT_FALSE(textcompare::sameUnits(text, other)) << n << " at " << at;
        }
    }
}

TEST(SameText, NullEmptyAndWideUnitsCompareAsQStringDoes)
{
    const QString null;
    const QString empty = QStringLiteral("");
    ASSERT_TRUE(null.isNull() && !empty.isNull() && null == empty);
    EXPECT_TRUE(textcompare::sameUnits(null, empty));
    EXPECT_FALSE(textcompare::sameUnits(null, QStringLiteral("a")));
    // A unit beyond Latin-1 compares by its whole value.
    EXPECT_FALSE(textcompare::sameUnits(QStringLiteral("\u0141odz"), QStringLiteral("Aodz")));
    EXPECT_TRUE(
        textcompare::sameUnits(QStringLiteral("\u0141\u00f3d\u017a"), QString::fromUtf8("\u0141\u00f3d\u017a")));
}

} // namespace
