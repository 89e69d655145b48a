// Reading the phone's vCard texts into contact rows; the phone-number
// comparison.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/tests/phonetext_testutil.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/system/cp1252.h"
#include "platform/testsupport/testenv.h"

using namespace phonetexttest;
using vb::Variant;

namespace {

// Feeds small vCard texts to vCard::vCardParsEntryFromMobile and compares the fields of the
// contact row it fills. SetUp opens a table with one new row; the reader tests that run through a
// list of cases drop that row and begin another before each read, so that no field carries over.
// Two things outlive a read and are checked beside the row: the reports kept by ErrorsCode, and
// the vCard version in the program state, which the writer's VERSION prefix follows. The last
// tests cover the writer's prefixes and the comparison of phone numbers, which need no row.
class VCardReaderTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        // The version in force lives in the program state and a read can change it; without the
        // reset, a test that reads VERSION:3.0 would leave that version to the next test. The
        // texts below are set after the reset, not before it.
        prog().reset();
        prog().LanguageTexts.set(449, QStringLiteral("Pelmora"));
        // The report for a wrong BEGIN or END line starts with this text, so the descriptions
        // expected in WrongBlockWordsEndTheReadWithTheirError depend on it.
        prog().LanguageTexts.set(753, QStringLiteral("Unexpected TAG after"));
        ErrorsCode::clearReports();
        PLMADODB::vCardInitRS(table);
        PLMADODB::vCardCreateNewRecord(table);
    }

    // The body lines inside BEGIN, VERSION 1.0 and END.
    bool read(std::initializer_list<const char*> body)
    {
        // 1.0 is the version in force after a reset, so the cases read through here meet no
        // version conflict.
        QString text = crlf({"BEGIN:VCARD", "VERSION:1.0"});
        for (const char* line : body)
            text += QString::fromUtf8(line) + QStringLiteral("\r\n");
        return vCard::vCardParsEntryFromMobile(table, text + QStringLiteral("END:VCARD\r\n"));
    }

    // Its current row is the one the reader fills and expectFields looks at, so a row must have
    // been begun before each read.
    adodb::Recordset table;
};

struct CardReadCase {
    const char* name;
    // The list does not own its strings' array: that array lives as long as the table of cases it
    // is written in. A case copied out of the test would point to nothing.
    std::initializer_list<const char*> body;
    // Only the fields named here are compared; a case says nothing about the others.
    std::vector<Expectation> fields;
};

