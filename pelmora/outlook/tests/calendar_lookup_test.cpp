// The appointment of a phone entry looked up by its start.

#include "outlook_fixture.h"

#include "pelmora/foundation/registry_funktions_locale.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

namespace oltest {
namespace {

class CalendarLookupTest : public OutlookTest {
protected:
    void phoneRow(double start, bool series, const QString& text = QStringLiteral("Zahnarzt"),
                  const QString& typ = QString())
    {
        addRow(calendar(), {{"Mobile", true},
                            {"Typ", typ},
                            {"EntryType", int32_t(2)},
                            {"Text", text},
                            {"Start", Variant::fromDate(start)},
                            {"StartDate", Variant::fromDate(oledate::DatePart(start))},
                            {"StartTime", oledate::Format(oledate::TimePart(start), prog().TimeFormatName)},
                            {"StartAsText", oledate::CStr(start)},
                            {"IsRecurring", series},
                            {"RecurrenceType", series ? QStringLiteral("D") : QString()},
                            {"EntryID", QStringLiteral("3")}});
    }
};

TEST_F(CalendarLookupTest, SingleEntryAtExactlyItsStart)
{
    struct Case {
        const char* name;
        int minute;
        bool linked;
    } cases[] = {{"same start", 0, true}, {"a minute later", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLMADODB::ClearRecordSet(calendar());
        for (int i = 1; i <= calendarItems()->Count();)
            calendarItems()->Item(i)->Delete();
        prog().PIMCalendarCount = 0;
        const QString id = addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10, c.minute));
        phoneRow(at(2026, 3, 1, 10), false);
        MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
        EXPECT_EQ(flag(calendar(), "PIM"), c.linked);
        EXPECT_EQ(flag(calendar(), "creafromMob"), c.linked);
        EXPECT_EQ(text(calendar(), "UID"), c.linked ? id : QString());
        EXPECT_EQ(prog().PIMCalendarCount, c.linked ? 1 : 0);
        EXPECT_EQ(windows.calls.back(), QStringLiteral("status"));
    }
}

// A second store opened in the same process starts with the same change
// stamp as the first had: what was looked up in the first is not taken for
// the second's.
TEST_F(CalendarLookupTest, AnotherStoreOpenedLaterIsLookedUpInItself)
{
    const QString first = addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    phoneRow(at(2026, 3, 1, 10), false);
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    ASSERT_EQ(text(calendar(), "UID"), first);

    PLMADODB::ClearRecordSet(calendar());
    prog().PIMCalendarCount = 0;
    auto second = std::make_unique<outlook::PimStore>(home() + QStringLiteral("/other.sqlite"), true);
    prog().OutlookApp = second->application();
    std::swap(store, second);
    const QString other = addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    ASSERT_NE(other, first);
    phoneRow(at(2026, 3, 1, 10), false);
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    EXPECT_EQ(text(calendar(), "UID"), other);
}

// The look-ups of one start keep what they found of its appointments while
// the store stays as it was; an appointment this program saved since is
// tested again as saved.
TEST_F(CalendarLookupTest, AnAppointmentThisProgramSavedIsTestedAgain)
{
    Verwaltung::setKeyedSearchFrom(1);
    const double start = at(2026, 3, 1, 10);
    const QString alpha = addAppointment(QStringLiteral("Alpha"), start);
    addAppointment(QStringLiteral("Beta"), start);
    phoneRow(start, false, QStringLiteral("Gamma"));
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    ASSERT_FALSE(flag(calendar(), "PIM"));

    auto saved = std::dynamic_pointer_cast<outlook::AppointmentItem>(
        prog().OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetItemFromID(alpha));
    ASSERT_TRUE(saved);
    saved->setSubject(QStringLiteral("Gamma"));
    saved->Save();
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    EXPECT_TRUE(flag(calendar(), "PIM"));
    EXPECT_EQ(text(calendar(), "UID"), alpha);
}

// Phone entries of one start read one after the other, each looked up
// while the ones before it are linked: each finds its own appointment
// though the phone holds its text cut, in other letter case, or as a phone
// call's number, whether the start's rows are searched row by row or by
// their keys.
TEST_F(CalendarLookupTest, EntriesOfOneStartEachFindTheirOwnAppointment)
{
    const double start = at(2026, 3, 1, 10);
    const QString number = QStringLiteral("+4930123456789012345678901234567890123456789");
    auto call = newAppointment(number, start);
    call->setCategories(prog().LanguageTexts[526]);
    call->Save();
    const QString callId = call->EntryID();
    const QString plain = addAppointment(QStringLiteral("Zahnarzt"), start);
    addAppointment(QStringLiteral("Steuerberater"), start);
    const QString longer = addAppointment(QStringLiteral("Besprechung mit dem Vorstand ueber das Budget"), start);
    const QString upper = addAppointment(QStringLiteral("TEAMMEETING"), start);
    struct Entry {
        QString text, typ, linkedTo;
    } const entries[] = {
        {QStringLiteral("teammeeting"), QString(), upper},
        {number.left(41), QStringLiteral("3"), callId},
        {QStringLiteral("Friseur"), QString(), QString()},
        {QStringLiteral("Besprechung mit dem Vorstand ueb"), QString(), longer},
        {QStringLiteral("Zahnarzt"), QString(), plain},
    };
    for (const int keyedFrom : {100, 1}) {
        SCOPED_TRACE(keyedFrom == 1 ? "by keys" : "row by row");
        Verwaltung::setKeyedSearchFrom(keyedFrom);
        PLMADODB::ClearRecordSet(calendar());
        prog().PIMCalendarCount = 0;
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.text.toStdString());
            phoneRow(start, false, e.text, e.typ);
            MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
            EXPECT_EQ(text(calendar(), "Text"), e.text);
            EXPECT_EQ(text(calendar(), "UID"), e.linkedTo);
            EXPECT_EQ(flag(calendar(), "PIM"), !e.linkedTo.isEmpty());
        }
        EXPECT_EQ(prog().PIMCalendarCount, 4);
    }
}

