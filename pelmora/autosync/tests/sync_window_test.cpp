// The sync window of a calendar run: the default from/to text keeps the
// last second of its end, and a run that writes the phone into Outlook
// leaves the window as it found it.

#include "autosync_fixture.h"

#include "pelmora/foundation/calendar.h"

#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace autosynctest {
namespace {

using SyncWindow = AutoSyncTest;

TEST_F(SyncWindow, TheDefaultFromToTextReadsBackAsTheSameMoments)
{
    auto& p = prog();
    p.SyncEintraegevonbis.clear();
    AutoSync::CheckSyncWindowDefaults();
    const int tab = p.SyncEintraegevonbis.indexOf(QLatin1Char('\t'));
    ASSERT_GT(tab, 0) << p.SyncEintraegevonbis.toStdString();
    QString unit = QStringLiteral("ww"), count = QStringLiteral("1");
    oledate::Date today = oledate::Today();
    const oledate::Date end = Calendar::CalcDateAddNew(unit, count, today);
    EXPECT_EQ(oledate::CDate(p.SyncEintraegevonbis.left(tab)), oledate::Today());
    EXPECT_EQ(oledate::CDate(p.SyncEintraegevonbis.mid(tab + 1)), end) << p.SyncEintraegevonbis.toStdString();
    EXPECT_EQ(oledate::Second(end), 59);
}

// Phone entries in June, a window in March: Outlook is read over June for
// the run, and the window is March again afterwards, in every kind of run.
TEST_F(SyncWindow, WritingThePhoneIntoOutlookLeavesTheWindow)
{
    const oledate::Date start = oledate::DateSerial(2026, 3, 2);
    const oledate::Date end = oledate::DateSerial(2026, 3, 9) + oledate::TimeSerial(23, 59, 59);
    struct Case {
        const char* name;
        void (*run)();
        bool interactive;
    };
    const Case cases[] = {
        {"interactive", [] { AutoSync::SyncMain(); }, true},
        {"silent calendar", &AutoSync::SilentAutoSyncvCal, false},
        {"silent both", &AutoSync::SilendAutoSyncBoth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(QString::fromLatin1(c.name).replace(u' ', u'_'));
        ASSERT_EQ(image->addCalendarEntry(1, vcs({QStringLiteral("CATEGORIES:MISCELLANEOUS"),
                                                  QStringLiteral("DTSTART:20260610T100000"),
                                                  QStringLiteral("DTEND:20260610T110000"),
                                                  QStringLiteral("DESCRIPTION:Phone June")})),
                  com::S_OK);
        addAppointment(QStringLiteral("Phone June"), at(2026, 6, 10));
        auto& p = prog();
        p.SyncTyp = 3;
        p.SyncZeitraum = 3;
        p.SyncWindowStart = start;
        p.SyncWindowEnd = end;
        if (c.interactive) {
            p.GlobalCommandSilent = 0;
            AutoSync::setRunWindow(&window);
            window.setPickers(start, end);
            ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
        }
        c.run();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(p.SyncWindowStart, start);
        EXPECT_EQ(p.SyncWindowEnd, end);
        if (c.interactive) {
            EXPECT_EQ(window.start, start);
            EXPECT_EQ(window.end, end);
        }
        // The entry Outlook holds already is found there, not written again.
        EXPECT_EQ(int(storeDump().count(QStringLiteral("Phone June"))), 1) << storeDump().toStdString();
    }
}

// A daily phone call from 26 Feb at 07:30 for `count` days with 2 March (the
// window's first day) taken out: only an occurrence left in the window
// brings it into the store, once; a second complete sync writes nothing, and
// never a copy of it.
TEST_F(SyncWindow, APhoneSeriesWhoseOccurrenceInTheWindowIsTakenOutIsNotWrittenAgain)
{
    const QString text = QStringLiteral("8800444113833344930898360810634913841392911");
    struct Case {
        const char* name;
        int count;
        bool inStore; // the store holds the series, 2 March taken out too
        int held;     // appointments of the text in the store after each run
    };
    const Case cases[] = {
        {"none left in the window", 5, false, 0},
        {"none left, the store's copy", 5, true, 1},
        {"3 March left", 7, false, 1},
        {"3 March left, the store's copy", 7, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(QString::fromLatin1(c.name).replace(u' ', u'_').remove(u','));
        ASSERT_EQ(image->addCalendarEntry(1, vcs({QStringLiteral("CATEGORIES:PHONE CALL"),
                                                  QStringLiteral("DTSTART:20260226T073000Z"),
                                                  QStringLiteral("DTEND:20260226T080000Z"),
                                                  QStringLiteral("RRULE:D1 #%1").arg(c.count),
                                                  QStringLiteral("EXDATE:20260302T073000Z"),
                                                  QStringLiteral("DESCRIPTION:") + text})),
                  com::S_OK);
        if (c.inStore) {
            auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
            auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(items->Add());
            item->setSubject(text);
            item->setCategories(QStringLiteral("Call"));
            item->setStart(at(2026, 2, 26, 0) + oledate::TimeSerial(7, 30, 0));
            item->setEnd(at(2026, 2, 26, 0) + oledate::TimeSerial(8, 0, 0));
            auto pattern = item->GetRecurrencePattern();
            pattern->setRecurrenceType(outlook::olRecursDaily);
            pattern->setInterval(1);
            pattern->setDeletedOccurrences({at(2026, 3, 2, 0) + oledate::TimeSerial(7, 30, 0)});
            pattern->setPatternStartDate(oledate::DateSerial(2026, 2, 26));
            pattern->setStartTime(oledate::TimeSerial(7, 30, 0));
            pattern->setDuration(30);
            pattern->setOccurrences(c.count);
            item->Save();
        }
        for (const bool second : {false, true}) {
            SCOPED_TRACE(second ? "the second run" : "the first run");
            reopen();
            chooseCompleteSyncOfTwoWeeks();
            prog().Autodel = 0;
            const QString storeBefore = storeDump();
            AutoSync::SilendAutoSyncBoth();
            EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
            EXPECT_EQ(int(storeDump().count(QStringLiteral("Subject: ") + text)), c.held)
                << sides().toStdString();
            if (second) {
                EXPECT_EQ(logRows(), 0);
                EXPECT_EQ(storeDump(), storeBefore);
            }
        }
    }
}

// Whether a sync of another process could hold the phone now.
bool anotherProcessCanHoldThePhone()
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlx::ImageSyncHold hold([] { return false; });
        ::_exit(hold.held() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The window's sync holds the phone while it writes, and lets it go before
// its summary waits for the user to close it.
TEST_F(SyncWindow, TheWindowsSyncLetsThePhoneGoBeforeItsSummaryShows)
{
    struct AskingWindow : Window {
        std::optional<bool> phoneFree;
        void showSummary() override
        {
            Window::showSummary();
            phoneFree = anotherProcessCanHoldThePhone();
        }
    } asking;
    addAppointment(QStringLiteral("Store March"), at(2026, 3, 4));
    auto& p = prog();
    p.SyncTyp = 3;
    p.GlobalCommandSilent = 0;
    AutoSync::setRunWindow(&asking);
    asking.setPickers(p.SyncWindowStart, p.SyncWindowEnd);
    ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
    ASSERT_TRUE(anotherProcessCanHoldThePhone());
    p.LogPendingFlag = -1;
    AutoSync::SyncMain();
    AutoSync::setRunWindow(nullptr);
    ASSERT_TRUE(asking.phoneFree.has_value()) << asking.calls.join(u',').toStdString();
    EXPECT_TRUE(*asking.phoneFree);
}

// Another process's sync of the phone, holding it until the object ends.
class OtherSync {
public:
    OtherSync()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        int held[2];
        if (::pipe(held) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(fds[1]);
            ::close(held[0]);
            const rlx::ImageSyncHold hold([] { return false; });
            const char answer = hold.held() ? 'y' : 'n';
            (void)!::write(held[1], &answer, 1);
            char end = 0;
            (void)!::read(fds[0], &end, 1);
            ::_exit(0);
        }
        ::close(fds[0]);
        ::close(held[1]);
        m_end = fds[1];
        char answer = 0;
        m_held = ::read(held[0], &answer, 1) == 1 && answer == 'y';
        ::close(held[0]);
    }
    ~OtherSync()
    {
        if (m_end >= 0)
            ::close(m_end);
        int status = 0;
        if (m_child > 0)
            ::waitpid(m_child, &status, 0);
    }
    OtherSync(const OtherSync&) = delete;
    OtherSync& operator=(const OtherSync&) = delete;
    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    int m_end = -1;
    bool m_held = false;
};

// The window's sync behind another process's sync of the phone says that it
// waits; cancelled, it ends without changing anything.
TEST_F(SyncWindow, TheWindowsSyncCancelledWhileItWaitsForAnotherChangesNothing)
{
    addAppointment(QStringLiteral("Store March"), at(2026, 3, 4));
    auto& p = prog();
    p.SyncTyp = 3;
    p.GlobalCommandSilent = 0;
    AutoSync::setRunWindow(&window);
    window.setPickers(p.SyncWindowStart, p.SyncWindowEnd);
    ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
    const QString phoneBefore = phoneDump();
    const QString storeBefore = storeDump();
    {
        const OtherSync other;
        ASSERT_TRUE(other.held());
        progress.cancelAt = 1;
        boxes.expect(QStringLiteral("Another sync of this phone is running"));
        AutoSync::SyncMain();
    }
    AutoSync::setRunWindow(nullptr);
    EXPECT_TRUE(progress.texts.join(u'\n').contains(QStringLiteral("Waiting for another sync")))
        << progress.texts.join(u'\n').toStdString();
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_EQ(storeDump(), storeBefore);
}

} // namespace
} // namespace autosynctest
