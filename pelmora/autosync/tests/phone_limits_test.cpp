// Silent runs of both kinds over entries the phone does not keep as they
// are: texts it cuts, blanks and line breaks it drops, characters it will
// not take as they stand, an entry it refuses, and series with an end. Each
// is written once, and a second run writes nothing.

#include "autosync_fixture.h"

#include "pelmora/outlook/testing/store_series.h"
#include "platform/outlook/store.h"

namespace autosynctest {
namespace {

class PhoneLimits : public AutoSyncTest {
protected:
    void settings()
    {
        auto& p = prog();
        p.SyncTyp = 4;
        p.SyncZeitraum = 3;
        p.SyncEintraegevonbis = QStringLiteral("02.03.2026\t15.03.2026");
    }
    void runBoth()
    {
        reopen();
        settings();
        AutoSync::SilendAutoSyncBoth();
    }
    // Two runs; the second must leave both sides as the first left them.
    void runTwice()
    {
        runBoth();
        const QString first = sides();
        firstErrors = errorText();
        firstFailed = prog().TransferErrorCount;
        runBoth();
        EXPECT_EQ(logRows(), 0) << "the second run transferred entries";
        EXPECT_EQ(sides().toStdString(), first.toStdString());
    }
    static int count(const QString& text, const QString& what) { return int(text.count(what)); }
    int phoneEvents() { return count(phoneDump(), QStringLiteral("BEGIN:VEVENT")); }
    int phoneCards() { return count(phoneDump(), QStringLiteral("BEGIN:VCARD")); }
    int storeItems(int32_t folder) { return ns()->GetDefaultFolder(folder)->Items()->Count(); }
    // The calendar files of the phone, by index.
    QString calendarFile(int index) const
    {
        QFile f(image->dir() + QStringLiteral("/telecom/cal/%1.vcs").arg(index));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // The only appointment of the store with its pattern.
    com::ComPtr<outlook::RecurrencePattern> onlyPattern()
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        EXPECT_EQ(items->Count(), 1);
        return std::dynamic_pointer_cast<outlook::AppointmentItem>(items->Item(1))->GetRecurrencePattern();
    }
    QString addSeries(const QString& subject, double start, int32_t type, int32_t interval)
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        return outlooktesting::addSeries(*items, subject, start, type, interval)->EntryID();
    }
    // A series on the phone from 09:00 to 10:00 of `day` ("yyyyMMdd").
    com::HRESULT addPhoneSeries(int index, const char* kind, const char* day, const char* rule, const char* text)
    {
        const QString d = QString::fromLatin1(day);
        return image->addCalendarEntry(
            index, vcs({QStringLiteral("CATEGORIES:") + QLatin1String(kind), QStringLiteral("DTSTART:%1T090000Z").arg(d),
                        QStringLiteral("DTEND:%1T100000Z").arg(d), QStringLiteral("RRULE:") + QLatin1String(rule),
                        QStringLiteral("DESCRIPTION:") + QLatin1String(text)}));
    }
    com::ComPtr<outlook::RecurrencePattern> patternOf(const QString& id)
    {
        return std::dynamic_pointer_cast<outlook::AppointmentItem>(ns()->GetItemFromID(id))->GetRecurrencePattern();
    }

