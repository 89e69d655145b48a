// The pimstore tool as a user runs it: imports, round trips through export,
// bad files that leave the store as it was, folders and the fault plan.

#include "tools/pimstore/tests/pimstore_fixture.h"

#include "platform/outlook/outlook.h"

#include <QDir>

#include <sqlite3.h>

#include <functional>

namespace {

using pimstoretest::PimStoreToolTest;
using pimstoretest::Result;

// The child process does the imports and exports, while contentDump and uids open the same files
// through the library in this process. Content and UIDs are compared separately, because a copy
// can hold the same content under new UIDs.
TEST_F(PimStoreToolTest, CalendarRoundTrip)
{
    const QString a = file("a.sqlite"), b = file("b.sqlite"), exported = file("out.ics");
    EXPECT_EQ(run({"create", a}).status, 0);
    const Result imported = run({"import-ics", a, data("calendar.ics")});
    // An ASSERT rather than an EXPECT: every later check needs the imported items, and the tool's
    // own error text is printed as the reason.
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("7 items added, 0 updated, 0 unchanged\n"));
    ASSERT_EQ(run({"export-ics", a, exported}).status, 0);
    EXPECT_EQ(run({"create", b}).status, 0);
    ASSERT_EQ(run({"import-ics", b, exported}).status, 0);
    const QString dump = contentDump(a);
    EXPECT_EQ(contentDump(b), dump);

    // What the fixture holds, as the store keeps it.
    for (const char* expected : {"Subject: Zahnarzt Dr. Müller – Kontrolle", "Categories: Gesundheit, Privat",
                                 "ReminderMinutesBeforeStart: 15", "Subject: Ostermontag 🐣", "AllDayEvent: true",
                                 "Start: 2026-04-01 00:00:00", "End: 2026-04-02 00:00:00",
                                 "über die Zeilengrenze von fünfundsiebzig",
                                 "pattern: type=1 interval=1 mask=42 day=0 instance=0 month=0 start=2026-01-05 end=none "
                                 "count=0 time=18:00:00 minutes=90",
                                 "pattern: type=2 interval=1 mask=0 day=31 instance=0 month=0 start=2026-01-31 end=none "
                                 "count=6 time=09:00:00 minutes=15",
                                 "pattern: type=3 interval=1 mask=4 day=0 instance=2 month=0 start=2026-01-13 "
                                 "end=2026-12-31 count=0",
                                 "pattern: type=5 interval=1 mask=0 day=4 instance=0 month=7 start=1990-07-04",
                                 "Subject: Call 東京"}) {
        // The search covers the whole dump, so a match proves that the text is there but not which
        // item it belongs to. The dump decides between item order and nothing else here.
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;
    }
    // A changed occurrence is kept with its series, for the export.
    EXPECT_TRUE(dump.contains(QStringLiteral("kept OVERRIDE: BEGIN:VEVENT\\nUID:weekly-1@example.org\\n"
                                             "RECURRENCE-ID:20260107T180000")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Training (verschoben)")));
    EXPECT_EQ(uids(b), uids(a));
    // Two empty lists would pass the comparison above, so the count is pinned too. It has to agree
    // with the "7 items added" of the import, as uids keeps one list element for each UID line and
    // drops no duplicates.
    EXPECT_EQ(uids(a).size(), 7);
    // The dump of the tool has every item and its id.
    const Result shown = run({"dump", a});
    EXPECT_EQ(shown.status, 0);
    // This goes through the tool's dump command instead of the library, so it checks the output a
    // user sees. One id line for each of the 7 imported items is expected.
    EXPECT_EQ(shown.out.count(QStringLiteral("EntryID: E")), 7);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("UID: single-1@example.org")));
}

