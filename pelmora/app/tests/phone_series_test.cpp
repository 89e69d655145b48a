// Series of the PIM store on the phone's days: a calendar of series imported
// with the store's tool, a silent complete sync onto a phone made with the
// phone image tool, then a fresh store filled from that phone. The phone's
// rule says each series' days, the fresh store holds the same days, and a
// second run carries nothing.

#include "program_processes.h"

#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/oledate/conversions.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"

#include <QDate>

#include <map>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

QByteArray stamp(const QDate& day, const char* time)
{
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + 'T' + time;
}

// The n-th (1 to 4) weekday (1 Monday ... 7 Sunday) of a month.
QDate nthWeekday(int year, int month, int weekday, int n)
{
    QDate d(year, month, 1);
    while (d.dayOfWeek() != weekday)
        d = d.addDays(1);
    return d.addDays(7 * (n - 1));
}

struct Series {
    const char* subject;
    QByteArray lines;           // the event's lines after its SUMMARY
    QString phoneRule;          // the rule the phone holds, as the phone's dump shows it
    QString storeRule;          // the fresh store's RRULE, as exported
    QStringList days;           // the series' days, yyyy-MM-dd
};

class PhoneSeries : public programs::PhoneAndStoreTest {
protected:
    QString phoneDump()
    {
        const Ran dumped = programs::phoneimage({QStringLiteral("dump"), phone()}, m_home.path());
        EXPECT_EQ(dumped.status, 0) << dumped.err.toStdString();
        return dumped.out;
    }

    // A complete sync of the next four years.
    void chooseCompleteSync()
    {
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        for (const auto& [name, value] : {std::pair{"SyncTyp", 4}, {"SyncZeitraum", 4}, {"SyncTageWochenMonate", 3},
                                          {"SyncnaechstenAnzahl", 4}})
            ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QString::fromLatin1(name),
                                           reg::RegVariant(int32_t(value))));
    }

    // The days of each series the store holds, by its subject, as the
    // store's own expansion gives them.
    std::map<QString, QStringList> storeDays()
    {
        std::map<QString, QStringList> out;
        outlook::PimStore s(store(), outlook::OpenMode::ReadOnly);
        auto items = s.application()
                         ->GetNamespace(QStringLiteral("MAPI"))
                         ->GetDefaultFolder(outlook::olFolderCalendar)
                         ->Items();
        items->setIncludeRecurrences(true);
        items->Sort(QStringLiteral("[Start]"));
        const oledate::Date from = oledate::fromQDate(QDate::currentDate());
        const QString filter = QStringLiteral("[Start] >= \"%1\" and [Start] <= \"%2\"")
                                   .arg(oledate::CStr(from), oledate::CStr(from + 5 * 366));
        for (auto item = items->Find(filter); item; item = items->FindNext())
            out[item->get(outlook::Prop::Subject).toString()]
                << oledate::toQDate(item->get(outlook::Prop::Start).toDouble()).toString(Qt::ISODate);
        return out;
    }

};

