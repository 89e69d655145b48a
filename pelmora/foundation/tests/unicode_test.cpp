/*
 * Checks the conversions between text, quoted-printable, UTF-8 bytes and code points, both as
 * whole paths and step by step. One path takes a coded value with its parameters, undoes the
 * quoting, reads the bytes as UTF-8 and yields text; the other runs the opposite way, and a round
 * trip joins them. The names mislead: encodeString and EncodingOuotedPrintable decode, while
 * DecodingOuotedPrintable codes. Errors reach the caller only as entries in the global ErrorsCode
 * list, so tests clear it before each check that counts reports.
 */
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/unicode.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using unicode::ByteArray;

const QString kUtf8Qp = QStringLiteral("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE");

// "C3 A4" -> {0xC3, 0xA4}
ByteArray hexBytes(const char* text)
{
    // A part that is not valid hex becomes 0 without notice, since the success flag is not asked
    // for. Empty text gives an empty array.
    ByteArray out;
    for (const QString& part : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(static_cast<uint8_t>(part.toUInt(nullptr, 16)));
    return out;
}

class Unicode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program title forms part of the error source. One test changes it, and without this
        // reset that title would show up in tests that expect the default.
        prog().reset();
        ErrorsCode::clearReports();
    }
    void TearDown() override { ErrorsCode::clearReports(); }

    // Points into the global list, so it holds only until the next clearReports. It is null
    // without reports, hence callers assert the count before using it.
    static const ErrorsCode::Report* lastReport()
    {
        const auto& r = ErrorsCode::reports();
        return r.empty() ? nullptr : &r.back();
    }
};

