// The contact snapshot MobFile.txt: the bytes written for a fixture phone
// book, reading them back, and the files that make a snapshot unusable.
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/contact_snapshot.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/adodb/recordset.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

using adodb::Recordset;
using vb::Variant;

// Holds a phone book with the columns a snapshot line is made from. The file takes 18 of them in
// the order appended here, from MobileID to URL; EntryType, the nineteenth, does not appear in it.
class MobFileSnapshot : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        // The functions under test take the folder from HomeDir, so it must agree with the path
        // that path() names.
        prog().HomeDir = QStringLiteral("c:\\pelmora");
        for (const char* name : {"MobileID", "UID", "Mobile", "PIM", "LastName", "FirstName", "Company",
                                 "Phone", "Street", "ZipCode", "City", "Categories", "PhoneWork",
                                 "PhoneMobile", "Fax", "eMail", "Country", "URL", "EntryType"}) {
            const QString field = QString::fromLatin1(name);
            // These three are Booleans and appear in the file as 1 or 0; the other columns are
            // text.
            const bool isFlag = field == u"Mobile" || field == u"PIM" || field == u"Categories";
            contacts.Fields().Append(field, isFlag ? adodb::adBoolean : adodb::adBSTR, 0,
                                     adodb::adFldUpdatable);
        }
        contacts.Open();
    }
    // Columns not named in the list stay Null, which the snapshot writes as an empty field, or as
    // 0 for a flag.
    void add(std::initializer_list<std::pair<const char*, Variant>> fields)
    {
        contacts.AddNew();
        for (const auto& [name, value] : fields)
            contacts.Fields(QString::fromLatin1(name)).setValue(value);
        contacts.Update();
    }
    static QString path() { return platform::mapPath(QStringLiteral("c:\\pelmora\\MobFile.txt")); }
    // A file that cannot be opened gives a marker text, so a missing file is not mistaken for an
    // empty one in a comparison.
    static QByteArray fileBytes()
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Puts raw bytes in place of a snapshot. The folder is made first, since a test may call this
    // before anything else was written there. A failed ASSERT leaves only this helper, not the
    // calling test.
    static void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).path());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    Recordset contacts;
};

