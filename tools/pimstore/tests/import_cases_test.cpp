// What an import keeps and what it refuses: every entry is kept as given (and
// comes out again the same), or the file is refused with its line and reason
// and the store keeps its bytes. Re-imports by UID, foreign files, messages.

#include "tools/pimstore/tests/pimstore_fixture.h"

#include <QDate>

#include <sqlite3.h>

namespace {

using pimstoretest::PimStoreToolTest;
using pimstoretest::Result;

// A calendar of one event: its lines start at line 5.
QByteArray calendar(const QByteArray& eventLines, const QByteArray& before = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + before + "BEGIN:VEVENT\r\n" + eventLines
           + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A zone of its own: two hours ahead of UTC all year.
const QByteArray kZone = "BEGIN:VTIMEZONE\r\nTZID:Own/Plus2\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                         "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0200\r\nTZNAME:P2\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// The fields choose one of three paths in the loop of the test. Without `refusal` the import must
// end with status 0; with it alone, with status 3 and the other entries taken; with `wholeFile`
// too, with status 1 and the store unchanged. `kept` is not looked at on the last path.
struct Case {
    const char* name;
    const char* command;
    QByteArray file;
    // Refused: the message names this ("line 6: DTSTART: ..."); kept: the
    // dump holds each of these.
    const char* refusal;
    std::vector<const char*> kept;
    // The file is no calendar or card file the store reads: nothing of it is
    // taken. Otherwise a refusal leaves out the entry it names and the
    // import takes the others (those `kept` names).
    bool wholeFile = false;
};

// A zone whose standard time repeats by `rule` from 1601, in `parts` parts
// (the first rule on line 8 of a calendar), beside a yearly daylight time.
QByteArray zoneOf(const char* rule, int parts = 1)
{
    QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Own/Rule\r\n";
    for (int i = 0; i < parts; ++i)
        zone += QByteArray("BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:") + rule
                + "\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n";
    return zone + "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                  "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}
// The event has to name the zone: the case of 130 parts is refused at this DTSTART, where the zone
// is used, and so leaves out the entry only. A rule the reader does not take is refused at the
// rule itself, and with it the whole file.
const QByteArray kInRuleZone = "UID:a\r\nDTSTART;TZID=Own/Rule:20260601T100000\r\n";

// An event holding `depth` parts nested one in the other.
QByteArray nestedParts(int depth)
{
    QByteArray lines = "UID:a\r\nDTSTART:20260301T100000\r\n";
    for (int i = 0; i < depth; ++i)
        lines += "BEGIN:X-" + QByteArray::number(i) + "\r\n";
    // Counts down, since the part opened last has to be closed first.
    for (int i = depth - 1; i >= 0; --i)
        lines += "END:X-" + QByteArray::number(i) + "\r\n";
    // The parts stay open to the event around them: calendar() adds END:VEVENT after the last END,
    // so the nesting is balanced only in the finished file.
    return lines;
}

// Runs the table below through the tool, one process for each command. A file refused whole is
// tried on one filled store shared by those cases, which must keep its bytes; the other cases each
// get a new store, so that its dump holds nothing but what the case brought.
TEST_F(PimStoreToolTest, EachEntryIsKeptAsGivenOrRefusedWithItsLine)
{
    const std::vector<Case> cases = {
        {"a UID twice", "import-ics",
         calendar("UID:dup\r\nDTSTART:20260301T100000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:dup\r\n"
                  "DTSTART:20260302T100000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:other\r\nDTSTART:20260303T100000\r\n"),
         "line 8: the UID dup of the event of line 4 again", {"Start: 2026-03-01 10:00:00", "Start: 2026-03-03 10:00:00"}},
        {"one event of three without a start", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nSUMMARY:no start\r\n"
                  "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:c\r\nDTSTART:20260303T100000\r\n"),
         "line 8: event without DTSTART", {"Start: 2026-03-01 10:00:00", "Start: 2026-03-03 10:00:00"}},
        {"a changed occurrence of a series left out", "import-ics",
         calendar("UID:s\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=5MO\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\n"
                  "UID:s\r\nRECURRENCE-ID:20260330T100000\r\nDTSTART:20260330T110000\r\nEND:VEVENT\r\n"
                  "BEGIN:VEVENT\r\nUID:t\r\nDTSTART:20260303T100000\r\n"),
         "line 9: a changed occurrence (RECURRENCE-ID) of a series that is not imported",
         {"Start: 2026-03-03 10:00:00"}},
        {"a zone name of letters", "import-ics",
         calendar("UID:a\r\nDTSTART;TZID=FOO:20260301T080000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\n"
                  "DTSTART;TZID=foo:20260301T080000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:c\r\n"
                  "DTSTART;TZID=UTC:20260302T080000\r\n"),
         "line 6: DTSTART: the time zone \"FOO\" is neither defined in the file nor known",
         {"Start: 2026-03-02 08:00:00"}},
        {"three cards, one without a name", "import-vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:1\r\nFN:One\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nUID:2\r\n"
         "TEL:+4911\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nUID:3\r\nN:Three;;;;\r\nEND:VCARD\r\n",
         "line 6: a card without N or FN", {"FileAs: One", "LastName: Three"}},
        {"a vCard 2.1 card with a soft line break", "import-vcf",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ganz;Lang\r\nNOTE;ENCODING=QUOTED-PRINTABLE:erste Zeile=\r\nzweite Zeile\r\n"
         "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:Other\r\nEND:VCARD\r\n",
         "line 2: vCard version 2.1 is not read (3.0 and 4.0 are)", {"FileAs: Other"}},
        {"another calendar scale", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\n", "CALSCALE:CHINESE\r\n"),
         "line 4: the calendar scale CHINESE", {}, true},
        {"a changed occurrence of no series", "import-ics",
         calendar("UID:nowhere\r\nRECURRENCE-ID:20260301T100000\r\nDTSTART:20260301T110000\r\n"),
         "line 4: a changed occurrence (RECURRENCE-ID) of a series that neither the file nor the store holds", {}},
        {"a zone without TZID", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\n",
                  "BEGIN:VTIMEZONE\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0200\r\n"
                  "TZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"),
         "line 4: a time zone without TZID", {}, true},
        {"a zone repeating every second", "import-ics", calendar(kInRuleZone, zoneOf("FREQ=SECONDLY")),
         "line 8: the time zone \"Own/Rule\": RRULE: FREQ=SECONDLY: a time zone changes its offset by yearly rules", {}, true},
        {"a zone repeating every hour", "import-ics", calendar(kInRuleZone, zoneOf("FREQ=HOURLY;COUNT=9999999")),
         "line 8: the time zone \"Own/Rule\": RRULE: FREQ=HOURLY", {}, true},
        {"a zone changing twice a day", "import-ics",
         calendar(kInRuleZone, zoneOf("FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;BYHOUR=1,2")),
         "line 8: the time zone \"Own/Rule\": RRULE: BYHOUR with several values", {}, true},
        {"a zone of 130 yearly parts", "import-ics", calendar(kInRuleZone, zoneOf("FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", 130)),
         "line 795: DTSTART: the time zone \"Own/Rule\" changes too often", {}},
        {"parts nested 200000 deep", "import-ics", calendar(nestedParts(200000)),
         "line 37: BEGIN:X-30 nests components deeper than 32 levels", {}, true},
        {"parts nested 29 deep", "import-ics", calendar(nestedParts(29)), nullptr,
         {"kept: BEGIN:X-0\\nBEGIN:X-1\\n"}},
        {"year 0001", "import-ics", calendar("UID:a\r\nDTSTART:00010101T100000\r\n"),
         "line 6: DTSTART: 0001-01-01 is outside the dates the store can hold", {}},
        {"year 0099", "import-ics", calendar("UID:a\r\nDTSTART;VALUE=DATE:00990615\r\n"),
         "line 6: DTSTART: 0099-06-15 is outside the dates the store can hold", {}},
        {"floating time before day zero", "import-ics",
         calendar("UID:a\r\nDTSTART:15000601T100000\r\nDTEND:15000601T113000\r\nSUMMARY:old\r\n"), nullptr,
         {"Start: 1500-06-01 10:00:00", "End: 1500-06-01 11:30:00"}},
        {"month 13", "import-ics", calendar("UID:a\r\nDTSTART:20261345T100000\r\n"),
         "line 6: DTSTART: 2026-13-45 is not a day of the calendar", {}},
        {"30 February", "import-ics", calendar("UID:a\r\nDTSTART:20260301T100000\r\nDTEND:20260230T100000\r\n"),
         "line 7: DTEND: 2026-02-30 is not a day of the calendar", {}},
        {"25 o'clock", "import-ics", calendar("UID:a\r\nDTSTART:20260301T250000\r\n"),
         "line 6: DTSTART: 25:00:00 is not a time of day", {}},
        {"count beyond 32 bits", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\nRRULE:FREQ=DAILY;COUNT=4294967298\r\n"),
         "line 7: RRULE: COUNT=4294967298 is not a count the store can hold", {}},
        {"fifth Monday", "import-ics", calendar("UID:a\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=5MO\r\n"),
         "line 7: RRULE: the fifth weekday of a month", {}},
        {"position 99", "import-ics",
         calendar("UID:a\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=99\r\n"),
         "line 7: RRULE: position 99", {}},
        {"month 13 in a rule", "import-ics",
         calendar("UID:a\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=YEARLY;BYMONTH=13\r\n"),
         "line 7: RRULE: BYMONTH=13 is not a value of BYMONTH", {}},
        {"second rule", "import-ics",
         calendar("UID:a\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=DAILY\r\nRRULE:FREQ=WEEKLY\r\n"),
         "line 8: a second RRULE", {}},
        {"fortnight from Monday with a Sunday", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO\r\n"),
         "line 7: RRULE: weeks beginning on MO", {}},
        {"fortnight from Sunday", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;WKST=SU;COUNT=10\r\n"),
         nullptr, {"pattern: type=1 interval=2 mask=3 day=0 instance=0 month=0 start=2026-03-01 end=none count=10"}},
        {"zone of the file", "import-ics",
         calendar("UID:a\r\nDTSTART;TZID=Own/Plus2:20260301T100000\r\nDTEND;TZID=Own/Plus2:20260301T110000\r\n", kZone),
         nullptr, {"Start: 2026-03-01 08:00:00", "End: 2026-03-01 09:00:00", "kept ZONE: BEGIN:VTIMEZONE\\nTZID:Own/Plus2"}},
        {"zone of the system", "import-ics", calendar("UID:a\r\nDTSTART;TZID=Asia/Tokyo:20260301T090000\r\n"), nullptr,
         {"Start: 2026-03-01 00:00:00", "kept DTSTART: DTSTART;TZID=Asia/Tokyo:20260301T090000"}},
        {"zone no one knows", "import-ics", calendar("UID:a\r\nDTSTART;TZID=Nowhere/Atlantis:20260301T090000\r\n"),
         "line 6: DTSTART: the time zone \"Nowhere/Atlantis\" is neither defined in the file nor known", {}},
        {"99999 weeks", "import-ics", calendar("UID:a\r\nDTSTART:20260301T100000\r\nDURATION:P99999W\r\n"), nullptr,
         {"End: 3942-09-06 10:00:00", "kept DTEND: DURATION:P99999W"}},
        {"a duration past the last day", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\nDURATION:P500000W\r\n"),
         "line 7: DURATION: the event would end after 9999-12-31", {}},
        {"what the store has no property for", "import-ics",
         calendar("UID:a\r\nDTSTART:20260301T100000\r\nLOCATION:Raum 4\\, oben\r\nX-MINE;P=1:mine\r\n"
                  "EXDATE:20260308T100000\r\nRRULE:FREQ=WEEKLY\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\n"
                  "TRIGGER:PT5M\r\nEND:VALARM\r\n"),
         nullptr,
         {"kept: LOCATION:Raum 4\\\\, oben", "kept: X-MINE;P=1:mine", "deleted=2026-03-08 10:00:00",
          "kept EXDATE: (from the values)",
          "kept: BEGIN:VALARM\\nACTION:AUDIO\\nTRIGGER:PT5M\\nEND:VALARM", "ReminderSet: false"}},
        {"occurrences taken out of a series", "import-ics",
         calendar("UID:a\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                  "EXDATE;TZID=Asia/Tokyo:20260303T190000,20260304T190000\r\nEXDATE;VALUE=DATE:20260306\r\n"),
         nullptr, {"deleted=2026-03-03 10:00:00,2026-03-04 10:00:00,2026-03-06 10:00:00",
                   "kept EXDATE: EXDATE;TZID=Asia/Tokyo:20260303T190000,20260304T190000",
                   "kept EXDATE: EXDATE;VALUE=DATE:20260306"}},
        {"an EXDATE of no series", "import-ics", calendar("UID:a\r\nDTSTART:20260302T100000\r\nEXDATE:20260303T100000\r\n"),
         nullptr, {"kept: EXDATE:20260303T100000"}},
        {"an EXDATE of no day", "import-ics",
         calendar("UID:a\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=DAILY\r\nEXDATE:20260230T100000\r\n"),
         "line 8: EXDATE: 2026-02-30 is not a day of the calendar", {}},
        {"NUL in a calendar", "import-ics", calendar(QByteArray("UID:a\r\nSUMMARY:a\0b\r\n", 20)),
         "line 6: a control character (U+0000)", {}, true},
        {"lone CR in a calendar", "import-ics", calendar("UID:a\r\nSUMMARY:a\rb\r\n"),
         "line 6: a control character (U+000d)", {}, true},
        {"NUL in a card", "import-vcf", QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:a\0b\r\nEND:VCARD\r\n", 45),
         "line 3: a control character (U+0000)", {}, true},
        {"lone CR in a card", "import-vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\nNOTE:a\rb\r\nEND:VCARD\r\n",
         "line 4: a control character (U+000d)", {}, true},
        // A byte order mark is no name: the line would go out as ":VCARD", which reads nowhere.
        {"a line named by a byte order mark", "import-vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\n\xEF\xBB\xBF:VCARD\r\nEND:VCARD\r\n",
         "line 4: not a property line", {}, true},
        {"a line without a name", "import-ics", calendar("UID:a\r\n;X=1:value\r\n"), "line 6: not a property line", {}, true},
        {"second mobile number, a line break and a name's other parts", "import-vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:1\r\nN:Wu;Li;Ming;Dr.;\r\nFN:Dr. Li Ming Wu\r\n"
         "TEL;TYPE=cell:+1 1\r\nTEL;TYPE=cell:+1 2\r\nADR;TYPE=home:;;Weg 1\\nHof 2;Ort;Land;1;DE\r\n"
         "END:VCARD\r\n",
         nullptr,
         {"MobileTelephoneNumber: +1 1", "kept: TEL;TYPE=cell:+1 2", "kept N: N:Wu;Li;Ming;Dr.;",
          "HomeAddressStreet: Weg 1\\nHof 2", "kept ADR:HOME: ADR;TYPE=home:;;Weg 1\\\\nHof 2;Ort;Land;1;DE"}},
        // A card of FN alone is named by it, as desktop programs name it, and
        // goes out again as it came (without an N line it did not have).
        {"cards named by FN alone", "import-vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:fn1\r\nFN:Frank Dawson\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:fn2\r\nFN:Dawson-Smith, Mary Ann\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:fn3\r\nFN:Cher\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:fn4\r\nFN:Acme Ltd\r\nORG:Acme Ltd\r\nEND:VCARD\r\n",
         nullptr,
         {"  FirstName: Frank\n  LastName: Dawson\n  FileAs: Frank Dawson\n",
          "  FirstName: Mary Ann\n  LastName: Dawson-Smith\n  FileAs: Dawson-Smith, Mary Ann\n",
          "  LastName: Cher\n  FileAs: Cher\n", "  FileAs: Acme Ltd\n  CompanyName: Acme Ltd\n"}},
    };
    // One store for the cases refused whole. Sharing it is sound because each of them checks that
    // it left the bytes alone, so the next starts from the same contents.
    const QString store = file("a.sqlite");
    ASSERT_EQ(run({"create", store}).status, 0);
    // The store is filled first, so that a refused import has entries it could damage; an empty
    // store would show less.
    ASSERT_EQ(run({"import-ics", store, data("calendar.ics")}).status, 0);
    ASSERT_EQ(run({"import-vcf", store, data("cards.vcf")}).status, 0);
    for (const Case& c : cases) {
        // Names the case in the output of a failure, as the cases share the checks below.
        SCOPED_TRACE(c.name);
        // The same path for each case, written anew. The name ends in neither .ics nor .vcf, so it
        // is the command that decides how the file is read.
        const QString input = file("case.txt");
        write(input, c.file);
        if (c.refusal && c.wholeFile) {
            // Taken just before the import and compared with the bytes after it, so a change that
            // keeps the entries but rewrites the file fails as well.
            const QByteArray before = bytes(store);
            const Result r = run({c.command, store, input});
            EXPECT_EQ(r.status, 1);
            // The error of a whole file begins with its path. The one for a single entry has "not
            // imported: " before the path, which is how the two kinds of refusal are told apart
            // here.
            EXPECT_TRUE(r.err.startsWith(input + QStringLiteral(": ")) && r.err.contains(QLatin1String(c.refusal)))
                << r.err.toStdString();
            // Nothing is told as taken.
            EXPECT_EQ(r.out, QString());
            EXPECT_EQ(bytes(store), before);
            continue;
        }
        const QString own = file("own.sqlite");
        // The store of the case before has to go: many cases use the UID a, and an import into the
        // old store would meet that entry instead of adding its own.
        QFile::remove(own);
        ASSERT_EQ(run({"create", own}).status, 0);
        const Result r = run({c.command, own, input});
        // `wholeFile` cases have left the loop by now, so a refusal here means a partial import,
        // also when the file had one entry and nothing was taken.
        if (c.refusal) {
            // Named on the error output, the others taken: a partial import.
            EXPECT_EQ(r.status, 3);
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("not imported: ") + input + QStringLiteral(": "))
                        && r.err.contains(QLatin1String(c.refusal)))
                << r.err.toStdString();
            const auto named = r.err.count(QStringLiteral("not imported: "));
            EXPECT_TRUE(r.out.endsWith(QStringLiteral("%1 entries not imported\n").arg(named))) << r.out.toStdString();
        } else {
            // Stops the whole test, not only this case: the dump and the round trip below would
            // say little after a failed import.
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
        }
        const QString dump = contentDump(own);
        // The dump shows a line break inside a value as a backslash and n, and doubles a
        // backslash. A text in `kept` is escaped once more for C++, so the single backslash before
        // the comma in "Raum 4" takes four there.
        for (const char* text : c.kept)
            EXPECT_TRUE(dump.contains(QString::fromUtf8(text))) << text << "\n" << dump.toStdString();
        // Done after a partial import too, so that the entries taken beside a refused one are
        // checked as well as those of a file taken whole.
        expectRoundTrip(own);
    }
}