TEST_F(PhoneSeries, EachSeriesIsOnThePhoneOnItsOwnDaysAndComesBackTheSame)
{
    const QDate today = QDate::currentDate();
    QDate monday = today.addDays(1);
    while (monday.dayOfWeek() != 1)
        monday = monday.addDays(1);
    const QDate nextMonth = today.addMonths(1);
    int thanksgivingYear = today.year();
    if (nthWeekday(thanksgivingYear, 11, 4, 4) <= today)
        ++thanksgivingYear;
    const QDate tomorrow = today.addDays(1);

    std::vector<Series> series;
    {
        Series s{"Standup", "DTSTART:" + stamp(monday, "090000") + "\r\nDTEND:" + stamp(monday, "091500")
                                + "\r\nRRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;COUNT=10\r\n",
                 QStringLiteral("RRULE:W1 MO TU WE TH FR #10"),
                 QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO,TU,WE,TH,FR"), {}};
        for (int week = 0; week < 2; ++week)
            for (int day = 0; day < 5; ++day)
                s.days << monday.addDays(7 * week + day).toString(Qt::ISODate);
        series.push_back(s);
    }
    {
        const QDate first = nthWeekday(nextMonth.year(), nextMonth.month(), 2, 1);
        Series s{"Jour fixe", "DTSTART:" + stamp(first, "100000") + "\r\nDTEND:" + stamp(first, "110000")
                                  + "\r\nRRULE:FREQ=MONTHLY;BYDAY=1TU;COUNT=4\r\n",
                 QStringLiteral("RRULE:MP1 1+ TU #4"), QStringLiteral("RRULE:FREQ=MONTHLY;COUNT=4;BYDAY=TU;BYSETPOS=1"),
                 {}};
        for (int m = 0; m < 4; ++m) {
            const QDate month = nextMonth.addMonths(m);
            s.days << nthWeekday(month.year(), month.month(), 2, 1).toString(Qt::ISODate);
        }
        series.push_back(s);
    }
    {
        const QDate first = nthWeekday(thanksgivingYear, 11, 4, 4);
        Series s{"Thanksgiving", "DTSTART:" + stamp(first, "120000") + "\r\nDTEND:" + stamp(first, "150000")
                                     + "\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=3\r\n",
                 QStringLiteral("RRULE:MP12 4+ TH #3"),
                 QStringLiteral("RRULE:FREQ=YEARLY;COUNT=3;BYDAY=TH;BYSETPOS=4;BYMONTH=11"), {}};
        for (int y = 0; y < 3; ++y)
            s.days << nthWeekday(thanksgivingYear + y, 11, 4, 4).toString(Qt::ISODate);
        series.push_back(s);
    }
    {
        const QDate cancelled = tomorrow.addDays(2);
        Series s{"Lauf", "DTSTART:" + stamp(tomorrow, "080000") + "\r\nDTEND:" + stamp(tomorrow, "090000")
                             + "\r\nRRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:" + stamp(cancelled, "080000") + "\r\n",
                 QStringLiteral("RRULE:D1 #4\nEXDATE:") + QString::fromLatin1(stamp(cancelled, "080000")) + u'Z',
                 QStringLiteral("RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:") + QString::fromLatin1(stamp(cancelled, "080000")),
                 {}};
        for (const int day : {0, 1, 3})
            s.days << tomorrow.addDays(day).toString(Qt::ISODate);
        series.push_back(s);
    }

    QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (size_t i = 0; i < series.size(); ++i)
        calendar += "BEGIN:VEVENT\r\nUID:series-" + QByteArray::number(int(i)) + "\r\nSUMMARY:" + series[i].subject
                    + "\r\n" + series[i].lines + "END:VEVENT\r\n";
    calendar += "END:VCALENDAR\r\n";
    programs::write(path("series.ics"), calendar);
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, m_home.path()).status, 0);
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    const Ran imported = pimstore({QStringLiteral("import-ics"), store(), path("series.ics")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseCompleteSync());

    // The store's own days are the series' days.
    const auto original = storeDays();
    for (const Series& s : series)
        EXPECT_EQ(original.at(QString::fromLatin1(s.subject)), s.days) << s.subject;

    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();
    const QString onPhone = phoneDump();
    for (const Series& s : series)
        EXPECT_TRUE(onPhone.contains(s.phoneRule + u'\n')) << s.subject << "\n" << onPhone.toStdString();
    expectSecondRunChangesNothing();

    // A fresh store made from the phone holds the same days.
    QFile::remove(store());
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    const Ran fromPhone = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(fromPhone.status, Main_Modul::Ok) << fromPhone.err.toStdString();
    EXPECT_EQ(storeDays(), original);
    const Ran exported = pimstore({QStringLiteral("export-ics"), store(), path("out.ics")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    const QString out = QString::fromUtf8(programs::bytes(path("out.ics")));
    for (const Series& s : series)
        EXPECT_TRUE(out.contains(s.storeRule + QStringLiteral("\r\n"))) << s.subject << "\n" << out.toStdString();
    EXPECT_EQ(phoneDump(), onPhone);
    expectSecondRunChangesNothing();
}

// What the phone's rule can't say (a changed occurrence, extra dates) is
// named in the run's log; the rule goes out as the pattern says it. A rule
// it can't say at all (the last working day of each month) goes out as the
// series' first day alone, and the store keeps its series.
TEST_F(PhoneSeries, WhatThePhoneCannotSayIsNamedInTheLog)
{
    const QDate start = QDate::currentDate().addDays(2);
    QDate lastWorkday(start.year(), start.month(), start.daysInMonth());
    while (lastWorkday.dayOfWeek() > 5)
        lastWorkday = lastWorkday.addDays(-1);
    if (lastWorkday < start) {
        const QDate next = start.addMonths(1);
        lastWorkday = QDate(next.year(), next.month(), next.daysInMonth());
        while (lastWorkday.dayOfWeek() > 5)
            lastWorkday = lastWorkday.addDays(-1);
    }
    const QByteArray calendar =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:chor\r\nSUMMARY:Chor\r\nDTSTART:"
        + stamp(start, "190000") + "\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nRDATE:" + stamp(start.addDays(1), "190000")
        + "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:chor\r\nRECURRENCE-ID:" + stamp(start.addDays(7), "190000")
        + "\r\nSUMMARY:Chor\r\nDTSTART:" + stamp(start.addDays(8), "190000")
        + "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:ultimo\r\nSUMMARY:Ultimo\r\nDTSTART:" + stamp(lastWorkday, "160000")
        + "\r\nRRULE:FREQ=MONTHLY;COUNT=6;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    programs::write(path("chor.ics"), calendar);
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, m_home.path()).status, 0);
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    ASSERT_EQ(pimstore({QStringLiteral("import-ics"), store(), path("chor.ics")}).status, 0);
    ASSERT_NO_FATAL_FAILURE(chooseCompleteSync());

    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();
    const QString onPhone = phoneDump();
    EXPECT_TRUE(onPhone.contains(QStringLiteral("RRULE:W1 "))) << onPhone.toStdString();
    // The last working day: its first day alone, never a rule of other days.
    EXPECT_TRUE(onPhone.contains(QStringLiteral("DTSTART:") + QString::fromLatin1(stamp(lastWorkday, "160000"))))
        << onPhone.toStdString();
    EXPECT_EQ(onPhone.count(QStringLiteral("RRULE:")), 1) << onPhone.toStdString();
    const QString written = log();
    for (const QString& named : {QStringLiteral("The series \"Chor\""), QStringLiteral("The series \"Ultimo\""),
                                 QStringLiteral("a rule of the n-th of several weekdays"),
                                 QStringLiteral("a changed occurrence (RECURRENCE-ID ") + QString::fromLatin1(stamp(start.addDays(7), "190000")),
                                 QStringLiteral("extra dates (RDATE:") + QString::fromLatin1(stamp(start.addDays(1), "190000"))})
        EXPECT_TRUE(written.contains(named)) << named.toStdString() << "\n" << written.toStdString();
    expectSecondRunChangesNothing();
    const QString dump = outlook::PimStore(store(), outlook::OpenMode::ReadOnly).dump(false);
    EXPECT_TRUE(dump.contains(QStringLiteral("pattern: type=3 interval=1 mask=62 day=0 instance=5"))) << dump.toStdString();
}

} // namespace
