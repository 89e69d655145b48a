// Appointments and contacts of the store as table rows.

#include "outlook_fixture.h"

#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

#include "pelmora/outlook/outlook_item_row.h"

namespace oltest {
namespace {

// Checks what the table rows made from store items contain. For an appointment, fill starts a new
// record in the calendar work table and InsertEntry writes the item into it; contacts go through
// vCardInsertEntry into the contact work table. The tests then read the fields of the current row.
// One test also sets two searches of the phone's calendar against each other, one from such a row
// and one from values taken straight from the item.
class ItemRowTest : public OutlookTest {
protected:
    Recordset& work() { return *prog().CalendarWorkRecordset; }
    // Starts a new record on each call, so a field that an item leaves unset cannot show the value
    // of an earlier case.
    void fill(outlook::AppointmentItem& item)
    {
        PLMADODB::vCalCreateNewRecord(work());
        ASSERT_TRUE(Verwaltung::InsertEntry(item, work()));
    }
};

TEST_F(ItemRowTest, KindFromMeetingStatusCategoriesAndSubject)
{
    // The meeting status wins over a category, and a category counts only when it stands alone:
    // "Birthday, Work" gives a memo. The call category also needs a subject that is a number
    // without blanks, so "+49891234" gives type 3 and "+49 89 1234" a memo with an empty type.
    struct Case {
        const char* name;
        int32_t meeting;
        int categoryText; // 0: the text below
        const char* categories;
        const char* subject;
        const char* typ;
        const char* status;
    } cases[] = {
        {"received meeting before category", 3, 525, "", "x", "1", "MeetingStatus"},
        {"birthday", 0, 525, "", "x", "2", "AnniversaryStatus"},
        {"call with a number", 0, 526, "", "+49891234", "3", "PhoneCallStatus"},
        {"call with blanks is a memo", 0, 526, "", "+49 89 1234", "", "MemoStatus"},
        {"anniversary", 0, 961, "", "x", "4", "CelebrateStatus"},
        {"important day", 0, 960, "", "x", "5", "ValentineStatus"},
        {"two categories", 0, 0, "Birthday, Work", "x", "", "MemoStatus"},
        {"other", 0, 0, "", "x", "", "MemoStatus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = newAppointment(QString::fromUtf8(c.subject), at(2026, 3, 1, 10));
        item->setMeetingStatus(c.meeting);
        // The special categories are taken from the program's texts, so the test follows the
        // language in use.
        item->setCategories(c.categoryText ? prog().LanguageTexts[c.categoryText] : QString::fromUtf8(c.categories));
        item->Save();
        fill(*item);
        EXPECT_EQ(text(work(), "Typ"), QString::fromLatin1(c.typ));
        // The case names the column, as each kind has a status flag of its own.
        EXPECT_TRUE(flag(work(), c.status));
    }
}

TEST_F(ItemRowTest, TimesLinksAndTheReminderLead)
{
    // 60 * 26 minutes from 1 March 10:00 end on 2 March at 12:00, which makes StartEndDiff 1.
    auto item = newAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10), 60 * 26);
    item->setReminderSet(true);
    item->setReminderMinutesBeforeStart(15);
    item->Save();
    fill(*item);
    // The row keeps day and time apart: StartDate is midnight of the day, and the hour is in
    // StartTime.
    EXPECT_EQ(date(work(), "StartDate"), at(2026, 3, 1));
    EXPECT_EQ(text(work(), "StartTime"), QStringLiteral("10:00"));
    EXPECT_EQ(date(work(), "EndDate"), at(2026, 3, 2));
    EXPECT_EQ(number(work(), "StartEndDiff"), 1);
    // The alarm keeps the reminder's lead.
    EXPECT_DOUBLE_EQ(date(work(), "AAlarm"), at(2026, 3, 1, 9, 45));
    EXPECT_TRUE(flag(work(), "Alarm"));
    // An appointment known only to the store carries the store's id in both fields and has
    // EntryType 1.
    EXPECT_EQ(text(work(), "UID"), item->EntryID());
    EXPECT_EQ(text(work(), "EntryID"), item->EntryID());
    EXPECT_EQ(number(work(), "EntryType"), 1);
    EXPECT_TRUE(flag(work(), "PIM"));
    EXPECT_TRUE(flag(work(), "noPhonecall"));
}

TEST_F(ItemRowTest, SeriesKeepTheirIntervals)
{
    // RecurrenceType and RecurrenceFrequenz differ only for daily series whose interval divides by
    // 7: 14 days give W and D. The interval stays in days, so it remains 14 and does not become 2.
    struct Case {
        const char* name;
        int32_t type;
        int32_t interval;
        int32_t mask;
        const char* letter;
        const char* frequency; // also the grid's series letter
    } cases[] = {
        {"every 2 days", outlook::olRecursDaily, 2, 0, "D", "D"},
        // Whole weeks of days are weekly, in the phone's day form.
        {"every 7 days", outlook::olRecursDaily, 7, 0, "W", "D"},
        {"every 14 days", outlook::olRecursDaily, 14, 0, "W", "D"},
        {"every 2 weeks", outlook::olRecursWeekly, 2, 2 | 8, "W", "W"},
        {"every 3 months", outlook::olRecursMonthly, 3, 0, "M", "M"},
        {"every 2 years", outlook::olRecursYearly, 2, 0, "Y", "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = addSeries(QStringLiteral("Serie"), at(2026, 3, 2, 8), c.type, c.interval, c.mask);
        // The lookup returns the general item type, while fill needs an appointment.
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(this->item(id));
        fill(*item);
        EXPECT_TRUE(flag(work(), "IsRecurring"));
        EXPECT_EQ(text(work(), "RecurrenceType"), QString::fromLatin1(c.letter));
        EXPECT_EQ(text(work(), "RecurrenceFrequenz"), QString::fromLatin1(c.frequency));
        EXPECT_EQ(text(work(), "Serie"), QString::fromLatin1(c.frequency));
        EXPECT_EQ(number(work(), "RecurrenceIntervall"), c.interval);
        // The start of the pattern is kept as a day, without the 8 o'clock of the appointment.
        EXPECT_EQ(date(work(), "PIMRecPatt"), at(2026, 3, 2));
        EXPECT_EQ(number(work(), "WeekDayMask"), c.mask);
    }
}

TEST_F(ItemRowTest, SeriesKeepTheirEnds)
{
    // A series ends after a count, on a day or not at all, and the row keeps each in its own
    // field. With ten times the duration is 10 and the day stays empty; with a last day the
    // duration is 0.
    struct Case {
        const char* name;
        int32_t count;
        double lastDay;
        int64_t duration; // RecurrenceDuration
        const char* last; // RecPatternString's day
    } cases[] = {
        {"without end", 0, 0, 0, ""},
        {"ten times", 10, 0, 10, ""},
        {"until a day", 0, oledate::DateSerial(2026, 4, 30), 0, "2026-04-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = addSeries(QStringLiteral("Serie"), at(2026, 3, 2, 8), outlook::olRecursDaily, 1);
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(this->item(id));
        // A 0 in the case means that this end is not set; with both 0 the series stays as
        // addSeries made it.
        if (c.count)
            item->GetRecurrencePattern()->setOccurrences(c.count);
        if (c.lastDay)
            item->GetRecurrencePattern()->setPatternEndDate(c.lastDay);
        item->Save();
        fill(*item);
        EXPECT_EQ(number(work(), "RecurrenceDuration"), c.duration);
        const QString last = text(work(), "RecPatternString");
        // The field holds the day as text, so it is turned into a date and compared in ISO form.
        // An empty text stands for no last day and is kept away from CDate.
        EXPECT_EQ(last.isEmpty() ? QString() : oledate::toQDate(oledate::CDate(last)).toString(Qt::ISODate),
                  QString::fromLatin1(c.last));
    }
}

TEST_F(ItemRowTest, MonthlySeriesTakeTheirModelKey)
{
    const QString id = addSeries(QStringLiteral("Miete"), at(2026, 3, 2, 8), outlook::olRecursMonthly, 1, 0, 2);
    auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(this->item(id));
    fill(*item);
    EXPECT_EQ(text(work(), "ModKey"), QStringLiteral("D"));
    EXPECT_EQ(number(work(), "DayOfMonth"), 2);
    // The same item gives an empty key once the model changes, so the key depends on the model set
    // at the time of the conversion.
    prog().MobileModel = QStringLiteral("K27i");
    fill(*item);
    EXPECT_EQ(text(work(), "ModKey"), QString());
}

// An appointment that is no series is searched for from its values, without
// its row: the search finds what the row's search finds and leaves the phone's
// table on the same row, whether the start's rows are tested one by one or
// found by their keys.
TEST_F(ItemRowTest, AnAppointmentsValuesFindWhatItsRowFinds)
{
    // 41 characters, of which the phone row further down keeps the first 32, ending in "Abteilun".
    // The full subject must still find it.
    const QString longText = QStringLiteral("Jahresgespraech mit der Abteilungsleitung");
    // Both time texts come from the same start, so a row cannot contradict itself. EntryType 2
    // makes a phone row and 1 a row that only the store has.
    const auto phoneRow = [&](const char* typ, const QString& subject, double start, int32_t entryType = 2) {
        addRow(calendar(), {{"Mobile", entryType == 2},
                            {"PIM", entryType == 1},
                            {"EntryType", entryType},
                            {"Typ", QString::fromLatin1(typ)},
                            {"Text", subject},
                            {"StartTime", oledate::Format(oledate::TimePart(start), prog().TimeFormatName)},
                            {"StartAsText", oledate::CStr(start)}});
    };
    // Five rows share this start, so the time alone does not settle the search; text and type have
    // to decide.
    phoneRow("", QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    phoneRow("3", QStringLiteral("+49891234"), at(2026, 3, 1, 10));
    phoneRow("2", QStringLiteral("Oma"), at(2026, 3, 1, 10));
    phoneRow("", longText.left(32), at(2026, 3, 1, 10));
    phoneRow("", QString(), at(2026, 3, 1, 10));
    // Text and start match the Friseur case exactly, but the row is not on the phone and must not
    // be found.
    phoneRow("", QStringLiteral("Friseur"), at(2026, 3, 2, 9), 1);
    phoneRow("1", QStringLiteral("Treffen"), at(2026, 3, 3, 8));
    // The type is not compared strictly: a memo finds the phone's birthday with the same text. A
    // meeting is stricter, as a memo does not find the row of type 1.
    struct Case {
        const char* name;
        int32_t meeting;
        int categoryText;
        QString subject;
        double start;
        bool found;
    } cases[] = {
        {"the same memo", 0, 0, QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10), true},
        {"the memo in other case", 0, 0, QStringLiteral("ZAHNARZT"), at(2026, 3, 1, 10), true},
        {"another text", 0, 0, QStringLiteral("Augenarzt"), at(2026, 3, 1, 10), false},
        {"another hour", 0, 0, QStringLiteral("Zahnarzt"), at(2026, 3, 1, 11), false},
        {"a call", 0, 526, QStringLiteral("+49891234"), at(2026, 3, 1, 10), true},
        {"a birthday", 0, 525, QStringLiteral("Oma"), at(2026, 3, 1, 10), true},
        {"a memo of a phone birthday", 0, 0, QStringLiteral("Oma"), at(2026, 3, 1, 10), true},
        {"a text the phone cut", 0, 0, longText, at(2026, 3, 1, 10), true},
        {"no text", 0, 0, QString(), at(2026, 3, 1, 10), true},
        {"only a store row", 0, 0, QStringLiteral("Friseur"), at(2026, 3, 2, 9), false},
        {"a meeting", 1, 0, QStringLiteral("Treffen"), at(2026, 3, 3, 8), true},
        {"a meeting as a memo", 0, 0, QStringLiteral("Treffen"), at(2026, 3, 3, 8), false},
    };
    // With 1000 the few rows of a start are tested one by one; with 1 they are looked up by their
    // keys. Each case must come out the same both ways.
    for (const int keyedFrom : {1000, 1}) {
        Verwaltung::setKeyedSearchFrom(keyedFrom);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keyedFrom == 1 ? ", by keys" : ", one by one"));
            // The items pile up in the store over the cases, which does not matter here: both
            // searches run over the calendar table.
            auto item = newAppointment(c.subject, c.start);
            item->setMeetingStatus(c.meeting);
            item->setCategories(c.categoryText ? prog().LanguageTexts[c.categoryText] : QString());
            item->Save();
            fill(*item);
            // Both searches start from the first row, so that the rows they end on can be
            // compared.
            calendar().MoveFirst();
            const bool byRow = Verwaltung::vCalFindCompare(calendar(), work());
            // Noted before the second search moves the table.
            const int rowPosition = calendar().AbsolutePosition();
            EXPECT_EQ(byRow, c.found);
            Verwaltung::StartTexts startTexts;
            const auto entry = Verwaltung::calendarSingle(*item, startTexts);
            // An ASSERT, because the value is dereferenced in the lines that follow.
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->typ, text(work(), "Typ"));
            calendar().MoveFirst();
            EXPECT_EQ(Verwaltung::vCalFindCompare(calendar(), *entry), byRow);
            // Holds for misses too: a search without a hit must leave the table on the same row as
            // the other one.
            EXPECT_EQ(calendar().AbsolutePosition(), rowPosition);
        }
    }
    // A series' search needs its pattern: it has no values without a row.
    const QString series = addSeries(QStringLiteral("Wochentreff"), at(2026, 3, 1, 10), outlook::olRecursWeekly, 1);
    Verwaltung::StartTexts startTexts;
    auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(this->item(series));
    ASSERT_TRUE(item);
    EXPECT_FALSE(Verwaltung::calendarSingle(*item, startTexts));
}