TEST_F(VCardReaderTest, EachPropertyAndParameterFillsItsFields)
{
    const bool T = true;
    const bool F = false;
    // Components count by their place. "ADR:;;S;C;R;Z" has two empty ones, then the street S, the
    // city C, R, which no field here is checked for, and the zip code Z; the missing seventh
    // leaves Country empty. A backslash keeps the next ";" inside its component, so the ORG text
    // Acme\;Co;Sales gives the company "Acme;Co". In coded UTF-8, "=C3=BC" is the two bytes of one
    // letter, "ü".
    const CardReadCase cases[] = {
        {"name",
         {"N:Doe;John;X;Dr"},
         {{"LastName", "Doe"}, {"PIMLastName", "Doe"}, {"FirstName", "John"}, {"PIMFirstName", "John"}}},
        {"name with one component", {"N:Doe"}, {{"LastName", "Doe"}, {"FirstName", ""}}},
        {"empty name", {"N:"}, {{"LastName", ""}, {"FirstName", ""}}},
        {"quoted-printable UTF-8",
         {"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg"},
         {{"LastName", QStringLiteral("Müller")}, {"FirstName", QStringLiteral("Jörg")}, {"UTF8Flag", T}}},
        {"quoted-printable without UTF-8 stays coded",
         {"N;ENCODING=QUOTED-PRINTABLE:M=C3=BCller"},
         {{"LastName", "M=C3=BCller"}, {"UTF8Flag", F}}},
        {"escaped separator in a component",
         {"ORG:Acme\\;Co;Sales"},
         {{"Company", "Acme;Co"}, {"PIMCompany", "Acme;Co"}}},
        {"control characters of a component", {"ORG:  A\tB  "}, {{"Company", "A B"}}},
        {"backslash before no separator stays",
         {"N:Back\\slash;Gi\\", "ADR:;;S\\t;C"},
         {{"LastName", "Back\\slash"}, {"FirstName", "Gi\\"}, {"Street", "S\\t"}, {"City", "C"}}},
        {"address",
         {"ADR:PO;Ext;Main St 1;Town;Region;12345;Land"},
         {{"Street", "Main St 1"},
          {"PIMStreet", "Main St 1"},
          {"City", "Town"},
          {"PIMCity", "Town"},
          {"ZipCode", "12345"},
          {"PIMZipCode", "12345"},
          {"Country", "Land"},
          {"PIMCountry", "Land"}}},
        {"address of four components",
         {"ADR:;;S;C"},
         {{"Street", "S"}, {"City", "C"}, {"ZipCode", ""}, {"Country", ""}}},
        {"address of six components", {"ADR:;;S;C;R;Z"}, {{"ZipCode", "Z"}, {"Country", ""}}},
        {"address with other parameters",
         {"ADR;DOM;PARCEL;WORK:;;S;C;;Z;L"},
         {{"Street", "S"}, {"Country", "L"}}},
        {"first home number stays", {"TEL;HOME:1", "TEL;HOME:2"}, {{"Phone", "1"}, {"PIMPhone", "1"}}},
        {"preferred home number replaces", {"TEL;HOME:1", "TEL;HOME;PREF:2"}, {{"Phone", "2"}}},
        {"preferred work number replaces",
         {"TEL;WORK:1", "TEL;PREF;WORK:2"},
         {{"PhoneWork", "2"}, {"PIMPhoneWork", "2"}}},
        {"last fax stays", {"TEL;FAX:1", "TEL;FAX:2"}, {{"Fax", "2"}, {"PIMFax", "2"}}},
        {"work fax fills both", {"TEL;WORK;FAX:5"}, {{"PhoneWork", "5"}, {"Fax", "5"}}},
        {"mobile number",
         {"TEL;CELL:0171", "TEL;CELL:0172"},
         {{"PhoneMobile", "0171"}, {"PIMPhoneMobile", "0171"}}},
        {"number without a kind",
         {"TEL:9", "TEL;PREF:8", "TEL;TYPE=VOICE:7"},
         {{"Phone", ""}, {"PhoneWork", ""}, {"PhoneMobile", ""}, {"Fax", ""}}},
        // Later card versions list the kinds: each listed word counts.
        {"kinds by type lists",
         {"TEL;TYPE=HOME:7", "TEL;WORK:1", "TEL;type=work,pref:6", "TEL;TYPE=\"cell\":5", "TEL;TYPE=X-OTHER;TYPE=FAX:4"},
         {{"Phone", "7"}, {"PhoneWork", "6"}, {"PIMPhoneWork", "6"}, {"PhoneMobile", "5"}, {"Fax", "4"}}},
        {"empty home number leaves room", {"TEL;HOME:", "TEL;HOME:3"}, {{"Phone", "3"}}},
        // The writer escapes ";" in every value; the reader takes it back.
        {"escape undone in a number", {"TEL;HOME:1\\;2"}, {{"Phone", "1;2"}}},
        {"escape undone in an e-mail address and a web address",
         {"EMAIL:a\\;b@c.d", "URL:h.example/a\\;b", "CATEGORIES:x\\;y"},
         {{"eMail", "a;b@c.d"}, {"URL", "h.example/a;b"}, {"MobileCategoriesText", "x;y"}}},
        {"last e-mail wins",
         {"EMAIL;INTERNET:a@b.c", "EMAIL:x@y.z"},
         {{"eMail", "x@y.z"}, {"PIMeMail", "x@y.z"}}},
        {"address with a colon",
         {"URL:http://h.example:8080/x"},
         {{"URL", "http://h.example:8080/x"}, {"PIMURL", "http://h.example:8080/x"}}},
        {"categories",
         {"CATEGORIES:Friends"},
         {{"Categories", T}, {"CategoriesText", "Friends"}, {"MobileCategoriesText", "Friends"}}},
        {"empty categories",
         {"CATEGORIES:Friends", "CATEGORIES:"},
         {{"Categories", F}, {"CategoriesText", ""}, {"MobileCategoriesText", ""}}},
        {"unknown properties still set the coding flag",
         {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=A4", "note:x", "n:Low"},
         {{"LastName", ""}, {"UTF8Flag", T}}},
        {"a second BEGIN goes on filling", {"BEGIN:VCARD", "N:Two"}, {{"LastName", "Two"}}},
        // A coded value whose line ends in "=" goes on in the next physical line.
        {"soft line break in a name",
         {"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BC=", "ller;J=C3=B6rg"},
         {{"LastName", QStringLiteral("M\u00FCller")}, {"FirstName", QStringLiteral("J\u00F6rg")}}},
        {"soft line breaks in an address",
         {"ADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 1;M=C3=BC=", "nchen;;80=",
          "331;DE"},
         {{"Street", QStringLiteral("Hauptstra\u00DFe 1")},
          {"City", QStringLiteral("M\u00FCnchen")},
          {"ZipCode", "80331"},
          {"Country", "DE"}}},
        {"the line after the break is no property",
         {"N;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:A=", "ORG:B"},
         {{"LastName", "AORG:B"}, {"Company", ""}}},
        {"broken escape gives no NUL",
         {"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a=zzb"},
         {{"LastName", "ab"}}},
        {"uncoded value keeps its equals sign", {"N:a=", "ORG:B"}, {{"LastName", "a="}, {"Company", "B"}}},
    };
    for (const CardReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the row of SetUp or of the case before. Without a new row, a case that expects an
        // empty field could find the value of an earlier card.
        table.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(table);
        EXPECT_TRUE(read(c.body));
        expectFields(table, c.fields);
        // Holds for each case, even one whose lines fill no contact field: the row is marked as
        // coming from the phone once the read succeeds. A refused read leaves false and 0 here.
        expectFields(table, {{"Mobile", T}, {"EntryType", 2}});
    }
    // The reports are cleared in SetUp and not between the cases, so this one check covers them
    // all.
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A soft line break at the very end of the text stands for nothing.
TEST_F(VCardReaderTest, DecodedValuesHoldNoNul)
{
    // The text stops after the "=" line, with neither a further line to join nor an END line.
    EXPECT_TRUE(vCard::vCardParsEntryFromMobile(
        table, crlf({"BEGIN:VCARD", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:ab="})));
    expectFields(table, {{"LastName", "ab"}, {"UTF8Flag", true}});
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(VCardReaderTest, OnlyEndedLinesAreRead)
{
    // The last line without its line end is not examined.
    EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, QStringLiteral("BEGIN:VCARD\r\nN:Doe")));
    // BEGIN:VCARD is an ended line, which is enough for the text to count as a card: the read
    // succeeds although the name is never reached.
    expectFields(table, {{"LastName", ""}, {"Mobile", true}, {"EntryType", 2}});

    // Lines after END, and a text without END, are read.
    table.CancelUpdate();
    // The row must be new here, or the name checked below might come from the read before.
    PLMADODB::vCardCreateNewRecord(table);
    EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, crlf({"BEGIN:VCARD", "END:VCARD", "N:After"})));
    expectFields(table, {{"LastName", "After"}});
}

// A text without CR LF ends its lines with LF, or with CR, as other systems
// write them; in a text with CR LF a lone LF or CR belongs to its value.
TEST_F(VCardReaderTest, LinesEndWithTheBreakTheTextUses)
{
    // The break is chosen for the whole text. With CR LF present, "EMAIL:a\nb" is one line and the
    // address keeps its LF; in the LF text, "A\rB" keeps its CR. In the coded case, "M=C3=BC="
    // ends in a soft break, so it joins "ller;J" and decodes to "Müller" and "J".
    const struct {
        const char* name;
        QString text;
        std::vector<Expectation> fields;
    } cases[] = {
        {"LF",
         QStringLiteral("BEGIN:VCARD\nVERSION:1.0\nN:Lfonly;Ten\nTEL;CELL:+46 70\nEND:VCARD\n"),
         {{"LastName", "Lfonly"}, {"FirstName", "Ten"}, {"PhoneMobile", "+46 70"}}},
        {"CR",
         QStringLiteral("BEGIN:VCARD\rN:Cronly;Ten\rTEL;HOME:+4611\rEND:VCARD\r"),
         {{"LastName", "Cronly"}, {"FirstName", "Ten"}, {"Phone", "+4611"}}},
        {"LF, a CR inside a value",
         QStringLiteral("BEGIN:VCARD\nN:Lf;A\rB\nEND:VCARD\n"),
         {{"LastName", "Lf"}, {"FirstName", "A\rB"}}},
        {"CR LF, a lone LF inside a value",
         QStringLiteral("BEGIN:VCARD\r\nEMAIL:a\nb\r\nN:Mixed\r\nEND:VCARD\r\n"),
         {{"LastName", "Mixed"}, {"eMail", "a\nb"}}},
        {"a coded value over two LF lines",
         QStringLiteral(
             "BEGIN:VCARD\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BC=\nller;J\nEND:VCARD\n"),
         {{"LastName", QStringLiteral("Müller")}, {"FirstName", "J"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(table);
        EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, c.text));
        expectFields(table, c.fields);
        expectFields(table, {{"Mobile", true}, {"EntryType", 2}});
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A value whose parameters say UTF-8 in 8-bit bytes (read as Windows-1252)
// is UTF-8 where its bytes are; bytes that are not stay as they were read.
TEST_F(VCardReaderTest, EightBitUtf8IsUtf8WhereItsBytesAre)
{
    // C3 85 is the UTF-8 form of "Å". C5 alone is "Å" in Windows-1252, but the "b" after it is no
    // continuation byte, so the value is not UTF-8: it stays as read and the flag stays false.
    // Without a charset, C3 and 85 stay the two characters "Ã" and "…".
    const struct {
        const char* name;
        // The literals in the table are split before "berg" because a \x escape takes every hex
        // digit that follows, and "b" and "e" are hex digits.
        const char* bytes;
        QString last;
        bool utf8;
    } cases[] = {
        {"UTF-8",
         "N;CHARSET=UTF-8:\xC3\x85"
         "berg;Charset",
         QStringLiteral("Åberg"), true},
        {"not UTF-8",
         "N;CHARSET=UTF-8:\xC5"
         "berg;Charset",
         QStringLiteral("Åberg"), false},
        {"no charset",
         "N:\xC3\x85"
         "berg;Charset",
         QStringLiteral("Ã…berg"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(table);
        // Each byte becomes one character here, so the reader gets C3 85 as "Ã…" and has to turn
        // it back into bytes to find the UTF-8.
        const QString text = platform::fromCp1252(QByteArray("BEGIN:VCARD\r\nVERSION:1.0\r\n") + c.bytes +
                                                  "\r\nEND:VCARD\r\n");
        EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, text));
        expectFields(table, {{"LastName", c.last}, {"FirstName", "Charset"}, {"UTF8Flag", c.utf8}});
    }
}

// A text with no line of a card is refused with its reason, never taken as
// an empty contact.
TEST_F(VCardReaderTest, ATextWithoutACardIsRefused)
{
    // The three cases differ in how they fail: no text at all, which has its own description,
    // readable lines that belong to no card, and a card in two-byte characters, where a NUL after
    // each letter keeps BEGIN from being recognised.
    const struct {
        const char* name;
        QString text;
        const char* description;
    } cases[] = {
        {"empty", QString(), "The text is empty: it holds no vCard."},
        {"another format", QStringLiteral("Hello\r\nX-A:1\r\n"),
         "The text holds no vCard: none of its lines is a line of one (BEGIN:VCARD, N:, TEL:, ...)."},
        {"UTF-16",
         platform::fromCp1252(QByteArray("\xFF\xFE"
                                         "B\0E\0G\0I\0N\0:\0V\0C\0A\0R\0D\0\r\0\n\0",
                                         26)),
         "The text holds no vCard: none of its lines is a line of one (BEGIN:VCARD, N:, TEL:, ...)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, since the count of one below must hold for this read alone.
        ErrorsCode::clearReports();
        table.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(table);
        EXPECT_FALSE(vCard::vCardParsEntryFromMobile(table, c.text));
        // These are the values of a row that was not taken as a contact; a successful read sets
        // true and 2.
        expectFields(table, {{"Mobile", false}, {"EntryType", 0}});
        // An ASSERT, not an EXPECT, because front() of an empty list is undefined.
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(ErrorsCode::reports().front().error.Description, QString::fromUtf8(c.description));
    }
}

// Unlike the calendar reader, which marks the row invalid and goes on, the vCard reader stops at a
// BEGIN or END of another block and returns false.
TEST_F(VCardReaderTest, WrongBlockWordsEndTheReadWithTheirError)
{
    struct {
        const char* line;
        int32_t number;
        const char* description;
    } const cases[] = {
        {"BEGIN:VCALENDAR", -1996, "Unexpected TAG after BEGIN\r\nBEGIN:VCALENDAR"},
        {"END:VEVENT", -1995, "Unexpected TAG after END\r\nEND:VEVENT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ErrorsCode::clearReports();
        table.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(table);
        // The lines around the wrong one show where the read ends: the name before it stays in the
        // row, the company after it is not reached.
        EXPECT_FALSE(vCard::vCardParsEntryFromMobile(table, crlf({"N:Before", c.line, "ORG:After"})));
        expectFields(table, {{"LastName", "Before"}, {"Company", ""}, {"Mobile", false}, {"EntryType", 0}});
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        const auto& r = ErrorsCode::reports().front();
        EXPECT_EQ(r.error.Number, c.number);
        EXPECT_EQ(r.error.Source, QStringLiteral("ParsEntryFromMobile"));
        EXPECT_EQ(r.error.Description, QString::fromUtf8(c.description));
        EXPECT_EQ(r.modul, QStringLiteral("vCard"));
        EXPECT_EQ(r.proc, QStringLiteral("vCardParsEntryFromMobile"));
    }
}

// A conflict does not refuse the card. The read returns true and the new version becomes the one
// in force, so a second card of version 2.1 no longer conflicts.
TEST_F(VCardReaderTest, AnotherVersionIsShownOnceAndBecomesCurrent)
{
    expectBox(QStringLiteral("Version conflict in vCard! Version: 2.1"));
    EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, crlf({"BEGIN:VCARD", "VERSION:2.1", "END:VCARD"})));
    EXPECT_EQ(prog().CurrentVCardVersion, QStringLiteral("2.1"));
    // The same version again shows nothing; the writer's prefix follows it.
    EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, crlf({"VERSION:2.1"})));
    // The prefixes are set by this call, so it has to come after the read that changed the
    // version.
    vCard::vCardPreSetActEntryFields();
    EXPECT_EQ(prog().VCardLinePrefixes.VERSION, QStringLiteral("VERSION:2.1"));
}

TEST_F(VCardReaderTest, AVersionIsOneLineWithoutControlCharacters)
{
    // A version holding a line break would put a line of the card's text
    // into every card written after it.
    msgbox::setSilent(true, [](const msgbox::Request&) {});
    // The text uses CR LF, so the lone CR after 2.1 and the lone LF before the second BEGIN are
    // part of the version's value. Only "2.1" is kept of it, the part before the first control
    // character.
    const QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r") + QChar(0) + QChar(3) +
                         QStringLiteral("\nBEGIN:") + QChar(6) + QStringLiteral("X\r\nN:Doe\r\nEND:VCARD\r\n");
    vCard::vCardParsEntryFromMobile(table, text);
    EXPECT_EQ(prog().CurrentVCardVersion, QStringLiteral("2.1"));
    vCard::vCardPreSetActEntryFields();
    EXPECT_EQ(prog().VCardLinePrefixes.VERSION, QStringLiteral("VERSION:2.1"));
}

TEST_F(VCardReaderTest, VersionBoxOfASilentRunGoesToTheLogWithoutWaiting)
{
    // The handler fills this list by reference; one entry after the read means that the box was
    // asked for once and passed to the handler.
    std::vector<msgbox::Request> logged;
    msgbox::setSilent(true, [&](const msgbox::Request& r) { logged.push_back(r); });
    EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, crlf({"VERSION:3.0", "N:Doe"})));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].prompt, QStringLiteral("Version conflict in vCard! Version: 3.0"));
    EXPECT_EQ(logged[0].title, QStringLiteral("Pelmora"));
    EXPECT_EQ(prog().CurrentVCardVersion, QStringLiteral("3.0"));
    expectFields(table, {{"LastName", "Doe"}});
}

