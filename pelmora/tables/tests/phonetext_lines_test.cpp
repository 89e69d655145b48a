// The line walk both phone text readers share.

#include "pelmora/tables/phonetext_lines.h"

#include <gtest/gtest.h>

#include <vector>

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
        {"BEGIN:VCARD\r\r\nN:a\r\r\n", u"\r\r\n"},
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
    const phoneText::LineEnds lf(u"\n");
    QString value = phoneText::takeLine(rest, lf).toString();
    phoneText::joinSoftLineBreaks(u"N;ENCODING=QUOTED-PRINTABLE", value, rest, lf);
    EXPECT_EQ(value, u"ab");
    EXPECT_EQ(phoneText::takeLine(rest, lf), u"c");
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

// Lines of mixed ends, as an editor leaves a phone's card: the text's own
// line end ends a line anywhere, another break only where a property line of
// the format follows it. A break before anything else (the lone LF or CR the
// writers leave in a value, a line of text that happens to hold a colon)
// stays in the value.
TEST(PhoneTextLines, MixedLineEndsEndALineBeforeAPropertyLine)
{
    using phoneText::Format;
    const struct {
        const char* text;
        Format format;
        std::vector<const char*> lines;
    } cases[] = {
        {"N:a\r\nTEL:1\nEND:VCARD\n", Format::Card, {"N:a", "TEL:1", "END:VCARD", ""}},
        {"N:a\r\nTEL;CELL:1\rEND:VCARD", Format::Card, {"N:a", "TEL;CELL:1", "END:VCARD"}},
        {"N:a\nTEL:1\r\nEMAIL:x\n", Format::Card, {"N:a", "TEL:1", "EMAIL:x", ""}},
        {"N:a\r\r\nTEL:1\r\r\n", Format::Card, {"N:a", "TEL:1", ""}},
        {"N:a\r\nX-IRMC-LUID:7\nEND:VCARD", Format::Card, {"N:a", "X-IRMC-LUID:7", "END:VCARD"}},
        {"N:a\r\nEMAIL:a\nb\r\nEND:VCARD", Format::Card, {"N:a", "EMAIL:a\nb", "END:VCARD"}},
        {"BEGIN:VEVENT\r\nDESCRIPTION:Agenda:\nTODO: a\rNote: b\r\nEND:VEVENT", Format::Calendar,
         {"BEGIN:VEVENT", "DESCRIPTION:Agenda:\nTODO: a\rNote: b", "END:VEVENT"}},
        {"BEGIN:VEVENT\r\nDESCRIPTION:a\nSUMMARY:b\r\n", Format::Calendar,
         {"BEGIN:VEVENT", "DESCRIPTION:a", "SUMMARY:b", ""}},
        {"BEGIN:VEVENT\r\nDESCRIPTION:a\nTEL:b\r\n", Format::Calendar,
         {"BEGIN:VEVENT", "DESCRIPTION:a\nTEL:b", ""}},
        {"N:a\r\nTEL:1\nEND:VCARD\r\n", Format::None, {"N:a", "TEL:1\nEND:VCARD", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const phoneText::LineEnds ends(phoneText::lineEndOf(text), c.format);
        QStringView rest(text);
        std::vector<QString> lines;
        do
            lines.push_back(phoneText::takeLine(rest, ends).toString());
        while (!rest.isEmpty());
        // A text ending in a line end has an empty piece after it.
        if (text.endsWith(u'\n') || text.endsWith(u'\r'))
            lines.push_back(QString());
        std::vector<QString> expected;
        for (const char* line : c.lines)
            expected.push_back(QString::fromLatin1(line));
        EXPECT_EQ(lines, expected);
    }
}

// A line's end is found, and told as the text's own, wherever it stands in
// a long line, after characters the search passes over several at a time:
// those just above CR, those whose high or low byte alone reads as CR or LF,
// and the tab, VT and FF below CR that end no line.
TEST(PhoneTextLines, ALineEndIsFoundAtEveryPlaceOfALongLine)
{
    const char16_t fill[] = {u'a', u'\t', 0x0B, 0x0C, 0x0E, 0x8000, 0xFFFF, 0x0D00, 0x0A0D, 0x010D};
    for (qsizetype n = 0; n <= 40; ++n) {
        QString line(n, Qt::Uninitialized);
        for (qsizetype j = 0; j < n; ++j)
            line[j] = QChar(fill[size_t(j * 7 + n) % std::size(fill)]);
        for (const QStringView own : {QStringView(u"\r\n"), QStringView(u"\n"), QStringView(u"\r")}) {
            const phoneText::LineEnds ends(own, phoneText::Format::Card);
            qsizetype length = -1;
            EXPECT_EQ(ends.find(line, 0, length), -1);
            EXPECT_EQ(phoneText::lineEndOf(line), phoneText::kLineEnd);
            for (qsizetype k = 0; k < n; ++k) {
                SCOPED_TRACE(testing::Message() << "length " << n << ", at " << k << ", end " << own.size());
                const QString text = line.left(k) + own.toString() + line.mid(k);
                EXPECT_EQ(phoneText::lineEndOf(text), own);
                for (qsizetype from = 0; from <= k; ++from) {
                    EXPECT_EQ(ends.find(text, from, length), k);
                    EXPECT_EQ(length, own.size());
                }
            }
        }
    }
}

// Folded lines (a blank or a tab begins the next line) join their value,
// keeping the fold's white space or, as vCard 3.0 folds, dropping it; soft
// line breaks of a coded value go on between them.
TEST(PhoneTextLines, FoldedLinesJoinTheirValue)
{
    const struct {
        const char* rest;
        bool dropBlank;
        const char* parameters;
        const char* value;
        const char* left;
    } cases[] = {
        {" Berlin;;10115\r\n\tDE\r\nTEL:1\r\n", false, "ADR", ";;Main St; Berlin;;10115\tDE", "TEL:1\r\n"},
        {" Berlin\r\nTEL:1\r\n", true, "ADR", ";;Main St;Berlin", "TEL:1\r\n"},
        {"ller\r\n ;J\r\nEND:VCARD\r\n", false, "N;ENCODING=QUOTED-PRINTABLE", ";;Main St;ller ;J",
         "END:VCARD\r\n"},
        {"TEL:1\r\n", false, "ADR", ";;Main St;", "TEL:1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const QString text = QString::fromLatin1(c.rest);
        QStringView rest(text);
        QString value = QStringLiteral(";;Main St;");
        if (QByteArray(c.parameters).contains("QUOTED"))
            value += u'=';
        phoneText::joinContinuations(QString::fromLatin1(c.parameters), value, rest, phoneText::LineEnds(),
                                     c.dropBlank);
        EXPECT_EQ(value, QString::fromLatin1(c.value));
        EXPECT_EQ(rest, QString::fromLatin1(c.left));
    }
}

// A value the readers take in place must be the one decoding would give:
// no coding, no UTF-8 and no control character to drop, in any letter case.
TEST(PhoneTextLines, AValueReadInPlaceIsTheOneDecodingGives)
{
    const struct {
        const char* value;
        const char* parameters;
        bool asItself;
    } cases[] = {
        {"Lunch", "SUMMARY", true},
        {"", "SUMMARY", true},
        {"a\tb\r\nc", "DESCRIPTION", true},
        {"Lunch\x01", "SUMMARY", false},
        {"Lunch\x7f", "SUMMARY", false},
        {"Caf=C3=A9", "SUMMARY;ENCODING=QUOTED-PRINTABLE", false},
        {"plain", "SUMMARY;encoding=quoted-printable", false},
        {"Caf\xc3\xa9", "SUMMARY;CHARSET=utf-8", false},
        {"Caf\xc3\xa9", "SUMMARY;X-8", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromLatin1(c.value);
        const QString parameters = QString::fromLatin1(c.parameters);
        EXPECT_EQ(phoneText::decodesAsItself(value, parameters), c.asItself);
        if (!c.asItself)
            continue;
        QString decoded = value;
        bool flag = false;
        phoneText::decodeValue(decoded, parameters, flag);
        EXPECT_EQ(decoded, value);
        EXPECT_FALSE(flag);
    }
}

} // namespace