    QString firstErrors;
    int firstFailed = 0;
};

TEST_F(PhoneLimits, TextsThePhoneCutsAreWrittenOnce)
{
    const QString blankAt32 = QStringLiteral("Quarterly planning with the team") // 32 characters
                              + QStringLiteral(" and guests");
    struct Case {
        const char* name;
        QString subject;
    } cases[] = {
        {"cut ends in a blank", QString(blankAt32).replace(31, 1, u' ')},
        {"cut ends in two blanks", QStringLiteral("Dentist appointment, bring  ") + QStringLiteral("   the card x")},
        {"blanks around", QStringLiteral("  Lunch with Ann  ")},
        {"a line break", QStringLiteral("Call\r\nthe office")},
        {"a tab", QStringLiteral("Gym\tclass")},
        {"exactly 32", QStringLiteral("12345678901234567890123456789012")},
        {"33 with a blank at 33", QStringLiteral("12345678901234567890123456789012 ")},
    };
    double hour = 8;
    for (const Case& c : cases)
        addAppointment(c.subject, at(2026, 3, 4) + (hour++) / 24.0 - 10 / 24.0);

    const QString longName = QStringLiteral("Montgomery-Featherstonehaugh"); // 28 characters
    addContact(longName, QStringLiteral("Wilhelmina Josephine"), QStringLiteral("0228 1"));
    addContact(QStringLiteral("Abernathy Baxter Coleman Doyle"), QStringLiteral("Ann"), QStringLiteral("0228 2"));
    // The phone's cut ends in a blank: "Van Der Berg de la Cruz " + "Ortega".
    addContact(QStringLiteral("Van Der Berg de la Cruz Ortega"), QStringLiteral("Bo"), QStringLiteral("0228 3"));
    addContact(QStringLiteral("Short"), QStringLiteral("Name"), QStringLiteral("0228 4"));

    runTwice();
    EXPECT_EQ(firstFailed, 0) << firstErrors.toStdString();
    EXPECT_EQ(phoneEvents(), int(std::size(cases)));
    EXPECT_EQ(phoneCards(), 4);
    EXPECT_EQ(storeItems(outlook::olFolderCalendar), int(std::size(cases)));
    EXPECT_EQ(storeItems(outlook::olFolderContacts), 4);
    // The phone holds the text as it gives it back: cut, without blanks at its ends.
    const QString phone = phoneDump();
    EXPECT_TRUE(phone.contains(QStringLiteral("DESCRIPTION:Quarterly planning with the tea\n"))) << phone.toStdString();
    EXPECT_TRUE(phone.contains(QStringLiteral("N:Montgomery-Featherstoneh;Wilhelmina Josep\n")));
}

TEST_F(PhoneLimits, CharactersThePhoneDoesNotTakeAsTheyStandTravelCoded)
{
    const QStringList subjects = {
        QStringLiteral("Plain text"),
        QStringLiteral("Bell \x07 inside"),
        QString::fromUtf8("Party \xF0\x9F\x8E\x89 tonight"),
        QString::fromUtf8("Łódź trip"),
        QString::fromUtf8("Umlaut Müller"),
        QStringLiteral("Price = 5; paid"),
        QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 lesson"),
    };
    double hour = 8;
    for (const QString& s : subjects)
        addAppointment(s, at(2026, 3, 5) + (hour++ - 10) / 24.0);
    runTwice();
    EXPECT_EQ(firstFailed, 0) << firstErrors.toStdString();
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    EXPECT_EQ(phoneEvents(), int(subjects.size()));
    EXPECT_EQ(storeItems(outlook::olFolderCalendar), int(subjects.size()));
    // What the phone takes as it stands stays plain.
    EXPECT_TRUE(phoneDump().contains(QStringLiteral("DESCRIPTION:Plain text\n")));
    EXPECT_TRUE(phoneDump().contains(QStringLiteral("DESCRIPTION:Umlaut M\xFCller\n")));
    EXPECT_TRUE(phoneDump().contains(QStringLiteral("DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Party =F0=9F=8E=89 tonight")));
}

// An entry the phone refuses is logged by its text and the run goes on; a
// broken link still ends the run.
TEST_F(PhoneLimits, ARefusedEntryIsLoggedAndTheOthersGoOn)
{
    struct Case {
        const char* name;
        const char* fault; // the phone's answer to its first write at place 2
        int onPhone;       // after the first run
    } cases[] = {
        {"text refused", "WriteCalendarEntry index=2 times=1 hr=ATC_E_INVCHARINTEXT", 6},
        {"too long", "WriteCalendarEntry index=2 times=1 hr=ATC_E_TEXTTOOLONG", 6},
        {"phone failure", "WriteCalendarEntry index=2 times=1 hr=ATC_E_PHONEFAILURE", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(QString::fromLatin1(c.name).replace(u' ', u'_'));
        for (int i = 1; i <= 7; ++i)
            addAppointment(QStringLiteral("Entry %1").arg(i), at(2026, 3, 3) + i / 24.0);
        QString error;
        ASSERT_TRUE(image->setFaultPlan({QString::fromLatin1(c.fault)}, &error)) << error.toStdString();
        runBoth();
        EXPECT_EQ(phoneEvents(), c.onPhone);
        // The log names the entry that failed.
        const auto& log = *prog().CalendarLogRecordset;
        bool named = false;
        for (int row = 1; row <= log.RecordCount(); ++row) {
            const QString desc = log.valueAt(row, log.Fields().indexOf(QStringLiteral("ErrorDesc"))).toString();
            const QString text = log.valueAt(row, log.Fields().indexOf(QStringLiteral("Text"))).toString();
            named = named || (text == u"Entry 2" && desc.contains(QStringLiteral("ATC_E_")));
        }
        if (c.onPhone == 6) {
            EXPECT_TRUE(named) << errorText().toStdString();
        }
        EXPECT_GT(failedTransfers() + errorRows(), 0);
        // The next run writes what is missing, and nothing else.
        runBoth();
        EXPECT_EQ(phoneEvents(), 7);
        EXPECT_EQ(logRows(), 7 - c.onPhone);
        EXPECT_EQ(storeItems(outlook::olFolderCalendar), 7);
    }
}

TEST_F(PhoneLimits, SeriesKeepTheirEndBothWays)
{
    // From the store: a count, a last day, none, and every 7 and 14 days.
    const QString counted = addSeries(QStringLiteral("Counted"), at(2026, 3, 2, 7), outlook::olRecursDaily, 1);
    {
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(ns()->GetItemFromID(counted));
        item->GetRecurrencePattern()->setOccurrences(10);
        item->Save();
    }
    const QString until = addSeries(QStringLiteral("Until"), at(2026, 3, 3, 7), outlook::olRecursDaily, 2);
    {
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(ns()->GetItemFromID(until));
        item->GetRecurrencePattern()->setPatternEndDate(oledate::DateSerial(2026, 3, 21));
        item->Save();
    }
    addSeries(QStringLiteral("Weekly in days"), at(2026, 3, 4, 7), outlook::olRecursDaily, 7);
    addSeries(QStringLiteral("Fortnight"), at(2026, 3, 5, 7), outlook::olRecursDaily, 14);
    // From the phone: a count and a last day.
    ASSERT_EQ(addPhoneSeries(1, "MISCELLANEOUS", "20260306", "D1 #10", "Phone count"), com::S_OK);
    ASSERT_EQ(addPhoneSeries(2, "MISCELLANEOUS", "20260307", "W1 SA 20260328T090000Z", "Phone until"), com::S_OK);

    runTwice();
    EXPECT_EQ(firstFailed, 0) << firstErrors.toStdString();
    const QString phone = phoneDump();
    EXPECT_EQ(count(phone, QStringLiteral("BEGIN:VEVENT")), 6);
    EXPECT_TRUE(phone.contains(QStringLiteral("RRULE:D1 #10\nDESCRIPTION:Counted"))) << phone.toStdString();
    EXPECT_TRUE(phone.contains(QStringLiteral("RRULE:D2 20260321T070000Z\nDESCRIPTION:Until"))) << phone.toStdString();
    EXPECT_TRUE(phone.contains(QStringLiteral("RRULE:D7 #0\nDESCRIPTION:Weekly in days")));
    EXPECT_TRUE(phone.contains(QStringLiteral("RRULE:D14 #0\nDESCRIPTION:Fortnight")));

    const QString store = storeDump();
    EXPECT_EQ(storeItems(outlook::olFolderCalendar), 6) << store.toStdString();
    auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
    for (int i = 1; i <= items->Count(); ++i) {
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(items->Item(i));
        auto pattern = item->GetRecurrencePattern();
        SCOPED_TRACE(item->Subject().toStdString());
        if (item->Subject() == u"Phone count") {
            EXPECT_EQ(pattern->RecurrenceType(), outlook::olRecursDaily);
            EXPECT_EQ(pattern->Occurrences(), 10);
        } else if (item->Subject() == u"Phone until") {
            EXPECT_EQ(pattern->RecurrenceType(), outlook::olRecursWeekly);
            EXPECT_EQ(pattern->PatternEndDate(), oledate::DateSerial(2026, 3, 28));
        } else if (item->Subject() == u"Weekly in days" || item->Subject() == u"Fortnight") {
            EXPECT_EQ(pattern->RecurrenceType(), outlook::olRecursDaily);
        }
    }
    EXPECT_EQ(patternOf(counted)->Occurrences(), 10);
    EXPECT_EQ(patternOf(until)->PatternEndDate(), oledate::DateSerial(2026, 3, 21));
}

// A phone series that ended before the window is not brought into it.
TEST_F(PhoneLimits, AnEndedPhoneSeriesStaysOutOfTheWindow)
{
    ASSERT_EQ(addPhoneSeries(1, "MEETING", "20260220", "D1 #3", "Over"), com::S_OK);
    ASSERT_EQ(addPhoneSeries(2, "MEETING", "20260220", "D1 #30", "Going on"), com::S_OK);
    runTwice();
    EXPECT_EQ(storeItems(outlook::olFolderCalendar), 1) << storeDump().toStdString();
    EXPECT_TRUE(storeDump().contains(QStringLiteral("Going on")));
}

} // namespace
} // namespace autosynctest