TEST_F(ItemRowTest, ContactAddressFollowsTheCompany)
{
    auto& work = *prog().ContactWorkRecordset;
    struct Case {
        const char* name;
        const char* company;
        const char* street;
    } cases[] = {{"with company: business", "ACME", "Werkstr. 1"}, {"without: home", "", "Heimweg 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line break in the first name must come out as a single blank in the row.
        auto item = newContact(QStringLiteral("Meier"), QStringLiteral("Anna\r\nB"));
        item->setCompanyName(QString::fromUtf8(c.company));
        // Both addresses are filled in each case, so only the company can decide which one the row
        // takes.
        item->set(outlook::Prop::BusinessAddressStreet, QStringLiteral("Werkstr. 1"));
        item->set(outlook::Prop::HomeAddressStreet, QStringLiteral("Heimweg 2"));
        item->set(outlook::Prop::BusinessHomePage, QStringLiteral("http://acme.example"));
        // Two spellings of one category, which the row must show once, as VIP.
        item->setCategories(QStringLiteral("vip, VIP"));
        item->Save();
        // The row starts as a phone contact of type 2, and inserting the store's contact must turn
        // it into type 3.
        addRow(work, {{"EntryType", int32_t(2)}});
        ASSERT_TRUE(Verwaltung::vCardInsertEntry(*item, work));
        EXPECT_EQ(text(work, "Street"), QString::fromUtf8(c.street));
        EXPECT_EQ(text(work, "PIMStreet"), QString::fromUtf8(c.street));
        EXPECT_EQ(text(work, "FirstName"), QStringLiteral("Anna B"));
        EXPECT_EQ(text(work, "URL"), QStringLiteral("acme.example"));
        EXPECT_EQ(text(work, "PIMURL"), QStringLiteral("http://acme.example"));
        EXPECT_TRUE(flag(work, "Categories"));
        EXPECT_EQ(text(work, "MobileCategoriesText"), QStringLiteral("VIP"));
        EXPECT_EQ(number(work, "EntryType"), 3);
        EXPECT_EQ(text(work, "UID"), item->EntryID());
    }
}

} // namespace
} // namespace oltest