// Covers the whole layout: byte order mark, opening quote, one line per phone contact with tabs
// between the fields and CR LF at its end, then a closing quote and CR LF. The contact "9.vcf" has
// Mobile false and is left out, so three contacts give two lines.
TEST_F(MobFileSnapshot, FixturePhoneBookWrittenByteForByteAndReadBack)
{
    add({{"MobileID", Variant(QStringLiteral("1.vcf"))},
         {"UID", Variant(QStringLiteral("OL7"))},
         {"Mobile", Variant(true)},
         {"PIM", Variant(true)},
         {"LastName", Variant(QStringLiteral("Müller"))},
         {"FirstName", Variant(QStringLiteral("Jörg"))},
         {"Company", Variant(QStringLiteral("ACME"))},
         {"Phone", Variant(QStringLiteral("+49 30 1"))},
         {"Street", Variant(QStringLiteral("Hauptstr. 1"))},
         {"ZipCode", Variant(QStringLiteral("10115"))},
         {"City", Variant(QStringLiteral("Berlin"))},
         {"Categories", Variant(true)},
         {"PhoneWork", Variant(QStringLiteral("2"))},
         {"PhoneMobile", Variant(QStringLiteral("3"))},
         {"Fax", Variant(QStringLiteral("4"))},
         {"eMail", Variant(QStringLiteral("j@x.de"))},
         {"Country", Variant(QStringLiteral("DE"))},
         {"URL", Variant(QStringLiteral("http://x.de"))}});
    add({{"MobileID", Variant(QStringLiteral("9.vcf"))},
         {"Mobile", Variant(false)},
         {"LastName", Variant(QStringLiteral("Outlook only"))}});
    // A TAB, line breaks and a backslash inside fields, a character beyond
    // Windows-1252; the rest Null.
    add({{"MobileID", Variant(QStringLiteral("2.vcf"))},
         {"Mobile", Variant(true)},
         {"LastName", Variant(QStringLiteral("Tab\there \u0141\\t"))},
         {"Street", Variant(QStringLiteral("Line 1\r\nLine 2\n3\r"))}});
    // Leaves the table on its second row; the check of AbsolutePosition below shows that writing,
    // which has to visit the rows, returns to it.
    contacts.MoveFirst();
    contacts.MoveNext();

    Allgemein::WriteMobFileforall(contacts);
    // In the second line a real tab becomes a backslash and "t", while the backslash typed by the
    // user is doubled. The two stay distinguishable when read back: "\t" is a tab, "\\t" a
    // backslash followed by "t". Line breaks turn into "\r" and "\n", so they cannot end the line
    // early.
    EXPECT_EQ(
        fileBytes(),
        QByteArray("\xEF\xBB\xBF\"1.vcf\tOL7\t1\t1\tM\xC3\xBCller\tJ\xC3\xB6rg\tACME\t+49 30 1\tHauptstr. 1\t10115\tBerlin\t1\t"
                   "2\t3\t4\tj@x.de\tDE\thttp://x.de\r\n"
                   "2.vcf\t\t1\t0\tTab\\there \xC5\x81\\\\t\t\t\t\tLine 1\\r\\nLine 2\\n3\\r\t\t\t0\t\t\t\t\t\t\r\n"
                   "\"\r\n"));
    EXPECT_EQ(contacts.AbsolutePosition(), 2);
    EXPECT_TRUE(ErrorsCode::reports().empty());

    Allgemein::ReadMobFile();
    EXPECT_EQ(prog().MobFileValid, -1);
    const auto& f = prog().MobFileFields;
    ASSERT_EQ(f.lines(), 2u);
    // field takes the column first and the line second, both from 0: field(4, 0) is the last name
    // in the first line.
    EXPECT_EQ(f.field(0, 0), QStringLiteral("1.vcf"));
    EXPECT_EQ(f.field(4, 0), QStringLiteral("Müller"));
    EXPECT_EQ(f.field(17, 0), QStringLiteral("http://x.de"));
    EXPECT_EQ(f.field(4, 1), QStringLiteral("Tab\there \u0141\\t"));
    EXPECT_EQ(f.field(8, 1), QStringLiteral("Line 1\r\nLine 2\n3\r"));
    // PIM was Null in this contact and comes back as "0", not as an empty text.
    EXPECT_EQ(f.field(3, 1), QStringLiteral("0"));
}

