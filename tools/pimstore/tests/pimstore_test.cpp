// The pimstore tool as a user runs it: imports, round trips through export,
// bad files that leave the store as it was, folders and the fault plan.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <QFile>
#include <QProcess>

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

class PimStoreToolTest : public testsupport::TestEnv {
protected:
    Result run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(PIMSTORE_PATH), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString file(const char* name) const { return home() + u'/' + QString::fromUtf8(name); }
    static QString data(const char* name) { return QStringLiteral(PIMSTORE_DATA "/") + QString::fromUtf8(name); }
    static QString contentDump(const QString& store) { return outlook::PimStore(store).dump(false); }
};

TEST_F(PimStoreToolTest, CalendarRoundTrip)
{
    const QString a = file("a.sqlite"), b = file("b.sqlite"), exported = file("out.ics");
    EXPECT_EQ(run({"create", a}).status, 0);
    const Result imported = run({"import-ics", a, data("calendar.ics")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("7 items added\n"));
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
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;
    }
    // A changed occurrence is not kept.
    EXPECT_FALSE(dump.contains(QStringLiteral("verschoben")));
    // The dump of the tool has every item and its id.
    const Result shown = run({"dump", a});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out.count(QStringLiteral("EntryID: E")), 7);
}

TEST_F(PimStoreToolTest, ContactsRoundTrip)
{
    const QString a = file("a.sqlite"), b = file("b.sqlite"), exported = file("out.vcf");
    run({"create", a});
    const Result imported = run({"import-vcf", a, data("cards.vcf")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("4 items added\n"));
    ASSERT_EQ(run({"export-vcf", a, exported}).status, 0);
    run({"create", b});
    ASSERT_EQ(run({"import-vcf", b, exported}).status, 0);
    const QString dump = contentDump(a);
    EXPECT_EQ(contentDump(b), dump);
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

// Entries without a filing name, as a phone writes them, still export a
// formatted name: a card with an empty FN names no one in other programs.
TEST_F(PimStoreToolTest, ExportedCardsAlwaysCarryAFormattedName)
{
    struct Case {
        const char* card;
        const char* fn;
    } const cases[] = {
        {"N:Łukasiewicz;Jan;;;", "FN:Jan Łukasiewicz"},
        {"N:Øster;;;;", "FN:Øster"},
        {"N:;;;;\r\nORG:Ørsted Bygg", "FN:Ørsted Bygg"},
        {"N:Ávila;Ana;;;\r\nFN:Ávila\\, Ana", "FN:Ávila\\, Ana"},
    };
    const QString store = file("fn.sqlite"), in = file("in.vcf"), out = file("out.vcf");
    run({"create", store});
    QByteArray cards;
    for (const Case& c : cases)
        cards += QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + c.card + "\r\nEND:VCARD\r\n";
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cards);
    f.close();
    const Result imported = run({"import-vcf", store, in});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    ASSERT_EQ(run({"export-vcf", store, out}).status, 0);
    QFile e(out);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(e.readAll());
    EXPECT_FALSE(exported.contains(QStringLiteral("FN:\r\n"))) << exported.toStdString();
    for (const Case& c : cases)
        EXPECT_TRUE(exported.contains(QString::fromUtf8(c.fn) + QStringLiteral("\r\n"))) << c.fn << "\n"
                                                                                          << exported.toStdString();
}

// iCalendar skips months without a 31st (RFC 5545); the store's rule holds:
// such a month has its occurrence on its last day, and COUNT counts those.
TEST_F(PimStoreToolTest, MonthEndSeriesFollowTheStoreRule)
{
    outlook::PimStore store(file("a.sqlite"), true);
    QString error;
    ASSERT_EQ(store.importIcs(data("calendar.ics"), &error), 7) << error.toStdString();
    auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderCalendar)->Items();
    items->setIncludeRecurrences(true);
    items->Sort(QStringLiteral("[Start]"));
    QStringList rent;
    for (auto item = items->Find(QStringLiteral("[Start]>=\"01.01.2026 00:00\" and [Start] <=\"31.12.2026 23:59\""));
         item; item = items->FindNext())
        if (item->get(outlook::Prop::Subject).toString().startsWith(QStringLiteral("Miete")))
            rent << oledate::toQDateTime(item->get(outlook::Prop::Start).toDouble()).toString(QStringLiteral("MM-dd"));
    EXPECT_EQ(rent, (QStringList{"01-31", "02-28", "03-31", "04-30", "05-31", "06-30"}));
}

TEST_F(PimStoreToolTest, BadFilesNameTheLineAndLoseNothing)
{
    const QString a = file("a.sqlite");
    run({"create", a});
    ASSERT_EQ(run({"import-vcf", a, data("cards.vcf")}).status, 0);
    ASSERT_EQ(run({"import-ics", a, data("calendar.ics")}).status, 0);
    const QString before = contentDump(a);
    struct Case {
        const char* command;
        const char* file;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"import-ics", "hourly.ics", "hourly.ics: line 9: RRULE"},
        {"import-ics", "unclosed.ics", "unclosed.ics: line 6: END:VCALENDAR does not close BEGIN:VEVENT"},
        {"import-ics", "cards.vcf", "cards.vcf: line 1: expected BEGIN:VCALENDAR"},
        {"import-vcf", "old.vcf", "old.vcf: line 6: vCard version 2.1 is not read"},
        {"import-vcf", "latin1.vcf", "latin1.vcf: line 3: not UTF-8 text"},
        {"import-vcf", "missing.vcf", "missing.vcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Result r = run({c.command, a, data(c.file)});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(contentDump(a), before);
}

TEST_F(PimStoreToolTest, FoldersFaultsAndUsage)
{
    const QString a = file("a.sqlite");
    run({"create", a});
    EXPECT_EQ(run({"add-folder", a, "Personal Folders/Contacts/Verein", "contacts"}).status, 0);
    EXPECT_EQ(run({"add-folder", a, "Archiv", "calendar"}).status, 0);
    EXPECT_EQ(run({"add-folder", a, "Nirgends/X", "contacts"}).status, 1);
    EXPECT_EQ(run({"add-folder", a, "X", "mail"}).status, 2);
    const QString dump = run({"dump", a}).out;
    EXPECT_TRUE(dump.contains(QStringLiteral("folder Personal Folders/Contacts/Verein type=2")));
    EXPECT_TRUE(dump.contains(QStringLiteral("folder Archiv type=1")));

    EXPECT_EQ(run({"fault", a, "add", "GetDefaultFolder times=2 hr=E_FAIL", "version=7.0.0.1"}).status, 0);
    EXPECT_EQ(run({"fault", a, "add", "Fly hr=E_FAIL"}).status, 2);
    EXPECT_EQ(run({"fault", a, "list"}).out, QStringLiteral("GetDefaultFolder times=2 hr=0x80004005\nversion=7.0.0.1\n"));
    EXPECT_EQ(run({"fault", a, "clear"}).status, 0);
    EXPECT_EQ(run({"fault", a, "list"}).out, QString());

    EXPECT_EQ(run({"frobnicate", a}).status, 2);
    EXPECT_EQ(run({"dump", file("none.sqlite")}).status, 1);
}

} // namespace
