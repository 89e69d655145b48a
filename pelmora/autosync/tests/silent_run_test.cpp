// Silent runs end to end against a phone image and a PIM store: every sync
// type with every date window, the state both sides are left in, a second
// run right after, and a phone failure at each call of a run in turn.

#include "autosync_fixture.h"

namespace autosynctest {
namespace {

struct Case {
    int16_t syncTyp;
    int16_t window;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "type " << c.syncTyp << ", window " << c.window;
}

class SilentRun : public AutoSyncTest, public ::testing::WithParamInterface<Case> {
protected:
    void seed()
    {
        ASSERT_EQ(image->addCalendarEntry(1, meeting(3, 3, QStringLiteral("Phone A"))), com::S_OK);
        ASSERT_EQ(image->addCalendarEntry(2, meeting(6, 10, QStringLiteral("Phone C"))), com::S_OK);
        ASSERT_EQ(image->addCard(card(QStringLiteral("Adams"), QStringLiteral("Ann"), QStringLiteral("02281"))),
                  com::S_OK);
        ASSERT_EQ(image->addCard(card(QStringLiteral("Baker"), QStringLiteral("Bob"), QStringLiteral("02282"))),
                  com::S_OK);
        addAppointment(QStringLiteral("Store D"), at(2026, 3, 4));
        addAppointment(QStringLiteral("Store E"), at(2026, 3, 12));
        addAppointment(QStringLiteral("Store F"), at(2026, 8, 1));
        addContact(QStringLiteral("Baker"), QStringLiteral("Bob"), QStringLiteral("02282"));
        addContact(QStringLiteral("Clark"), QStringLiteral("Cid"), QStringLiteral("02283"));
        addContact(QStringLiteral("Dunn"), QStringLiteral("Dee"), QStringLiteral("02284"));
    }
    void settings(const Case& c)
    {
        auto& p = prog();
        p.SyncTyp = c.syncTyp;
        p.SyncZeitraum = c.window;
        p.SyncEintraegeab = oledate::DateSerial(2026, 3, 1);
        p.SyncEintraegevonbis = QStringLiteral("01.03.2026\t31.03.2026");
        p.SyncTageWochenMonate = 1;
        p.SyncnaechstenAnzahl = 2;
        p.Autodel = 1;
    }
    void runBoth(const Case& c)
    {
        reopen();
        settings(c);
        AutoSync::SilendAutoSyncBoth();
        EXPECT_EQ(prog().AutoSyncRunning, 0);
        EXPECT_EQ(prog().Autodel, 1);
    }
    // A run that reached its end leaves its tables empty, wherever its walks
    // left them standing.
    static void expectTablesEmptied()
    {
        EXPECT_EQ(prog().CalendarGridRecordset->RecordCount(), 0);
        EXPECT_EQ(prog().ContactGridRecordset->RecordCount(), 0);
    }
};

TEST_P(SilentRun, BothSidesAfterTheRunAndNothingMoreAfterASecondRun)
{
    const Case c = GetParam();
    seed();
    runBoth(c);
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    expectTablesEmptied();
    const QString first = sides();
    golden(QStringLiteral("both_t%1_w%2.txt").arg(c.syncTyp).arg(c.window), first);

    runBoth(c);
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    expectTablesEmptied();
    EXPECT_EQ(logRows(), 0) << "the second run transferred entries";
    EXPECT_EQ(sides().toStdString(), first.toStdString());
}

// A phone failure at the k-th phone call of a run, for k = 1, 2, ... until
// a run meets no failure: the run logs it, and a run after it leaves both
// sides as a run without a failure does.
TEST_P(SilentRun, APhoneFailureAtEachCallLosesAndDuplicatesNothing)
{
    const Case c = GetParam();
    seed();
    runBoth(c);
    runBoth(c);
    const QString expected = sides();

    for (int k = 0;; ++k) {
        fresh(QStringLiteral("fault%1").arg(k));
        seed();
        QString error;
        ASSERT_TRUE(image->setFaultPlan({QStringLiteral("* hr=ATC_E_PHONEFAILURE after=%1 times=1").arg(k)}, &error))
            << error.toStdString();
        runBoth(c);
        const bool fired = image->faultPlan().join(QString()).trimmed().isEmpty();
        if (fired) {
            // The run's log names the failure: a failed transfer or an error row.
            EXPECT_GT(errorRows() + failedTransfers(), 0) << "failure at call " << k;
        }
        ASSERT_TRUE(image->setFaultPlan({}, &error));
        runBoth(c);
        runBoth(c);
        EXPECT_EQ(sides().toStdString(), expected.toStdString()) << "failure at call " << k;
        if (!fired)
            break;
        ASSERT_LT(k, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(TypesAndWindows, SilentRun,
                         ::testing::Values(Case{1, 1}, Case{1, 2}, Case{1, 3}, Case{1, 4}, Case{2, 1}, Case{2, 2},
                                           Case{2, 3}, Case{2, 4}, Case{3, 1}, Case{3, 2}, Case{3, 3}, Case{3, 4},
                                           Case{4, 1}, Case{4, 2}, Case{4, 3}, Case{4, 4}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "type" + std::to_string(info.param.syncTyp) + "_window"
                                    + std::to_string(info.param.window);
                         });

} // namespace
} // namespace autosynctest