// The file holds the UTF-8 of the snapshot's text, whatever characters the
// fields hold: escapes, every length of UTF-8 form, a character beyond the
// 16-bit range and halves of one that stand alone.
TEST_F(MobFileSnapshot, FileHoldsTheUtf8OfTheSnapshotText)
{
    struct Case {
        const char* name;
        QString value;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Anna Berg")},
        {"empty", QString()},
        {"escapes and other control characters",
         QString::fromUtf16(u"a\\b\tc\rd\ne\u0001\u000B\u000C\u001F\u007F") + QChar(0) + u'z'},
        {"two- and three-byte forms at their bounds", QString::fromUtf16(u"\u0080\u00FC\u07FF\u0800\u20AC\uD7FF\uE000\uFFFF")},
        {"a pair of halves", QString::fromUtf16(u"x\U0001F600y\U0010FFFF")},
        {"a first half alone at the end", QString::fromUtf16(u"end") + QChar(0xD83D)},
        {"a first half before a plain character", QString::fromUtf16(u"a") + QChar(0xD83D) + u'b'},
        {"a first half before a line break", QString::fromUtf16(u"a") + QChar(0xD83D) + u'\n'},
        {"two first halves, then the second", QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00)},
        {"a second half alone", QString::fromUtf16(u"a") + QChar(0xDE00) + QChar(0xE4)},
        // Plain ASCII goes in runs of several characters: each other kind
        // of character, at each place of such a run and of the one after it.
        {"each other character at each place of a long plain run",
         [] {
             // Builds 170 runs of 17 letters, ten other characters at each of the 17 places. As
             // the runs follow one another without a gap, the other character also falls at
             // changing distances from the start of the text.
             QString text;
             for (const char16_t other : {u'\\', u'\t', u'\r', u'\n', u'\u0001', u'\u0000', u'\u0080', u'\u00FC',
                                          u'\u20AC', u'\uFFFF'})
                 for (qsizetype at = 0; at < 17; ++at) {
                     // A new copy for each place, so that a run holds exactly one character that
                     // is not a plain letter.
                     QString run = QStringLiteral("abcdefghijklmnopq");
                     run[at] = QChar(other);
                     text += run;
                 }
             return text;
         }()},
        {"the bounds of plain ASCII in a long run", QString::fromUtf16(u"\u000E\u007Fabcdef\u007F\u000Eabcdefgh\u005B\u005D")},
        {"a pair of halves in a long run", QString::fromUtf16(u"abcdefghi\U0001F600jklmnopq")},
    };
    int id = 0;
    for (const Case& c : cases) {
        const QString file = QString::number(++id) + QStringLiteral(".vcf");
        // The value is stored so that its end meets different neighbours: a tab after LastName,
        // its own beginning in the doubled FirstName, and the line end after URL. A half of a pair
        // at the end of a value must not join with what follows.
        add({{"MobileID", Variant(file)},
             {"Mobile", Variant(true)},
             {"LastName", Variant(c.value)},
             {"FirstName", Variant(c.value + c.value)},
             {"URL", Variant(c.value)}});
    }
    Allgemein::WriteMobFileforall(contacts);
    QString text;
    // setMobFileString gives the same snapshot as a string with its escapes. Qt's toUtf8 on that
    // string is the measure for the bytes in the file, also for halves that stand alone.
    Allgemein::setMobFileString(contacts, text);
    EXPECT_EQ(fileBytes(), QByteArray("\xEF\xBB\xBF\"") + text.toUtf8() + "\"\r\n");
    EXPECT_TRUE(ErrorsCode::reports().empty());

    // Each case on its own, against the text's own UTF-8, in a buffer of
    // just the room it is given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString escaped;
        Allgemein::appendSnapshotText(escaped, c.value);
        // The room is the number of characters times the stated maximum, and an empty value gets
        // none. The limit has to cover escapes, which take two bytes, and a character such as
        // U+FFFF, which takes three; a pair of halves takes four bytes for two characters.
        std::vector<char> room(size_t(c.value.size() * Allgemein::kMaxUtf8PerChar));
        const char* end = Allgemein::writeSnapshotUtf8(room.data(), c.value);
        // writeSnapshotUtf8 returns the position after its last byte and the length is taken from
        // that. It escapes and encodes in one go, so the result must equal escaping first and
        // encoding afterwards.
        EXPECT_EQ(QByteArray(room.data(), end - room.data()), escaped.toUtf8());
    }
}

