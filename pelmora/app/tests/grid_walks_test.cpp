// A walk over the rows of a grid's table, started as the user starts it,
// while the grid lists its rows in an order of its own and is bound again
// on the way: the walk visits every row it should, whatever that order.

#include "running_program.h"

#include "pelmora/foundation/registry_funktions.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

namespace reg = Registry_funktions;

class GridWalks : public RunningProgram {
protected:
    // The program started at `now`.
    void startAt(const QDateTime& now)
    {
        setNow(now);
        ASSERT_EQ(Main_Modul::Main(), Main_Modul::Ok);
        advance(1500);
        ASSERT_TRUE(main().Visible());
    }
    static void setting(const char* name, int32_t value)
    {
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QString::fromLatin1(name),
                                       reg::RegVariant(value)));
    }
    // A new phone in place of the demo phone.
    rlx::PhoneImage newPhone() const
    {
        QDir(phoneDir()).removeRecursively();
        return rlx::PhoneImage::create(phoneDir());
    }
    // A phone calendar entry: its kind, start and end ("yyyyMMddTHHmmss"),
    // text and series rule.
    static QString phoneEntry(const char* kind, const char* start, const char* end, const char* text,
                              const char* rule = nullptr)
    {
        QString lines = QStringLiteral("CATEGORIES:%1\r\nDTSTART:%2\r\nDTEND:%3\r\n")
                            .arg(QLatin1String(kind), QLatin1String(start), QLatin1String(end));
        if (rule)
            lines += QStringLiteral("RRULE:%1\r\n").arg(QLatin1String(rule));
        return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n") + lines +
               QStringLiteral("DESCRIPTION:%1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n").arg(QLatin1String(text));
    }
    // The phone's calendar places that hold an entry.
    QList<int> phonePlaces() const
    {
        QList<int> places;
        const QStringList files =
            QDir(phoneDir() + QStringLiteral("/telecom/cal")).entryList({QStringLiteral("*.vcs")}, QDir::Files);
        for (const QString& file : files)
            places << file.section(u'.', 0, 0).toInt();
        std::sort(places.begin(), places.end());
        return places;
    }
    // The texts of the calendar table's rows the table marks as on the
    // phone, in the grid's order.
    static QStringList onPhoneInTheGrid()
    {
        adodb::Recordset& t = *prog().CalendarGridRecordset;
        QStringList texts;
        for (int row = 1; row <= t.RecordCount(); ++row) {
            t.setAbsolutePosition(row);
            if (rowaccess::flag(t, "Mobile"))
                texts << rowaccess::text(t, "Description");
        }
        return texts;
    }
};

// The removal of past entries after a read of the phone's calendar, by
// each of its rules: the phone holds the entries in another order than the
// grid lists them (by their start), and each removal binds the grid again.
struct RemovalCase {
    const char* name;
    int32_t rule; // 1 before a date, 2 the N earliest, 3 every begun entry
    QList<int> left;
    QStringList leftInTheGrid;
};

void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemovalWalk : public GridWalks, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalWalk, TakesEveryMeetingItShouldWhateverTheGridsOrder)
{
    const RemovalCase& c = GetParam();
    rlx::PhoneImage phone = newPhone();
    const QString entries[] = {
        phoneEntry("MISCELLANEOUS", "20260316T090000", "20260316T093000", "Memo"),
        phoneEntry("MEETING", "20260318T101400", "20260318T110000", "Meeting begun"),
        phoneEntry("MEETING", "20260318T160000", "20260318T170000", "Meeting later"),
        phoneEntry("PHONE CALL", "20260317T140000", "20260317T141500", "Call"),
        phoneEntry("ANNIVERSARY", "20260325T000000", "20260325T235900", "Anniversary"),
        phoneEntry("MEETING", "20260316T080000", "20260316T083000", "Weekly meeting", "W1 MO #0"),
    };
    for (int place = 1; place <= 6; ++place)
        ASSERT_EQ(phone.addCalendarEntry(place, entries[place - 1]), com::S_OK);
    // Old entries go after each read, at once: meetings only, series too;
    // those before 19 March, the two earliest, or those begun.
    setting("SaveTyp", 1);
    setting("Autodel", 1);
    setting("DelOption", c.rule);
    setting("DelDate", int32_t(oledate::DateSerial(2026, 3, 19)));
    setting("DelAnzahl", 2);
    setting("DelTermine", 2);
    setting("DelSerie", 1);
    // The program runs since the morning of the series' first day.
    startAt(QDateTime(QDate(2026, 3, 16), QTime(7, 30)));
    setNow(QDateTime(QDate(2026, 3, 18), QTime(10, 15)));

    run("PLMReadMobileCal");
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("removal_walk_%1").arg(QLatin1String(c.name))).isEmpty());
    EXPECT_EQ(phonePlaces(), c.left);
    EXPECT_EQ(onPhoneInTheGrid(), c.leftInTheGrid);
    EXPECT_EQ(main().GridEXCal.RowCount(), c.leftInTheGrid.size());
    EXPECT_TRUE(boxes.unexpected().empty());
}

// The weekly meeting begins first (16 March, 08:00) and stands last on the phone.
INSTANTIATE_TEST_SUITE_P(
    Rules, RemovalWalk,
    ::testing::Values(RemovalCase{"Begun", 3, {1, 3, 4, 5}, {"Memo", "Call", "Meeting later", "Anniversary"}},
                      RemovalCase{"BeforeADate", 1, {1, 4, 5}, {"Memo", "Call", "Anniversary"}},
                      RemovalCase{"TwoEarliest", 2, {1, 3, 4, 5}, {"Memo", "Call", "Meeting later", "Anniversary"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