TEST_F(Unicode, EncodeStringDecodesUtf8QuotedPrintable)
{
    // A marker for the table; no case decodes to this text. It stands for two expectations
    // together: value kept and flag still False.
    const QString unchanged = QStringLiteral("<unchanged>");
    struct Case {
        const char* name;
        QString value;
        QString parameters;
        QString expected; // unchanged: the value stays and the flag stays False
        int errorNumber;  // the report encodeString itself gives, 0 for none
    };
    const QString lowerParams = QStringLiteral("N;charset=utf-8;encoding=quoted-printable");
    // Decoding needs both quoted-printable and UTF-8 in the parameters. "=C3x" shows that a
    // following byte is masked, not checked: 3 * 64 plus the low six bits of 'x', 56, gives 248,
    // or U+00F8. Too few bytes give error 9; a code point above U+10FFFF gives error 5, as F4 90
    // 80 80 makes 0x110000. A soft line break may fall between the bytes of one character, so it
    // has to be removed before the bytes are put together.
    const Case cases[] = {
        {"two-byte", "=C3=A4", kUtf8Qp, QStringLiteral("\u00E4"), 0},
        {"mixed", "M=C3=BCller", kUtf8Qp, QStringLiteral("M\u00FCller"), 0},
        {"lower-case hex digits", "M=c3=bcller", kUtf8Qp, QStringLiteral("M\u00FCller"), 0},
        {"three-byte", "=E2=82=AC", kUtf8Qp, QStringLiteral("\u20AC"), 0},
        {"quoted charset", "=C3=A4", "N;CHARSET=\"UTF-8\";ENCODING=QUOTED-PRINTABLE",
         QStringLiteral("\u00E4"), 0},
        {"parameter words in lower case", "=C3=A4", lowerParams, QStringLiteral("\u00E4"), 0},
        {"no quoted-printable", "=C3=A4", "N;CHARSET=UTF-8", unchanged, 0},
        {"other character set", "=E4", "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE", unchanged, 0},
        {"empty value", "", kUtf8Qp, unchanged, 0},
        {"leading =00", "=00abc", kUtf8Qp, unchanged, 0},
        {"lone following byte", "=A4", kUtf8Qp, QStringLiteral("\u00A4"), 0},
        {"following byte not checked", "=C3x", kUtf8Qp, QStringLiteral("\u00F8"), 0},
        {"lead byte cut short", "=C3", kUtf8Qp, unchanged, 9},
        {"three-byte lead alone", "=E4", kUtf8Qp, unchanged, 9},
        {"four-byte gives surrogate pair", "=F0=9F=98=80", kUtf8Qp, QStringLiteral("\U0001F600"), 0},
        {"last plane", "=F4=8F=BF=BF", kUtf8Qp, QStringLiteral("\U0010FFFF"), 0},
        {"beyond the last plane", "=F4=90=80=80", kUtf8Qp, unchanged, 5},
        {"five-byte form", "=F8=88=80=80=80", kUtf8Qp, unchanged, 5},
        {"surrogates coded one by one", "=ED=A0=BD=ED=B8=80", kUtf8Qp, QStringLiteral("\U0001F600"), 0},
        {"soft line break CR LF", "M=C3=\r\n=BCller", kUtf8Qp, QStringLiteral("M\u00FCller"), 0},
        {"soft line break LF", "ab=\ncd", kUtf8Qp, QStringLiteral("abcd"), 0},
        {"0xFE with too few bytes", "a=FE=80=80", kUtf8Qp, unchanged, 9},
        {"0xFF with too few bytes", "=FF=80=80=80=80=80=80", kUtf8Qp, unchanged, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one list, and each expects none or exactly one report of its own.
        ErrorsCode::clearReports();
        QString value = c.value;
        bool decoded = false;
        unicode::encodeString(value, c.parameters, decoded);
        if (c.expected == unchanged) {
            EXPECT_EQ(value, c.value);
            EXPECT_FALSE(decoded);
        } else {
            EXPECT_EQ(value, c.expected);
            EXPECT_TRUE(decoded);
        }
        if (c.errorNumber == 0) {
            EXPECT_TRUE(ErrorsCode::reports().empty());
        } else {
            ASSERT_EQ(ErrorsCode::reports().size(), 1u);
            EXPECT_EQ(lastReport()->error.Number, c.errorNumber);
            EXPECT_EQ(lastReport()->modul, "unicode");
            EXPECT_EQ(lastReport()->proc, "encodeString");
        }
    }
}

TEST_F(Unicode, EncodeStringNeverClearsTheFlag)
{
    // The flag is passed in already True. Neither a value that is not due for decoding nor one
    // that fails may reset it, so one flag can gather the result of several calls, and the caller
    // must clear it beforehand.
    QString value = QStringLiteral("=C3=A4");
    bool decoded = true;
    unicode::encodeString(value, QStringLiteral("N;ENCODING=QUOTED-PRINTABLE"), decoded);
    EXPECT_TRUE(decoded);
    value = QStringLiteral("=C3");
    unicode::encodeString(value, kUtf8Qp, decoded);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(value, "=C3");
}

TEST_F(Unicode, EncodeStringReplacesLongLeadBytesWithNulAndGoesOn)
{
    for (const char* lead : {"=FE", "=FF"}) {
        SCOPED_TRACE(lead);
        ErrorsCode::clearReports();
        // A lead byte FE announces 7 bytes in all and FF 8, so these are the exact numbers of
        // following bytes. With fewer, the call would fail with error 9 and decode nothing.
        const int following = QByteArray(lead) == "=FE" ? 6 : 7;
        QString value = QStringLiteral("a") + QString::fromLatin1(lead) +
                        QStringLiteral("=80").repeated(following) + QStringLiteral("b");
        bool decoded = false;
        unicode::encodeString(value, kUtf8Qp, decoded);
        // The whole sequence shrinks to one NUL, the 0 that utf8_2_unicode returns on failure, and
        // the text around it is still decoded. Only that inner function reports; encodeString adds
        // no second entry.
        EXPECT_EQ(value, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        EXPECT_TRUE(decoded);
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        const ErrorsCode::Report& r = *lastReport();
        EXPECT_EQ(r.error.Number, -1991);
        EXPECT_EQ(r.error.Description, "Wrong Byte count! UTF-8 decoding unknown!");
        EXPECT_EQ(r.error.Source, "Pelmora:utf8_2_unicode");
        EXPECT_EQ(r.modul, "unicode");
        EXPECT_EQ(r.proc, "utf8_2_unicode");
    }
}

TEST_F(Unicode, StringToUniToUTFToQuoted)
{
    struct Case {
        const char* name;
        QString text;
        QString coded;
    };
    // Control characters, DEL, the equals sign and everything above 0x7F are coded, one "=XX" for
    // each UTF-8 byte. A surrogate pair is joined first and gives four bytes. A surrogate without
    // its partner, or a pair in the wrong order, is not an error: each half is coded as three
    // bytes of its own.
    const Case cases[] = {
        {"equals sign", "a=b", "a=3Db"},
        {"two-byte", QStringLiteral("\u00E4"), "=C3=A4"},
        {"three-byte", QStringLiteral("\u20AC"), "=E2=82=AC"},
        {"line break", "\r\n", "=0D=0A"},
        {"tilde and blank stand as themselves", QStringLiteral("~ "), QStringLiteral("~ ")},
        // DEL is a control character a phone text does not take as it stands.
        {"DEL is coded", QStringLiteral("a\u007F"), QStringLiteral("a=7F")},
        {"control and NUL", QString(QChar(0)) + QChar(0x1F), "=00=1F"},
        {"empty", "", ""},
        {"surrogate pair as one four-byte sequence", QStringLiteral("x\U0001F600y"), "x=F0=9F=98=80y"},
        {"lone high surrogate", QString(QChar(0xD83D)) + u'a', "=ED=A0=BDa"},
        {"low before high", QString(QChar(0xDE00)) + QChar(0xD83D), "=ED=B8=80=ED=A0=BD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unicode::StringToUniToUTFToQuoted(c.text), c.coded);
        // Appending keeps what the line already holds.
        QString line = QStringLiteral("N:");
        unicode::appendQuoted(line, c.text);
        EXPECT_EQ(line, QStringLiteral("N:") + c.coded);
        // needsQuoting must agree with the coder: it is True exactly when coding would change the
        // text.
        EXPECT_EQ(unicode::needsQuoting(c.text), c.coded != c.text);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(Unicode, LongTextStaysOneLine)
{
    const QString coded = unicode::StringToUniToUTFToQuoted(QString(200, QChar(0x00E4)));
    // Each character becomes C3 A4, six characters when coded, so 200 of them give 1200. No soft
    // line breaks are put in, however long the line grows.
    EXPECT_EQ(coded.size(), 1200);
    EXPECT_FALSE(coded.contains(u'\r'));
    EXPECT_FALSE(coded.contains(u'\n'));
}

TEST_F(Unicode, RoundTrip)
{
    // Holds characters of one to four UTF-8 bytes and an equals sign. The line break is coded as
    // =0D=0A and is therefore not taken for a soft one on the way back.
    const QString text = QStringLiteral("Stra\u00DFe 5; \u20AC=\U0001F600\r\n\u4E2D\u6587 ~");
    QString value = unicode::StringToUniToUTFToQuoted(text);
    bool decoded = false;
    unicode::encodeString(value, kUtf8Qp, decoded);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(value, text);
}

TEST_F(Unicode, EncodingOuotedPrintable)
{
    struct Case {
        const char* name;
        QString text;
        const char* bytes;
    };
    // After "=" the next two characters are used up, hex digits or not. Digits count up to the
    // first invalid one: "=4xz" gives 04 and then z, "=zzq" gives 00 and then q. Uncoded
    // characters go through the ANSI code page, where the euro sign is 80 and a character without
    // a form becomes "?", 3F. The result is never empty: when nothing remains, as after a lone
    // soft line break, one zero byte stands in.
    const Case cases[] = {
        {"plain and coded", "ab=3Dc", "61 62 3D 63"},
        {"empty", "", "00"},
        {"equals sign at the end", "a=", "61 00"},
        {"one digit", "=4", "04"},
        {"leading digit only", "=4xz", "04 7A"},
        {"no digit", "=zzq", "00 71"},
        {"lower case", "=c3=a4", "C3 A4"},
        {"ANSI code page", QStringLiteral("\u20AC\u00E4"), "80 E4"},
        {"no ANSI form", QStringLiteral("\u0100"), "3F"},
        {"soft line break CR LF", "a=\r\nb", "61 62"},
        {"soft line break LF", "a=\nb", "61 62"},
        {"only a soft line break", "=\r\n", "00"},
        {"equals sign before a lone CR", "=\rb", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unicode::EncodingOuotedPrintable(c.text), hexBytes(c.bytes));
    }
}

TEST_F(Unicode, DecodingOuotedPrintable)
{
    // Bytes below 0x20 or above 0x7F and the equals sign are coded, always with two digits, as in
    // "=0A". DEL stays as it is, unlike in StringToUniToUTFToQuoted. No bytes give an empty text.
    EXPECT_EQ(unicode::DecodingOuotedPrintable(hexBytes("20 41 3D 7F 80 FF 0A 1F")),
              QStringLiteral(" A=3D\u007F=80=FF=0A=1F"));
    EXPECT_EQ(unicode::DecodingOuotedPrintable({}), QString());
}

TEST_F(Unicode, CheckUTF8ByteCount)
{
    struct Case {
        uint8_t byte;
        int16_t count;
    };
    // The count is the number of one bits at the top of the byte: C3 is 1100 0011 and gives 2.
    // Plain ASCII gives 0 although it takes one byte, and utf8_2_unicode refuses a length of 0, so
    // a caller has to turn 0 into 1 first. A following byte gives 1.
    for (const Case c : {Case{0x00, 0}, {0x41, 0}, {0x7F, 0}, {0x80, 1}, {0xA4, 1}, {0xBF, 1}, {0xC3, 2},
                         {0xE2, 3}, {0xF0, 4}, {0xF8, 5}, {0xFC, 6}, {0xFE, 7}, {0xFF, 8}}) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(unicode::CheckUTF8ByteCount(c.byte), c.count);
    }
}

TEST_F(Unicode, Utf8ToUnicode)
{
    struct Case {
        int16_t length;
        const char* bytes;
        int32_t codePoint;
    };
    // The lead byte gives its low bits and each following byte six more: E2 82 AC is 0x2000 + 0x80
    // + 0x2C, or 0x20AC. Length 1 returns the byte itself, even above 0x7F. Forms of five and six
    // bytes are accepted here, up to 0x7FFFFFFF; encodeString is what refuses values beyond
    // U+10FFFF.
    const Case cases[] = {
        {1, "41", 0x41},
        {1, "A4", 0xA4},
        {2, "C3 A4", 0xE4},
        {3, "E2 82 AC", 0x20AC},
        {4, "F0 9F 98 80", 0x1F600},
        {5, "F8 88 80 80 80", 0x200000},
        {6, "FD BF BF BF BF BF", 0x7FFFFFFF},
        {6, "FC 84 80 80 80 80", 0x4000000},
        {2, "C3 24", 0xE4}, // only the low 6 bits of a following byte count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(unicode::utf8_2_unicode(c.length, hexBytes(c.bytes)), c.codePoint);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(Unicode, Utf8ToUnicodeFailures)
{
    prog().AppTitle = QStringLiteral("Title");
    struct Case {
        int16_t length;
        const char* bytes;
        int errorNumber;
    };
    // Lengths outside 1 to 6 give the program's own error -1991, and an array shorter than the
    // stated length gives error 9. Both return 0, which is also the code of NUL, so only the
    // report tells a failure apart.
    for (const Case c : {Case{0, "41", -1991}, {7, "FE 80 80 80 80 80 80", -1991},
                         {8, "FF 80 80 80 80 80 80 80", -1991}, {3, "E2 82", 9}}) {
        SCOPED_TRACE(c.length);
        ErrorsCode::clearReports();
        EXPECT_EQ(unicode::utf8_2_unicode(c.length, hexBytes(c.bytes)), 0);
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(lastReport()->error.Number, c.errorNumber);
        EXPECT_EQ(lastReport()->proc, "utf8_2_unicode");
        if (c.errorNumber == -1991) {
            EXPECT_EQ(lastReport()->error.Source, "Title:utf8_2_unicode");
        }
    }
}

TEST_F(Unicode, UnicodeToUtf8)
{
    struct Case {
        int32_t codePoint;
        const char* bytes;
    };
    // The values sit on both sides of the points where a further byte is needed: 0x7F fits in one,
    // 0x80 needs two, as C2 80. In the same way 0x7FF and 0x800, 0xFFFF and 0x10000, 0x1FFFFF and
    // 0x200000 part the longer forms.
    for (const Case c : {Case{0, "00"}, {0x7F, "7F"}, {0x80, "C2 80"}, {0x7FF, "DF BF"}, {0x800, "E0 A0 80"},
                         {0xFFFF, "EF BF BF"}, {0x10000, "F0 90 80 80"}, {0x1FFFFF, "F7 BF BF BF"},
                         {0x200000, "F8 88 80 80 80"}, {0x4000000, "FC 84 80 80 80 80"},
                         {0x7FFFFFFF, "FD BF BF BF BF BF"}}) {
        SCOPED_TRACE(c.codePoint);
        const ByteArray bytes = unicode::unicode_2_utf8(c.codePoint);
        EXPECT_EQ(bytes, hexBytes(c.bytes));
        // The size of the array is the length to pass back, which for 0 is 1 and so avoids the
        // refused length.
        EXPECT_EQ(unicode::utf8_2_unicode(static_cast<int16_t>(bytes.size()), bytes), c.codePoint);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());

    // A negative code point has no form: the result is empty, with one overflow report. This comes
    // after the check for no reports, since it adds one.
    EXPECT_TRUE(unicode::unicode_2_utf8(-1).empty());
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(lastReport()->error.Number, 6);
    EXPECT_EQ(lastReport()->proc, "unicode_2_utf8");
}

} // namespace
