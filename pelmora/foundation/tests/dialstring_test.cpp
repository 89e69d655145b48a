// A phone-call entry's number as the phone can dial it.

#include "pelmora/foundation/allgemein_dialstring.h"

#include <gtest/gtest.h>

namespace {

TEST(DialString, KeepsOnlyWhatAPhoneDials)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"+49 (228) 123-45", "+4922812345"},
        {"Office", ""},
        {"*31#0228?", "*31#0228?"},
        {"", ""},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.in);
        // FilterDialString returns the filtered text and also changes its argument in place, so
        // both are checked. "Office" holds nothing a phone can dial and ends up empty, while +, *,
        // # and ? stay.
        EXPECT_EQ(Allgemein::FilterDialString(text), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }
}

} // namespace