// A file read again changes the entries whose UID the store holds and adds
// the others; the program's links (EntryIDs) stay.
TEST_F(PimStoreToolTest, ReimportUpdatesByUid)
{
    // The same store is used for all the steps, since each import is judged by what the earlier
    // ones left in it.
    const QString store = file("a.sqlite");
    ASSERT_EQ(run({"create", store}).status, 0);
    // Two events; the second has no END:VEVENT here because calendar() adds it.
    const QByteArray first = "UID:same\r\nDTSTART:20260301T100000\r\nSUMMARY:Zahnarzt\r\nEND:VEVENT\r\n"
                             "BEGIN:VEVENT\r\nUID:moved\r\nDTSTART:20260302T100000\r\nSUMMARY:Friseur\r\n";
    write(file("v1.ics"), calendar(first));
    Result r = run({"import-ics", store, file("v1.ics")});
    EXPECT_EQ(r.out, QStringLiteral("2 items added, 0 updated, 0 unchanged\n"));
    // Relies on the dump giving the UID on the line right after the EntryID. The match therefore
    // belongs to the event "moved" and not to another item, and the same expression finds it again
    // after the second import.
    const QRegularExpression movedId(QStringLiteral("EntryID: (\\S+)\n  UID: moved"));
    const QString entryId = movedId.match(run({"dump", store}).out).captured(1);
    // Without this check, an expression that no longer fits the dump would give an empty text both
    // times, and the comparison of the two EntryIDs would pass.
    ASSERT_FALSE(entryId.isEmpty());

    // One event for each count: "same" is as before and counts as unchanged, "moved" has a new
    // start and counts as updated, and "new" has a UID the store does not hold and is added.
    write(file("v2.ics"),
          calendar("UID:same\r\nDTSTART:20260301T100000\r\nSUMMARY:Zahnarzt\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:moved\r\nDTSTART:20260303T120000\r\nSUMMARY:Friseur\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:new\r\nDTSTART:20260304T100000\r\nSUMMARY:Neu\r\n"));
    r = run({"import-ics", store, file("v2.ics")});
    EXPECT_EQ(r.out, QStringLiteral("1 items added, 1 updated, 1 unchanged\n"));
    const QString dump = run({"dump", store}).out;
    // Two items from the first file and one added make three; a fourth would mean that "moved" was
    // added beside its old entry instead of changing it.
    EXPECT_EQ(dump.count(QStringLiteral("item in")), 3);
    EXPECT_TRUE(dump.contains(QStringLiteral("Start: 2026-03-03 12:00:00")));
    EXPECT_FALSE(dump.contains(QStringLiteral("Start: 2026-03-02")));
    // The entry was changed in place: had it been deleted and made again, the counts of items and
    // starts could still be right, but not the EntryID.
    EXPECT_EQ(movedId.match(dump).captured(1), entryId);

    // An entry the program made goes out with its EntryID as UID and comes
    // back to itself.
    write(file("cards.vcf"), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ohne UID\r\nEND:VCARD\r\n");
    // The card has no UID, so the import has nothing to find it by until the export has written
    // one.
    ASSERT_EQ(run({"import-vcf", store, file("cards.vcf")}).status, 0);
    ASSERT_EQ(run({"export-vcf", store, file("out.vcf")}).status, 0);
    // Only the UID written by the export ties this card to its entry. If it were missing or
    // another one, the line would say 1 added, and if the export changed a value, 1 updated.
    EXPECT_EQ(run({"import-vcf", store, file("out.vcf")}).out, QStringLiteral("0 items added, 0 updated, 1 unchanged\n"));
}

// Each of the three files is tried with commands that open it for reading and with an import,
// which opens it for writing, because a foreign file must stay as it is in both modes.
TEST_F(PimStoreToolTest, ForeignFilesAreRefusedUnchanged)
{
    // Another program's database, a text file and an empty file.
    const QString db = file("notes.sqlite");
    {
        // This is a valid SQLite database with a table of its own, so opening it without an error
        // does not show that it is a store; the tool has to look at what it holds.
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &handle), SQLITE_OK);
        sqlite3_exec(handle, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) "
                     "VALUES('mine')", nullptr, nullptr, nullptr);
        // Closed before the bytes are read below, so that the test's own connection has no part in
        // what is compared.
        sqlite3_close(handle);
    }
    write(file("text.sqlite"), "just some text, not a database at all, long enough to have a header\n");
    // SQLite takes a file of no bytes as a new, empty database, so this one too would open without
    // an error and could then be filled.
    write(file("empty.sqlite"), {});
    // A calendar that can be imported, so that the refusal of import-ics comes from the store file
    // and not from its input.
    write(file("cal.ics"), calendar("UID:a\r\nDTSTART:20260301T100000\r\n"));
    for (const char* name : {"notes.sqlite", "text.sqlite", "empty.sqlite"}) {
        SCOPED_TRACE(name);
        const QString path = file(name);
        // Read once and compared after all five commands, so the file must come through each of
        // them unchanged.
        const QByteArray before = bytes(path);
        for (const QStringList& args : {QStringList{"dump", path}, QStringList{"export-ics", path, file("o.ics")},
                                        QStringList{"export-vcf", path, file("o.vcf")},
                                        QStringList{"import-ics", path, file("cal.ics")},
                                        QStringList{"fault", path, "list"}}) {
            const Result r = run(args);
            EXPECT_EQ(r.status, 1) << args.join(u' ').toStdString();
            // The whole error output is compared: no message of SQLite's own may stand beside this
            // one, and it is the same for all three kinds of file.
            EXPECT_EQ(r.err, path + QStringLiteral(" is not a PIM store\n"));
        }
        EXPECT_EQ(bytes(path), before);
        // SQLite makes a file of this name beside a database in write-ahead mode; none may be left
        // next to another program's file.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        // The refusal has to come before the export makes its target, or an empty calendar would
        // be left behind.
        EXPECT_FALSE(QFile::exists(file("o.ics")));
    }
    // A store itself keeps its bytes under a dump and an export.
    const QString store = file("a.sqlite");
    ASSERT_EQ(run({"create", store}).status, 0);
    ASSERT_EQ(run({"import-ics", store, data("calendar.ics")}).status, 0);
    // Taken after the import, which does change the file, so that only the dump and the export lie
    // between the two readings.
    const QByteArray before = bytes(store);
    EXPECT_EQ(run({"dump", store}).status, 0);
    EXPECT_EQ(run({"export-ics", store, file("o.ics")}).status, 0);
    EXPECT_EQ(bytes(store), before);
}

// The first three cases fail at the store file and the last at the import's input, yet all give
// one line that names the path at fault and its cause, with status 1.
TEST_F(PimStoreToolTest, MessagesNameTheFileAndTheCause)
{
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"dump", file("none/a.sqlite")}, QStringLiteral("cannot open %1: no such folder").arg(file("none/a.sqlite"))},
        {{"dump", file("a.sqlite")}, QStringLiteral("cannot open %1: no such file").arg(file("a.sqlite"))},
        {{"dump", home()}, QStringLiteral("cannot open %1: it is a folder").arg(home())},
        {{"import-ics", file("b.sqlite"), file("none.ics")},
         QStringLiteral("cannot open %1: no such file").arg(file("none.ics"))},
    };
    // Only the import needs a store that exists: it is opened before the calendar is read, and
    // without it the message would name b.sqlite instead of none.ics. The file a.sqlite is left
    // unmade on purpose of its case.
    ASSERT_EQ(run({"create", file("b.sqlite")}).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 1);
        // Compared whole with its line break, so further output on the error stream fails the
        // case.
        EXPECT_EQ(r.err, c.message + u'\n');
    }
}

} // namespace
