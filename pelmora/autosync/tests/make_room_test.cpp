// "Outlook over phone" on a phone that must make room: phone-only entries
// leave the phone for the Outlook entries, every Outlook entry ends on the
// phone in one run, and a second run changes nothing.

#include "autosync_fixture.h"

namespace autosynctest {
namespace {

class MakeRoom : public AutoSyncTest {
protected:
    // Six calendar places.
    rlx::PhoneDescription description() const override
    {
        rlx::PhoneDescription d = AutoSyncTest::description();
        d.calendarLast = 6;
        return d;
    }
    void settings(int16_t syncTyp, int16_t window)
    {
        auto& p = prog();
        p.SyncTyp = syncTyp;
        p.SyncZeitraum = window;
        p.SyncEintraegeab = oledate::DateSerial(2026, 3, 1);
        p.SyncEintraegevonbis = QStringLiteral("01.03.2026\t31.03.2026");
        p.SyncTageWochenMonate = 1;
        p.SyncnaechstenAnzahl = 2;
    }
    void runBoth(int16_t syncTyp, int16_t window)
    {
        reopen();
        settings(syncTyp, window);
        AutoSync::SilendAutoSyncBoth();
    }
};

TEST_F(MakeRoom, EveryOutlookEntryIsOnThePhoneAfterOneRunAndTheNextChangesNothing)
{
    for (int16_t window = 1; window <= 4; ++window) {
        SCOPED_TRACE(window);
        fresh(QStringLiteral("window%1").arg(window));
        // Two appointments already on both sides, at the phone's first places.
        addAppointment(QStringLiteral("Both 1"), at(2026, 3, 3));
        addAppointment(QStringLiteral("Both 2"), at(2026, 3, 4));
        runBoth(2, window);
        ASSERT_EQ(events(phoneDump()), 2) << errorText().toStdString();
        // The phone fills up with entries of its own; Outlook gets three new ones.
        for (int i = 3; i <= 6; ++i)
            ASSERT_EQ(image->addCalendarEntry(i, meeting(3, i + 2, QStringLiteral("Phone %1").arg(i))), com::S_OK);
        for (int d : {5, 6, 7})
            addAppointment(QStringLiteral("New %1").arg(d), at(2026, 3, d));

        runBoth(1, window);
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        const QString phone = phoneDump();
        for (const char* subject : {"Both 1", "Both 2", "New 5", "New 6", "New 7"})
            EXPECT_EQ(phone.count(QString::fromLatin1(subject)), 1) << subject << "\n" << phone.toStdString();
        EXPECT_EQ(events(phone), 6);
        // The phone's own entries made the room, the first ones first.
        EXPECT_EQ(phone.count(QStringLiteral("Phone ")), 1);
        EXPECT_TRUE(phone.contains(QStringLiteral("Phone 6")));

        const QString after = sides();
        runBoth(1, window);
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(logRows(), 0) << "the second run transferred entries";
        EXPECT_EQ(sides().toStdString(), after.toStdString());
    }
}

// A phone full of Outlook entries: an earlier Outlook entry takes the place
// of the latest one, which stays in Outlook; the next run swaps nothing back.
TEST_F(MakeRoom, AnEarlierEntryTakesThePlaceOfTheLatest)
{
    for (int d = 4; d <= 9; ++d)
        addAppointment(QStringLiteral("Day %1").arg(d), at(2026, 3, d));
    runBoth(2, 1);
    ASSERT_EQ(events(phoneDump()), 6) << errorText().toStdString();
    addAppointment(QStringLiteral("Early"), at(2026, 3, 3));
    const QString store = storeDump();

    runBoth(1, 1);
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    const QString phone = phoneDump();
    for (const char* subject : {"Early", "Day 4", "Day 5", "Day 6", "Day 7", "Day 8"})
        EXPECT_EQ(phone.count(QString::fromLatin1(subject)), 1) << subject << "\n" << phone.toStdString();
    EXPECT_FALSE(phone.contains(QStringLiteral("Day 9")));
    EXPECT_EQ(storeDump().toStdString(), store.toStdString());

    const QString after = sides();
    runBoth(1, 1);
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    EXPECT_EQ(logRows(), 0) << "the second run transferred entries";
    EXPECT_EQ(sides().toStdString(), after.toStdString());
}

} // namespace
} // namespace autosynctest
