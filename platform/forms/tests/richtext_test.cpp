// The rich-text document: paragraphs, runs, tab stops and its RTF form.

#include "platform/forms/richtext.h"

#include <gtest/gtest.h>

namespace {

// Checks how text becomes RTF, first the escaping of single strings, then a whole document built
// from appended pieces. Tab stops and bold are set on the document and apply to what is appended
// after them.
TEST(RichText, EscapesEveryTextOutsidePrintableAscii)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray rtf;
    };
    // Character codes are written as signed 16-bit numbers: 0xFF21 is 65313, and 65313 - 65536 =
    // -223. A character beyond 16 bits is written as its two surrogates.
    const Case cases[] = {
        {"plain", QStringLiteral("Plan 7"), "Plan 7"},
        {"braces and backslash", QStringLiteral("{a}\\b"), "\\{a\\}\\\\b"},
        {"tab", QStringLiteral("a\tb"), "a\\tab b"},
        {"latin", QStringLiteral("Müller"), "M\\u252?ller"},
        {"above 0x7FFF as signed", QString(QChar(0xFF21)), "\\u-223?"},
        {"outside the BMP as two units", QString::fromUcs4(U"\U0001F600"), "\\u-10179?\\u-8704?"},
        {"control character", QString(QChar(0x01)), "\\u1?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(forms::rtfEscaped(c.text), c.rtf);
    }
}

TEST(RichText, ParagraphsKeepTheirStopsAndBoldRuns)
{
    forms::RichDocument doc;
    EXPECT_TRUE(doc.isEmpty());
    doc.setTabStops({1500, 3000});
    doc.setBold(true);
    doc.append(QStringLiteral("Head\t"));
    doc.setBold(false);
    doc.append(QStringLiteral("\r\nrow 1\nrow 2\r"));
    // "\r\n" counts as one break and a lone "\n" or "\r" as one each; the last break opens an
    // empty fourth paragraph.
    ASSERT_EQ(doc.paragraphs().size(), 4u);
    EXPECT_EQ(doc.paragraphs()[0].runs.size(), 1u);
    EXPECT_TRUE(doc.paragraphs()[0].runs[0].bold);
    EXPECT_EQ(doc.paragraphs()[2].plainText(), "row 2");
    EXPECT_EQ(doc.paragraphs()[3].tabStops, (std::vector<int>{1500, 3000}));
    EXPECT_EQ(doc.plainText(), "Head\t\r\nrow 1\r\nrow 2\r\n");

    const QByteArray rtf = doc.toRtf(QStringLiteral("Sans"), 8.25);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Sans;}}"));
    // RTF gives font sizes in half points: 8.25 * 2 = 16.5, written as 17.
    EXPECT_TRUE(rtf.contains("\\pard\\tx1500\\tx3000\\f0\\fs17 \\b Head\\tab \\b0 \\par\r\n"));
    EXPECT_TRUE(rtf.endsWith("row 2\\par\r\n}\r\n"));

    doc.clear();
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(doc.bold());
}

} // namespace
