// The line walk both phone text readers share.

#include "pelmora/tables/phonetext_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneTextLines, LineEndsAndSeparators)
{
    struct {
        const char* text;
        qsizetype from;
        qsizetype lineEnd;
    } const cases[] = {
        {"ab\r\ncd", 0, 2}, {"ab\r\ncd\r\n", 3, 6}, {"a\r\r\n", 0, 2}, {"a\rb\nc", 0, -1},
        {"abc\r", 0, -1},   {"\r\n", 0, 0},         {"", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(phoneText::lineEnd(text, c.from), c.lineEnd);
        EXPECT_EQ(phoneText::find(text, phoneText::kLineEnd, c.from), text.indexOf(u"\r\n", c.from));
        EXPECT_EQ(phoneText::find(text, u":", c.from), text.indexOf(u':', c.from));
    }
}

TEST(PhoneTextLines, ATextsLinesEndAsItsFirstLineDoes)
{
    const struct {
        const char* text;
        const char16_t* end;
    } cases[] = {
        {"BEGIN:VCARD\r\nN:a\nb\r\n", u"\r\n"},
        {"BEGIN:VCARD\nN:a\rb\n", u"\n"},
        {"BEGIN:VCARD\rN:a\nb\r", u"\r"},
        {"BEGIN:VCARD\r", u"\r"},
        {"BEGIN:VCARD", u"\r\n"},
        {"", u"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(phoneText::lineEndOf(QString::fromLatin1(c.text)), QStringView(c.end));
    }
    // Lines taken and joined at the text's own line end.
    const QString text = QStringLiteral("a=\nb\nc");
    QStringView rest(text);
    QString value = phoneText::takeLine(rest, u"\n").toString();
    phoneText::joinSoftLineBreaks(u"N;ENCODING=QUOTED-PRINTABLE", value, rest, u"\n");
    EXPECT_EQ(value, u"ab");
    EXPECT_EQ(phoneText::takeLine(rest, u"\n"), u"c");
}

TEST(PhoneTextLines, TakeLineAndSoftLineBreaks)
{
    const QString text = QStringLiteral("one\r\ntwo=\r\nthree\r\nlast");
    QStringView rest(text);
    EXPECT_EQ(phoneText::takeLine(rest), u"one");
    QString value = phoneText::takeLine(rest).toString();
    // Not coded: the "=" stays and nothing is joined.
    phoneText::joinSoftLineBreaks(u"SUMMARY", value, rest);
    EXPECT_EQ(value, u"two=");
    phoneText::joinSoftLineBreaks(u"SUMMARY;ENCODING=QUOTED-PRINTABLE", value, rest);
    EXPECT_EQ(value, u"twothree");
    EXPECT_EQ(phoneText::takeLine(rest), u"last");
    EXPECT_TRUE(rest.isEmpty());
}

} // namespace