TEST_F(PimStoreToolTest, ContactsRoundTrip)
{
    const QString a = file("a.sqlite"), b = file("b.sqlite"), exported = file("out.vcf");
    run({"create", a});
    const Result imported = run({"import-vcf", a, data("cards.vcf")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // The whole output is compared, so a card added to or removed from cards.vcf changes this
    // number.
    EXPECT_EQ(imported.out, QStringLiteral("4 items added, 0 updated, 0 unchanged\n"));
    ASSERT_EQ(run({"export-vcf", a, exported}).status, 0);
    run({"create", b});
    ASSERT_EQ(run({"import-vcf", b, exported}).status, 0);
    const QString dump = contentDump(a);
    // The export of a is the only source b has. A property that the export drops or the import
    // misreads therefore shows up as a difference between the two dumps.
    EXPECT_EQ(contentDump(b), dump);
    EXPECT_EQ(uids(b), uids(a));
    // What the store has no property for is kept as read.
    for (const char* expected : {"kept: NOTE:a note the store has no property for\\\\, long enough to be folded across two "
                                 "physical lines of the file",
                                 "kept ORG: ORG:Bäckerei Müller;Verkauf", "kept VERSION: VERSION:3.0"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;
    for (const char* expected :
         {"LastName: Müller", "FirstName: Anna", "FileAs: Müller, Anna", "CompanyName: Bäckerei Müller",
          "HomeTelephoneNumber: +49 30 1234567", "BusinessTelephoneNumber: +49 30 7654321",
          "MobileTelephoneNumber: +49 170 1112223", "BusinessFaxNumber: +49 30 7654322", "Email1Address: anna@example.org",
          "HomeAddressStreet: Hauptstraße 1", "BusinessAddressStreet: Marktplatz 3, Hinterhaus",
          "BusinessAddressPostalCode: 14467", "BusinessHomePage: https://baeckerei.example.org",
          "Categories: Familie, Kunden", "FirstName: Seán \"Jr\"", "FileAs: O'Neil, Seán", "HomeFaxNumber: +353 1 555",
          "WebPage: https://sean.example.ie", "Class: 69", "FileAs: Lauftreff", "LastName: 李"}) {
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;
    }
}

// Contacts the program made without a filing name, as the sync makes them
// from a phone's cards, still export a formatted name: a card with an empty
// FN names no one in other programs.
TEST_F(PimStoreToolTest, ExportedCardsAlwaysCarryAFormattedName)
{
    // The first three fields are what gets stored, and fn is the whole line the export must then
    // write, without its line end. The rows cover both names (given as first, then last), a last
    // name alone, and a company alone.
    struct Case {
        const char* last;
        const char* first;
        const char* company;
        const char* fn;
    } const cases[] = {
        {"Łukasiewicz", "Jan", "", "FN:Jan Łukasiewicz"},
        {"Øster", "", "", "FN:Øster"},
        {"", "", "Ørsted Bygg", "FN:Ørsted Bygg"},
    };
    const QString store = file("fn.sqlite"), out = file("out.vcf");
    {
        // No create command ran for this path, so the store comes into being here. The enclosing
        // block closes it again before the tool opens the file.
        outlook::PimStore pim(store, true);
        auto items = pim.application()
                         ->GetNamespace(QStringLiteral("MAPI"))
                         ->GetDefaultFolder(outlook::olFolderContacts)
                         ->Items();
        // FileAs is left unset on purpose of the check: the formatted name has to be built from
        // the three values set here. Each item needs its own Save before the export can find it in
        // the file.
        for (const Case& c : cases) {
            auto item = items->Add();
            item->set(outlook::Prop::LastName, QString::fromUtf8(c.last));
            item->set(outlook::Prop::FirstName, QString::fromUtf8(c.first));
            item->set(outlook::Prop::CompanyName, QString::fromUtf8(c.company));
            item->Save();
        }
    }
    ASSERT_EQ(run({"export-vcf", store, out}).status, 0);
    QFile e(out);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(e.readAll());
    // An FN line with nothing between the colon and the line end is the failure this looks for, in
    // any card of the file.
    EXPECT_FALSE(exported.contains(QStringLiteral("FN:\r\n"))) << exported.toStdString();
    // The line end is part of the searched text, so "FN:Øster" matches only if the name stops
    // there. Without it a longer name with the same beginning would pass.
    for (const Case& c : cases)
        EXPECT_TRUE(exported.contains(QString::fromUtf8(c.fn) + QStringLiteral("\r\n"))) << c.fn << "\n"
                                                                                          << exported.toStdString();
}

// My own files as another program wrote them (zones, changed occurrences,
// second alarms, long texts, photos, a to-do the calendar folder has no
// place for): out and in again, the same entries with the same UIDs.
TEST_F(PimStoreToolTest, OwnFilesComeOutAsTheyWentIn)
{
    const QString a = file("a.sqlite");
    ASSERT_EQ(run({"create", a}).status, 0);
    const Result ics = run({"import-ics", a, data("own.ics")});
    ASSERT_EQ(ics.status, 0) << ics.err.toStdString();
    EXPECT_EQ(ics.out, QStringLiteral("6 items added, 0 updated, 0 unchanged\n"
                                      "not kept: line 4: X-WR-CALNAME (a property of the calendar file, not of an entry)\n"
                                      "not kept: line 113: VTODO (the calendar folder keeps events)\n"));
    const Result vcf = run({"import-vcf", a, data("own.vcf")});
    ASSERT_EQ(vcf.status, 0) << vcf.err.toStdString();
    const QString dump = contentDump(a);
    for (const char* expected :
         {"Start: 2026-03-02 06:30:00", "pattern: type=0 interval=2 mask=62", "pattern: type=3 interval=1 mask=32 day=0 "
          "instance=5", "pattern: type=6 interval=1 mask=16 day=0 instance=4 month=11", "ReminderMinutesBeforeStart: 30",
          "Start: 2026-04-10 00:00:00", "MobileTelephoneNumber: +420 601 111 222", "kept: TEL;TYPE=cell:+420 602 333 444",
          "kept: PHOTO:data:image/png;base64,", "Class: 69", "FileAs: Chor Nguyễn"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;
    // This has to come last or be followed by nothing that relies on it: an ASSERT that fails
    // inside the helper returns from the helper only, and the test would carry on.
    expectRoundTrip(a);
}

// What the program changes goes out in the place of the line it came from;
// the rest of the entry as read.
TEST_F(PimStoreToolTest, ChangedValuesGoOutInTheirPlace)
{
    const QString a = file("a.sqlite");
    {
        outlook::PimStore store(a, true);
        QString error;
        // The in-process import returns the number of entries taken, the same 6 that the tool
        // reports for this file in the test before.
        ASSERT_EQ(store.importIcs(data("own.ics"), &error), 6) << error.toStdString();
        // The item's id is cut out of the dump: section keeps everything before the UID line of
        // lastfriday@own, and right(41) takes the last 41 characters of that, which end the line
        // just above. It relies on the id standing directly before the UID line and being 41
        // characters long, so a change to the dump's layout or to the id's length breaks this
        // lookup. The second PimStore reads the file while the first is still open.
        auto item = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetItemFromID(
            outlook::PimStore(a).dump().section(QStringLiteral("\n  UID: lastfriday@own"), 0, 0).right(41));
        // Stops here if the cut text was not a valid id, before the pointer is used.
        ASSERT_TRUE(item);
        item->set(outlook::Prop::Subject, QStringLiteral("Stammtisch, neu"));
        item->set(outlook::Prop::ReminderMinutesBeforeStart, 45);
        item->Save();
    }
    ASSERT_EQ(run({"export-ics", a, file("out.ics")}).status, 0);
    QFile f(file("out.ics"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The three lines are matched as one piece, which fixes the position: the new subject stands
    // between the RRULE and the ORGANIZER. The comma in "Stammtisch, neu" goes out as "\," because
    // iCalendar escapes commas in text values.
    EXPECT_TRUE(text.contains(QStringLiteral("RRULE:FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1\r\nSUMMARY:Stammtisch\\, neu\r\n"
                                             "ORGANIZER;CN=Jürgen:mailto:juergen@example.org\r\n")));
    // The 45 minutes become -PT45M in the first alarm. The match runs on into the next VALARM, so
    // it also shows that the e-mail alarm still follows it.
    EXPECT_TRUE(text.contains(QStringLiteral("DESCRIPTION:Gleich geht's los\r\nTRIGGER:-PT45M\r\nEND:VALARM\r\n"
                                             "BEGIN:VALARM\r\nACTION:EMAIL")));
}

// What can't go out as the store holds it is refused before anything is
// written: the file there stays as it was.
TEST_F(PimStoreToolTest, AnExportIsRefusedRatherThanWrittenWrong)
{
    const QString a = file("a.sqlite"), out = file("out.ics");
    struct Case {
        const char* name;
        std::function<void(outlook::AppointmentItem&)> change;
        const char* message;
    };
    // Dates are counted in days, so Start - 1 is one day earlier: an entry starting on 2026-03-01
    // at 10:00 gets an end of 2026-02-28 at 10:00. Further cases need only a change to the entry
    // and a part of the message.
    const Case cases[] = {
        {"an end before the start", [](outlook::AppointmentItem& i) { i.setEnd(i.Start() - 1); },
         "it ends before it starts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new store, so no entry of an earlier case can be the one that
        // is refused.
        QFile::remove(a);
        {
            outlook::PimStore store(a, true);
            // Add returns the general item type; the cast gives access to the typed setters that
            // this test and the case's change function use.
            auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(
                store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderCalendar)->Items()->Add());
            item->setSubject(QStringLiteral("Zeile eins\r\nZeile zwei"));
            item->setStart(oledate::DateSerial(2026, 3, 1) + oledate::TimeSerial(10, 0, 0));
            item->setEnd(oledate::DateSerial(2026, 3, 1) + oledate::TimeSerial(11, 0, 0));
            item->Save();
            // A line break goes out as one.
            ASSERT_EQ(run({"export-ics", a, out}).status, 0);
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().contains("SUMMARY:Zeile eins\\nZeile zwei\r\n"));
            // The change comes after an export that succeeded with the same entry, so the later
            // refusal can only be due to this change. The saved item is still held by the open
            // store, which closes at the end of the block.
            c.change(*item);
            item->Save();
        }
        // Known content in place of the earlier export. An export that opened the file for writing
        // before checking the entries would already have emptied it, and the last comparison would
        // fail.
        write(out, "old");
        const Result r = run({"export-ics", a, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("cannot write %1: the appointment").arg(out))
                    && r.err.contains(QLatin1String(c.message)))
            << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
}

// The texts an entry takes keep tabs and line breaks (a carriage return
// alone is one) and lose every other control character, as a sync writes
// them; an entry a store holds from
// before, with such characters in its texts, still goes out (without them),
// its file reads in again, and the dump shows each character as an escape.
TEST_F(PimStoreToolTest, TextsKeepNoControlCharactersAndEveryEntryExports)
{
    const QString a = file("a.sqlite");
    {
        outlook::PimStore store(a, true);
        auto ns = store.application()->GetNamespace(QStringLiteral("MAPI"));
        auto event = ns->GetDefaultFolder(outlook::olFolderCalendar)->Items()->Add();
        // The literal is split after \x01 because a hex escape takes all hex digits that follow,
        // and "b" is one. Traced through: \x01, \x1b and \x7f are dropped, while the tab, the CR
        // LF and the lone CR stay, which gives the "ab\tc\r\nd\re[31m" checked below.
        event->set(outlook::Prop::Subject, QStringLiteral("a\x01" "b\tc\r\nd\re\x1b[31m\x7f"));
        event->set(outlook::Prop::Start, oledate::DateSerial(2026, 3, 1) + oledate::TimeSerial(10, 0, 0));
        event->set(outlook::Prop::End, oledate::DateSerial(2026, 3, 1) + oledate::TimeSerial(11, 0, 0));
        event->Save();
        auto card = ns->GetDefaultFolder(outlook::olFolderContacts)->Items()->Add();
        card->set(outlook::Prop::LastName, QStringLiteral("Nul"));
        // The length 5 is given explicitly since the text has a NUL in the middle; without it the
        // conversion would end after "Ze".
        card->set(outlook::Prop::FirstName, QString::fromUtf16(u"Ze\0ro", 5));
        card->Save();
        // A placeholder with a harmless name. Its last name is replaced through SQL further down,
        // as set would remove the control characters.
        auto older = ns->GetDefaultFolder(outlook::olFolderContacts)->Items()->Add();
        older->set(outlook::Prop::LastName, QStringLiteral("Older"));
        older->Save();
    }
    EXPECT_TRUE(contentDump(a).contains(QStringLiteral("Subject: ab\\tc\\r\\nd\\re[31m\n"))) << contentDump(a).toStdString();
    EXPECT_TRUE(contentDump(a).contains(QStringLiteral("FirstName: Zero\n")));
    // What a store from before the rule holds in its file.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(a.toUtf8().constData(), &db), SQLITE_OK);
        // The control characters are made by SQL's char function because sqlite3_exec takes a
        // NUL-terminated string, which a literal NUL would cut short. The stored value is "Ctl",
        // the codes 1, 2 and 27, "[31m", code 0 and "x".
        const QByteArray sql = QByteArray("UPDATE items SET last_name = 'Ctl' || char(1, 2, 27) || '[31m' || char(0) || 'x' "
                                          "WHERE last_name = 'Older'");
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // An UPDATE that matches no row also returns SQLITE_OK, so the count is what proves that
        // the placeholder was found and changed.
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    const Result dump = run({"dump", a});
    ASSERT_EQ(dump.status, 0);
    EXPECT_TRUE(dump.out.contains(QStringLiteral("LastName: Ctl\\x01\\x02\\x1B[31m\\x00x\n"))) << dump.out.toStdString();
    // Newlines between the dump's lines are the only control characters allowed. A tab or carriage
    // return inside a value has to appear as an escape too.
    for (const QChar c : dump.out)
        EXPECT_TRUE(c == u'\n' || c.category() != QChar::Other_Control) << "U+" << std::hex << int(c.unicode());

    const QString copy = file("copy.sqlite");
    ASSERT_EQ(run({"create", copy}).status, 0);
    // The kind forms the command names and the file name, such as export-ics, out.ics and
    // import-ics. Both kinds are read into the same copy, which therefore ends up with the
    // appointment and the contacts.
    for (const char* kind : {"ics", "vcf"}) {
        SCOPED_TRACE(kind);
        const QString out = file("out.") + QLatin1String(kind);
        const Result exported = run({QStringLiteral("export-") + QLatin1String(kind), a, out});
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        const Result imported = run({QStringLiteral("import-") + QLatin1String(kind), copy, out});
        EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    }
    const QString copied = contentDump(copy);
    // The copy is not compared with the original's dump because the two differ by design of the
    // formats: the subject's CR LF and lone CR both come back as \n, and the SQL-made name returns
    // without its four control characters, as "Ctl[31mx".
    for (const char* text : {"Subject: ab\\tc\\nd\\ne[31m\n", "LastName: Ctl[31mx\n", "FirstName: Zero\n"})
        EXPECT_TRUE(copied.contains(QString::fromUtf8(text))) << text << "\n" << copied.toStdString();
}

// iCalendar skips months without a 31st (RFC 5545); the store's rule holds:
// such a month has its occurrence on its last day, and COUNT counts those.
TEST_F(PimStoreToolTest, MonthEndSeriesFollowTheStoreRule)
{
    outlook::PimStore store(file("a.sqlite"), true);
    QString error;
    ASSERT_EQ(store.importIcs(data("calendar.ics"), &error), 7) << error.toStdString();
    auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderCalendar)->Items();
    // With recurrences included, the search yields the single occurrences of a series instead of
    // the series once. Sorting by start puts them in the order that the expected list needs.
    items->setIncludeRecurrences(true);
    items->Sort(QStringLiteral("[Start]"));
    QStringList rent;
    // The upper bound matters: the calendar also has series without an end, and the loop stops
    // only when FindNext gives no further item. The filter looks at the start alone, so the
    // subject is checked inside the loop.
    for (auto item = items->Find(QStringLiteral("[Start]>=\"01.01.2026 00:00\" and [Start] <=\"31.12.2026 23:59\""));
         item; item = items->FindNext())
        if (item->get(outlook::Prop::Subject).toString().startsWith(QStringLiteral("Miete")))
            rent << oledate::toQDateTime(item->get(outlook::Prop::Start).toDouble()).toString(QStringLiteral("MM-dd"));
    // The series starts on January 31 with a count of 6, so it ends on June 30. If short months
    // were skipped, the six would be January, March, May, July, August and October.
    EXPECT_EQ(rent, (QStringList{"01-31", "02-28", "03-31", "04-30", "05-31", "06-30"}));
}

TEST_F(PimStoreToolTest, BadFilesNameTheLineAndLoseNothing)
{
    const QString a = file("a.sqlite");
    run({"create", a});
    ASSERT_EQ(run({"import-vcf", a, data("cards.vcf")}).status, 0);
    ASSERT_EQ(run({"import-ics", a, data("calendar.ics")}).status, 0);
    struct Case {
        const char* command;
        const char* file;
        const char* message;
        // 1: the file is refused whole and the store stays as it was; 3: the
        // entry named is left out and the others are taken.
        int status;
    };
    // The cards.vcf row is a readable file given to the wrong command, and is refused at its first
    // line. For the missing file only the name is expected in the message.
    const std::vector<Case> cases = {
        {"import-ics", "hourly.ics", "hourly.ics: line 9: RRULE", 3},
        {"import-ics", "unclosed.ics", "unclosed.ics: line 6: END:VCALENDAR does not close BEGIN:VEVENT", 1},
        {"import-ics", "cards.vcf", "cards.vcf: line 1: expected BEGIN:VCALENDAR", 1},
        {"import-vcf", "old.vcf", "old.vcf: line 6: vCard version 2.1 is not read", 3},
        {"import-vcf", "latin1.vcf", "latin1.vcf: line 3: not UTF-8 text", 1},
        {"import-vcf", "missing.vcf", "missing.vcf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Taken anew for each case, since all of them share one store and the entries added by a
        // status 3 case stay in it for the next.
        const QString before = contentDump(a);
        const Result r = run({c.command, a, data(c.file)});
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        const QString after = contentDump(a);
        // A refused file must leave the dump identical, so nothing more needs checking. For a
        // partly taken file the dump grows, and only the presence of each earlier line can be
        // asked for.
        if (c.status == 1) {
            EXPECT_EQ(after, before);
            continue;
        }
        // What was there stays; the file's other entry is added.
        for (const QString& line : before.split(u'\n'))
            EXPECT_TRUE(after.contains(line)) << line.toStdString();
        EXPECT_TRUE(after.contains(QStringLiteral("Subject: ok")) || after.contains(QStringLiteral("LastName: Ok")))
            << after.toStdString();
    }
}

// The exit codes tell failures apart: 1 when a well-formed command cannot be carried out, such as
// a parent folder or store that does not exist, and 2 when the command itself is not understood,
// such as an unknown command, folder kind or fault.
TEST_F(PimStoreToolTest, FoldersFaultsAndUsage)
{
    const QString a = file("a.sqlite");
    run({"create", a});
    EXPECT_EQ(run({"add-folder", a, "Personal Folders/Contacts/Verein", "contacts"}).status, 0);
    // A path without a slash makes a folder at the top level, while the one above goes below the
    // existing Contacts folder.
    EXPECT_EQ(run({"add-folder", a, "Archiv", "calendar"}).status, 0);
    EXPECT_EQ(run({"add-folder", a, "Nirgends/X", "contacts"}).status, 1);
    EXPECT_EQ(run({"add-folder", a, "X", "mail"}).status, 2);
    const QString dump = run({"dump", a}).out;
    EXPECT_TRUE(dump.contains(QStringLiteral("folder Personal Folders/Contacts/Verein type=2")));
    EXPECT_TRUE(dump.contains(QStringLiteral("folder Archiv type=1")));

    EXPECT_EQ(run({"fault", a, "add", "GetDefaultFolder times=2 hr=E_FAIL", "version=7.0.0.1"}).status, 0);
    EXPECT_EQ(run({"fault", a, "add", "Fly hr=E_FAIL"}).status, 2);
    // The list shows the faults in the order they were added, with E_FAIL written as its number
    // 0x80004005. The rejected "Fly" fault has left no line behind.
    EXPECT_EQ(run({"fault", a, "list"}).out, QStringLiteral("GetDefaultFolder times=2 hr=0x80004005\nversion=7.0.0.1\n"));
    EXPECT_EQ(run({"fault", a, "clear"}).status, 0);
    EXPECT_EQ(run({"fault", a, "list"}).out, QString());

    EXPECT_EQ(run({"frobnicate", a}).status, 2);
    EXPECT_EQ(run({"dump", file("none.sqlite")}).status, 1);
}

// What only reads a store works where the store's folder cannot be
// written; a failed write names its true cause.
TEST_F(PimStoreToolTest, ReadingNeedsNoWritableFolderAndAFullDeviceIsToldSo)
{
    // The store gets a folder of its own so that only this one is locked; the export further down
    // writes to the test's home folder instead.
    const QString folder = file("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString store = folder + QStringLiteral("/pim.sqlite");
    ASSERT_EQ(run({"create", store}).status, 0);
    ASSERT_EQ(run({"import-ics", store, data("calendar.ics")}).status, 0);
    // The store alone: a writer that closed took its log files with it.
    ASSERT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("pim.sqlite")});
    // Execute permission on a folder is what lets a process reach the files in it, so it stays.
    // With no write permission for anyone, no file can be created there, including the log files
    // SQLite would put next to a database.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
    // Run as a plain user because root may write to the folder whatever its mode says. The checks
    // from here to the next setPermissions are EXPECTs, so a failure still gets to the line that
    // unlocks the folder.
    const Result dump = run({"dump", store}, true);
    EXPECT_EQ(dump.status, 0) << dump.err.toStdString();
    Result r = run({"export-ics", store, file("out.ics")}, true);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Write permission comes back before the comparison run, and files in the folder can be
    // deleted again only with it.
    QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
    EXPECT_EQ(dump.out, run({"dump", store}).out);

    // On Linux /dev/full can be opened like a normal file, but each write to it fails with "no
    // space left". The error therefore arises while writing or flushing, not on opening, and has
    // to be carried into the message from there.
    r = run({"export-ics", store, "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("No space left on device"))) << r.err.toStdString();
}

} // namespace