// A snapshot without a usable line is an expected state: it clears MobFileValid and reports
// nothing.
TEST_F(MobFileSnapshot, FilesThatGiveNoUsableSnapshot)
{
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"missing file", [] { QFile::remove(path()); }},
        {"no phone contact",
         [&] {
             // A contact that is not on the phone leaves no line, so the file has only the mark,
             // the two quotes and the line end.
             add({{"MobileID", Variant(QStringLiteral("9.vcf"))}, {"Mobile", Variant(false)}});
             Allgemein::WriteMobFileforall(contacts);
             EXPECT_EQ(fileBytes(), QByteArray("\xEF\xBB\xBF\"\"\r\n"));
         }},
        {"emptied",
         [] {
             // Deleting does not remove the file but leaves one with just the mark and a line end.
             Allgemein::DeleteMobFile();
             EXPECT_EQ(fileBytes(), QByteArray("\xEF\xBB\xBF\r\n"));
         }},
        {"a line of 17 fields",
         [] {
             // The first line is complete with 17 tabs, the second has 16. One short line makes
             // the whole file unusable, not just that line.
             writeFile("\"1.vcf\t\t1\t0\ta\t\t\t\t\t\t\t0\t\t\t\t\t\t\r\n2."
                       "vcf\t\t1\t0\tb\t\t\t\t\t\t\t0\t\t\t\t\t\r\n\"\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Set to valid beforehand, so that the 0 expected below can only come from the read.
        prog().MobFileValid = -1;
        Allgemein::ReadMobFile();
        EXPECT_EQ(prog().MobFileValid, 0);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A line is read only with exactly its fields: one tab too few or too many
// is told wherever the tabs fall in the line (fields of every width up to
// beyond sixteen bytes, with characters whose UTF-8 bytes are not tabs).
TEST(MobFileSnapshotLine, IsWholeOnlyWithExactlyItsFields)
{
    using Snapshot = Allgemein::ContactSnapshot;
    for (int width = 0; width <= 20; ++width) {
        // U+0109 has 09, the code of a tab, as the low byte of its 16-bit form. A search that
        // looked at single bytes of the string would count tabs that are not there.
        for (const QString& unit : {QStringLiteral("x"), QStringLiteral("\u0109")}) {
            SCOPED_TRACE(testing::Message() << width << " of " << unit.toStdString());
            QStringList fields;
            for (int i = 0; i < Snapshot::kFields; ++i)
                fields << unit.repeated(width);
            const QString exact = fields.join(u'\t');
            // Drops the last tab but keeps the text around it, so the last two fields run together
            // and 16 tabs remain of 17. The line differs from the exact one by that single
            // character.
            const QString oneFew = exact.left(exact.lastIndexOf(u'\t')) + unit.repeated(width);
            const QString oneMore = exact + u'\t' + unit;
            for (const auto& [text, whole] : {std::pair{exact, true}, {oneFew, false}, {oneMore, false}}) {
                // Starts as false for each of the three texts, so an earlier success cannot carry
                // over.
                bool read = false;
                // The text is passed without an opening quote, and false reads it as an unmarked
                // file, where a backslash has no special meaning.
                Snapshot::read(text + QStringLiteral("\r\n"), false, &read);
                EXPECT_EQ(read, whole) << text.size();
            }
        }
    }
}

// The file begins with two quotes: the first opens the snapshot and is removed, the second belongs
// to the field and stays. A quote at the start of a later line stays as well.
TEST_F(MobFileSnapshot, OnlyTheOpeningQuoteIsRemoved)
{
    writeFile("\"\"1.vcf\t\t1\t0\ta\t\t\t\t\t\t\t0\t\t\t\t\t\t\r\n\"2."
              "vcf\t\t1\t0\tb\t\t\t\t\t\t\t0\t\t\t\t\t\t\r\n\"\r\n");
    Allgemein::ReadMobFile();
    EXPECT_EQ(prog().MobFileValid, -1);
    EXPECT_EQ(prog().MobFileFields.column(0),
              (std::vector<QString>{QStringLiteral("\"1.vcf"), QStringLiteral("\"2.vcf")}));
}

// A snapshot an older version wrote (Windows-1252, no mark, no escapes) is
// read as it was written: a backslash in a field is a backslash, in a file
// of plain ASCII as in one with accented letters. Only a marked file is
// UTF-8 with escapes.
TEST_F(MobFileSnapshot, AnOlderSnapshotIsReadAsItWasWritten)
{
    // lastName and city are the bytes as they lie in the file, the read... fields the text they
    // must become. The mark alone decides how they are taken: without it "\new" keeps its
    // backslash and the byte FC is "ü"; with it "\t" is a tab and "ö" takes two bytes.
    struct Case {
        const char* name;
        bool marked;
        QByteArray lastName, city; // the two fields' bytes in the file
        QString readLastName, readCity;
    };
    const Case cases[] = {
        {"older, Windows-1252", false, "M\xFCller", "Berlin", QStringLiteral("Müller"), QStringLiteral("Berlin")},
        {"older, plain ASCII with backslashes", false, "C:\\temp", "\\\\srv\\new\\r1", QStringLiteral("C:\\temp"),
         QStringLiteral("\\\\srv\\new\\r1")},
        {"older, accented letters and backslashes", false, "J\xF6rg\\t", "K\xF6ln\\n", QStringLiteral("Jörg\\t"),
         QStringLiteral("Köln\\n")},
        {"this version's, UTF-8 with escapes", true, "C:\\\\temp", "K\xC3\xB6ln\\tNord", QStringLiteral("C:\\temp"),
         QStringLiteral("Köln\tNord")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The six tabs after the last name, column 4, lead to the city in column 10; the line has
        // 17 tabs in all, as a readable one needs.
        writeFile((c.marked ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + "\"1.vcf\t\t1\t0\t" + c.lastName +
                  "\t\t\t\t\t\t" + c.city + "\t0\t\t\t\t\t\t\r\n\"\r\n");
        Allgemein::ReadMobFile();
        ASSERT_EQ(prog().MobFileValid, -1);
        EXPECT_EQ(prog().MobFileFields.column(0), std::vector<QString>{QStringLiteral("1.vcf")});
        EXPECT_EQ(prog().MobFileFields.column(4), std::vector<QString>{c.readLastName});
        EXPECT_EQ(prog().MobFileFields.column(10), std::vector<QString>{c.readCity});
    }
}

// A file this version wrote is kept as its bytes when they are valid UTF-8:
// it must read as the text those bytes make, also where they are not valid
// or begin with a byte order mark of their own.
TEST_F(MobFileSnapshot, MarkedFileReadsAsTheTextOfItsBytes)
{
    // Makes a complete line of 18 fields around the given bytes, so that a case differs only in
    // its last name and not in the number of fields.
    const auto line = [](const QByteArray& lastName) {
        return "1.vcf\t\t1\t0\t" + lastName + "\t\t\t\t\t\tCity\t0\t\t\t\t\t\t\r\n";
    };
    struct Case {
        const char* name;
        QByteArray text; // after the mark
    };
    // The case with a NUL gives its length, 9, because the byte would otherwise end the text
    // early. Its escapes count as two bytes each: a, \t, b, \\, c, NUL and d.
    const Case cases[] = {
        {"ASCII", '"' + line("Smith") + line("Jones") + "\"\r\n"},
        {"two, three and four bytes", '"' + line("K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80") + "\"\r\n"},
        {"escapes and a NUL", '"' + line(QByteArray("a\\tb\\\\c\0d", 9)) + "\"\r\n"},
        {"a stray byte", '"' + line("M\xFCller") + "\"\r\n"},
        {"cut short", '"' + line("M\xC3") + "\"\r\n"},
        {"overlong", '"' + line("\xC0\xAFx") + "\"\r\n"},
        {"a surrogate", '"' + line("\xED\xA0\x80") + "\"\r\n"},
        {"a mark of its own", "\xEF\xBB\xBF\"" + line("Smith") + "\"\r\n"},
        {"a mark inside", '"' + line("Sm\xEF\xBB\xBFith") + "\"\r\n"},
        {"only the mark", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("\xEF\xBB\xBF" + c.text);
        prog().MobFileValid = -1;
        Allgemein::ReadMobFile();
        bool whole = false;
        // The expected result is made by letting Qt decode the same bytes and reading that string
        // with escapes. Bytes that are not valid UTF-8 must therefore give the same replacement
        // characters on both ways.
        const auto expected = Allgemein::ContactSnapshot::read(QString::fromUtf8(c.text), true, &whole);
        // The file counts as valid only if a snapshot came out and its lines were whole; otherwise
        // the flag set to -1 above must have become 0.
        EXPECT_EQ(prog().MobFileValid, expected && whole ? -1 : 0);
        if (!expected)
            continue;
        ASSERT_EQ(prog().MobFileFields.lines(), expected->lines());
        for (int f = 0; f < Allgemein::ContactSnapshot::kFields; ++f)
            EXPECT_EQ(prog().MobFileFields.column(f), expected->column(f)) << f;
        // Looks up the line by its first field. In the ASCII case both lines carry "1.vcf", so
        // this also compares which of two equal entries is found.
        for (size_t i = 0; i < expected->lines(); ++i)
            EXPECT_EQ(prog().MobFileFields.firstLineOf(expected->field(0, i)), expected->firstLineOf(expected->field(0, i)));
    }
}

// A write that fails must be reported, not thrown, and must leave the snapshot written before it
// byte for byte as it was.
TEST_F(MobFileSnapshot, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    add({{"MobileID", Variant(QStringLiteral("1.vcf"))}, {"Mobile", Variant(true)}});
    Allgemein::WriteMobFileforall(contacts);
    const QByteArray old = fileBytes();
    // A folder where the temporary file would go makes the write fail.
    prog().HomeDir = QStringLiteral("c:\\pelmora\\MobFile.txt");
    // HomeDir now names the snapshot file itself, so the new file would have to lie below a path
    // that is a file and not a folder.
    Allgemein::WriteMobFileforall(contacts);
    prog().HomeDir = QStringLiteral("c:\\pelmora");
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().modul, QStringLiteral("Allgemein"));
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("WriteMobFileforall"));
    // path() does not depend on HomeDir, so this reads the first snapshot again.
    EXPECT_EQ(fileBytes(), old);
}

} // namespace