// A series' look-up tests every appointment of its hour, each against the
// entries of its own start: an entry read before its appointment was in the
// store is linked to it then.
TEST_F(CalendarLookupTest, ASeriesLookupLinksAnEarlierEntryOfAnotherStartInItsHour)
{
    const double start = at(2026, 3, 1, 10);
    const double later = at(2026, 3, 1, 10, 30);
    phoneRow(later, false, QStringLiteral("Beta"));
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    ASSERT_FALSE(flag(calendar(), "PIM"));

    addAppointment(QStringLiteral("Alpha"), start);
    const QString beta = addAppointment(QStringLiteral("Beta"), later);
    phoneRow(start, true, QStringLiteral("Gamma"));
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    EXPECT_FALSE(flag(calendar(), "PIM"));
    calendar().MoveFirst();
    EXPECT_EQ(text(calendar(), "Text"), QStringLiteral("Beta"));
    EXPECT_EQ(text(calendar(), "UID"), beta);
    EXPECT_TRUE(flag(calendar(), "PIM"));
}

// The same start looked up again after the locale and its date format
// changed is asked for in the new form of it, which the store reads in that
// locale.
TEST_F(CalendarLookupTest, AStartLookedUpAgainAfterTheLocaleChangedIsFound)
{
    const QString before = locale::profileName();
    for (const char* profile : {"de-DE", "en-US", "de-DE"}) {
        SCOPED_TRACE(profile);
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(profile)));
        Registry_funktions::RegDateTimeFormatGet();
        PLMADODB::ClearRecordSet(calendar());
        for (int i = 1; i <= calendarItems()->Count();)
            calendarItems()->Item(i)->Delete();
        prog().PIMCalendarCount = 0;
        const QString id = addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
        phoneRow(at(2026, 3, 1, 10), false);
        MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
        EXPECT_EQ(text(calendar(), "UID"), id);
    }
    locale::setProfile(before);
    Registry_funktions::RegDateTimeFormatGet();
}

// The same start looked up again after the time format alone changed finds
// its appointment, whose row holds its time in the new form.
TEST_F(CalendarLookupTest, AStartLookedUpAgainAfterTheTimeFormatChangedIsFound)
{
    const QString before = prog().TimeFormatName;
    const double start = at(2026, 3, 1, 10);
    for (const char* format : {"hh:nn", "hh:nn:ss", "hh:nn"}) {
        SCOPED_TRACE(format);
        prog().TimeFormatName = QString::fromLatin1(format);
        PLMADODB::ClearRecordSet(calendar());
        for (int i = 1; i <= calendarItems()->Count();)
            calendarItems()->Item(i)->Delete();
        const QString id = addAppointment(QStringLiteral("Zahnarzt"), start);
        phoneRow(start, false);
        MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
        EXPECT_EQ(text(calendar(), "UID"), id);
    }
    prog().TimeFormatName = before;
}

TEST_F(CalendarLookupTest, OutlookNotInUseChangesNothing)
{
    addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    phoneRow(at(2026, 3, 1, 10), false);
    prog().OutlookAvailable = 0;
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar());
    EXPECT_FALSE(flag(calendar(), "PIM"));
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CalendarLookupTest, SingleReadOfARowThatIsNoSeriesChangesNothing)
{
    phoneRow(at(2026, 3, 1, 10), false);
    EXPECT_TRUE(MOSOutlook::vCalReadSingleOutlookEntry(nullptr, calendar()));
    EXPECT_EQ(date(calendar(), "Start"), at(2026, 3, 1, 10));
}

} // namespace
} // namespace oltest