// A VERSION line of the version in force still says how the card's lines
// fold, and one folded onto the next line is a new version.
TEST_F(VCardReaderTest, TheVersionLineOfTheVersionInForceStillReads)
{
    // The third case changes the version and would otherwise bring up a box.
    msgbox::setSilent(true, [](const msgbox::Request&) {});
    struct Case {
        const char* current;
        std::initializer_list<const char*> lines;
        const char* version; // afterwards
        const char* lastName;
    };
    // Version 3.0 drops the blank that begins a folded line, so "N:Do" and " e" give "Doe";
    // version 2.1 keeps it and gives "Do e". The third VERSION line is folded itself: "1.0" and "
    // 5" make the new version "1.0 5". In the fourth, the blanks around 1.0 do not count.
    const Case cases[] = {
        {"3.0", {"VERSION:3.0", "N:Do", " e"}, "3.0", "Doe"},
        {"2.1", {"VERSION:2.1", "N:Do", " e"}, "2.1", "Do e"},
        {"1.0", {"VERSION:1.0", " 5", "N:Doe"}, "1.0 5", "Doe"},
        {"1.0", {"VERSION: 1.0 ", "N:Doe"}, "1.0", "Doe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.lines.begin());
        // Set anew for each case, so that the line meets the version it is meant to match and "1.0
        // 5" does not stay in force for the case after it.
        prog().CurrentVCardVersion = QString::fromLatin1(c.current);
        table.CancelUpdate();
        PLMADODB::vCardCreateNewRecord(table);
        EXPECT_TRUE(vCard::vCardParsEntryFromMobile(table, crlf(c.lines)));
        EXPECT_EQ(prog().CurrentVCardVersion, QString::fromLatin1(c.version));
        expectFields(table, {{"LastName", c.lastName}});
    }
}

TEST_F(VCardReaderTest, PrefixesOfTheWriter)
{
    vCard::vCardPreSetActEntryFields();
    const auto& p = prog().VCardLinePrefixes;
    // The prefixes have the form the reader takes: "TEL;HOME:" followed by a number fills Phone
    // when it is read back. VERSION shows 1.0 because nothing has been read since the reset.
    const std::pair<QString, const char*> expected[] = {
        {p.VERSION, "VERSION:1.0"}, {p.BEGIN, "BEGIN:VCARD"},
        {p.END, "END:VCARD"},       {p.URL, "URL:"},
        {p.EMAIL, "EMAIL:"},        {p.TELWork, "TEL;WORK:"},
        {p.TELHome, "TEL;HOME:"},   {p.TELFax, "TEL;FAX:"},
        {p.TELCell, "TEL;CELL:"},   {p.CATEGORIES, "CATEGORIES:"},
    };
    for (const auto& [actual, text] : expected)
        EXPECT_EQ(actual, QString::fromLatin1(text));
}

// Only the digits count when there are some: "+49 (89) 123-45/6" becomes 4989123456. Leading zeros
// are digits too, so "0891" is not "891", and "+" does not stand for "00". Between texts without
// digits, the words are compared without regard to case, yet an empty text matches "n/a".
TEST(ComparePhoneNumbers, SameDigitsAreTheSameNumber)
{
    struct {
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"+49 (89) 123-45/6", "4989123456", true},
        {"089 1234", "089-1234 ext", true},
        {"+49891", "0049891", false},
        {"0891", "891", false},
        {"", "", true},
        {"", "n/a", true},
        {"", "0", false},
        {"Fax", "fAX", true},
        // Two different texts without a digit are not one number.
        {"n/a", "unknown", false},
        {"n/a", "12", false},
    };
    for (const auto& c : cases) {
        // One operand has to be a std::string, since two character pointers cannot be added.
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(vCard::ComparePhoneNumbers(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same);
        // The same pair the other way round: the answer must not depend on the order of the
        // arguments.
        EXPECT_EQ(vCard::ComparePhoneNumbers(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.same);
    }
}

} // namespace
