// A silent run with nothing changed since a clean one: it takes the mark
// that run left and ends exactly as a full run would; any change since makes
// the next run a full one that carries it.

#include "program_processes.h"

#include "pelmora/app/main_modul.h"
#include "pelmora/app/quiet_run.h"
#include "pelmora/foundation/program_state.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/system/clock.h"
#include "platform/testsupport/waiting.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

// Lan Nguyen's number is the one part that varies: two calls with different numbers give cards
// that are otherwise the same, so a change of a single contact can be staged. The tests search for
// its digits, such as "3826 1234", so the spacing matters.
QByteArray threeCards(const QString& lansNumber)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Øberg;Søren;;;\r\nFN:Søren Øberg\r\n"
                          "TEL;TYPE=CELL:+45 20 12 34 56\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nguyen;Lan;;;\r\nFN:Lan Nguyen\r\n"
                          "TEL;TYPE=HOME:%1\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dvořák;Antonín;;;\r\nFN:Antonín Dvořák\r\n"
                          "TEL;TYPE=WORK:+420 2 1234 5678\r\nEND:VCARD\r\n")
        .arg(lansNumber)
        .toUtf8();
}

// The day comes from the real clock when the test runs. One arg() call fills both %1, so start and
// end fall on the same day: run on 30 June 2026, it gives 20260701T091500 to 20260701T100000.
QByteArray tomorrowsAppointment()
{
    const QString day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//Calendar//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:dentist@elsewhere\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:%1T091500\r\nDTEND:%1T100000\r\nSUMMARY:Zahnarzt\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n")
        .arg(day)
        .toUtf8();
}

// The fixture of the tests that run whole syncs. The path helpers build on m_dir, not on m_home,
// so a test can point m_dir at a new folder for each of its cases. The members are public because
// the case tables' lambdas reach them through a QuietRun&, which protected access would not allow.
class QuietRun : public programs::StateFolderTest {
public:
    void SetUp() override
    {
        StateFolderTest::SetUp();
        m_dir = m_home.path();
    }

    // An empty phone of `capacity` contacts and a store with three contacts
    // and tomorrow's appointment, in the folder the test works in now.
    void prepare(int capacity = 1000)
    {
        // Set anew on each call because m_dir may have moved since the last one; the variable
        // would otherwise still name the folder of the case before.
        qputenv("CORVINA_HOME", QFile::encodeName(home()));
        ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone(), QStringLiteral("--capacity"),
                                        QString::number(capacity)},
                                       home())
                      .status,
                  0);
        ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
        // The import files have to be on disk before the imports below read them, and the store
        // has to exist before it can take them in.
        programs::write(path("my.vcf"), threeCards(QStringLiteral("+84 24 3826 1234")));
        programs::write(path("my.ics"), tomorrowsAppointment());
        ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("my.vcf")}).status, 0);
        ASSERT_EQ(pimstore({QStringLiteral("import-ics"), store(), path("my.ics")}).status, 0);
    }

    QString home() const { return m_dir; }
    QString path(const char* name) const { return QDir(m_dir).filePath(QString::fromUtf8(name)); }
    QString store() const { return path("pim.sqlite"); }
    QString phone() const { return path("phone"); }
    QString mark() const { return Main_Modul::quietRunMarkFile(home()); }
    // Runs the built program as a process of its own. An empty `in` means the folder the test
    // works in; the twin folder of a comparison is passed by name.
    Ran pelmora(const QStringList& words, const QString& in = QString())
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, in.isEmpty() ? home() : in);
    }
    Ran pimstore(const QStringList& words) { return programs::pimstore(words, home()); }
    // Returns a value, so it can only use EXPECT_: an ASSERT_ returns from its function without
    // one and would not compile here.
    QString phoneDump()
    {
        const Ran dumped = programs::phoneimage({QStringLiteral("dump"), phone()}, home());
        EXPECT_EQ(dumped.status, 0) << dumped.err.toStdString();
        return dumped.out;
    }

    // The mark dated back: a run that takes it leaves it so, a full run
    // writes it anew.
    void ageMark(const QString& file)
    {
        const QDateTime old(QDate(2001, 1, 1), QTime(12, 0));
        // setFileTime() needs an open file. ReadWrite opens it without cutting it off, where
        // WriteOnly alone would empty the mark and so spoil it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    static bool aged(const QString& file)
    {
        // A missing file has no valid time and reads as not aged, so a check that a mark is aged
        // also proves that it is still there.
        return QFileInfo(file).lastModified().date().year() == 2001;
    }

    // The first sync: the store's entries onto the empty phone.
    void firstSync()
    {
        // The order counts: the run writes the mark, so the mark can be dated back only
        // afterwards. From then on the year 2001 stands for "not written since the first sync".
        prepare();
        const Ran first = pelmora({QStringLiteral("BOTH")});
        ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
        ASSERT_TRUE(phoneDump().contains(QStringLiteral("Nguyen")));
        ASSERT_TRUE(QFileInfo::exists(mark()));
        ageMark(mark());
    }

    QString m_dir;
};

TEST_F(QuietRun, ARunWithNothingChangedTakesTheMarkAndEndsAsAFullRunWould)
{
    firstSync();
    // The same folder elsewhere, without the mark: its run is a full one.
    QTemporaryDir twin;
    ASSERT_TRUE(twin.isValid());
    // The "/." copies what is in the folder, hidden files included, into the twin that already
    // exists; -a keeps the times of the files, so both runs start from the same state.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), home() + QStringLiteral("/."), twin.path()}),
              0);
    ASSERT_TRUE(QFile::remove(Main_Modul::quietRunMarkFile(twin.path())));

    const Ran taken = pelmora({QStringLiteral("BOTH")});
    const Ran full = pelmora({QStringLiteral("BOTH")}, twin.path());
    // The two marks show which way each run went: ours still bears the year 2001, so it was taken,
    // while the twin's had been removed and exists again, so that run was a full one.
    EXPECT_TRUE(aged(mark()));
    EXPECT_TRUE(QFileInfo::exists(Main_Modul::quietRunMarkFile(twin.path())));
    EXPECT_EQ(taken.status, Main_Modul::Ok) << taken.err.toStdString();
    EXPECT_EQ(full.status, Main_Modul::Ok) << full.err.toStdString();
    // The texts are compared whole, so nothing a run prints here may depend on the folder it runs
    // in.
    EXPECT_EQ(taken.err, full.err);
    EXPECT_TRUE(taken.err.contains(QStringLiteral("Transfered data:\t\t0"))) << taken.err.toStdString();
    // Every file as the full run left its own (the marks differ: each names
    // its folder).
    auto ours = programs::files(home());
    auto theirs = programs::files(twin.path());
    // This name is spelled out because files() keys its result by the path within the folder; it
    // has to match the file that quietRunMarkFile() names.
    ours.remove(QStringLiteral("quietrun.mark"));
    theirs.remove(QStringLiteral("quietrun.mark"));
    // The names go first, so a file that only one side has is reported; the contents are then
    // compared one by one, so a failure names the file that differs.
    EXPECT_EQ(ours.keys(), theirs.keys());
    for (auto it = ours.begin(); it != ours.end(); ++it)
        EXPECT_TRUE(it.value() == theirs.value(it.key())) << it.key().toStdString();

    // And again: still nothing to do, nothing written.
    const auto before = programs::files(home());
    const Ran again = pelmora({QStringLiteral("BOTH")});
    EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
    EXPECT_TRUE(aged(mark()));
    EXPECT_EQ(programs::files(home()), before);
}

TEST_F(QuietRun, AnyChangeSinceMakesTheNextRunAFullOneThatCarriesIt)
{
    // `change` runs between the first sync and the next run, `carried` after that run. Both are
    // given the fixture when they are called, so their paths follow the folder of the current
    // case.
    struct Case {
        const char* what;
        QStringList words;
        std::function<void(QuietRun&)> change;
        std::function<void(QuietRun&)> carried;
    };
    const std::vector<Case> cases = {
        // (The store wins a difference under the settings of a first start.)
        {"a card on the phone, a digit of a number changed in place",
         {QStringLiteral("BOTH")},
         [](QuietRun& t) {
             const auto cards = programs::files(t.phone());
             for (auto it = cards.begin(); it != cards.end(); ++it) {
                 if (!it.value().contains("Nguyen"))
                     continue;
                 QByteArray card = it.value();
                 // Both numbers have the same length, so the file's size stays as it was and the
                 // change can't be noticed by size alone.
                 card.replace("3826 1234", "3826 1239");
                 ASSERT_EQ(card.size(), it.value().size());
                 programs::write(QDir(t.phone()).filePath(it.key()), card);
                 return;
             }
             FAIL() << "no card of Lan Nguyen on the phone";
         },
         [](QuietRun& t) {
             // The store still holds 1234, so a full run puts that back over the 1239 on the
             // phone; a run that took the mark would have left 1239 there.
             const QString phone = t.phoneDump();
             EXPECT_TRUE(phone.contains(QStringLiteral("3826 1234")) && !phone.contains(QStringLiteral("3826 1239")))
                 << phone.toStdString();
         }},
        {"the store, changed by another program",
         {QStringLiteral("BOTH")},
         [](QuietRun& t) {
             programs::write(t.path("changed.vcf"), threeCards(QStringLiteral("+84 24 3826 9999")));
             ASSERT_EQ(t.pimstore({QStringLiteral("import-vcf"), t.store(), t.path("changed.vcf")}).status, 0);
         },
         [](QuietRun& t) { EXPECT_TRUE(t.phoneDump().contains(QStringLiteral("3826 9999"))); }},
        {"a file put into the phone's folder",
         {QStringLiteral("BOTH")},
         [](QuietRun& t) { programs::write(QDir(t.phone()).filePath(QStringLiteral("note.txt")), "x"); },
         [](QuietRun&) {}},
        {"another command", {QStringLiteral("VCARD")}, [](QuietRun&) {}, [](QuietRun&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // m_dir has to move before firstSync(), which creates the phone and the store in whatever
        // folder it names. The new folder keeps one case's changes out of the next.
        m_dir = folder.path();
        firstSync();
        c.change(*this);
        // The last case changes no file, only the command, from BOTH to VCARD: a mark left by one
        // command must not serve another.
        const Ran next = pelmora(c.words);
        EXPECT_EQ(next.status, Main_Modul::Ok) << next.err.toStdString();
        EXPECT_FALSE(aged(mark()));
        c.carried(*this);
    }
}

TEST_F(QuietRun, ARunThatLeftContactsOffAFullPhoneLeavesNoMark)
{
    // Room for two of the store's three contacts, so one stays off the phone in each run.
    prepare(2);
    // The second run matters most: had the first left a mark, the second could take it and end
    // without telling again of the contact that is still missing.
    for (int run = 1; run <= 2; ++run) {
        const Ran ran = pelmora({QStringLiteral("VCARD")});
        EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("Contacts not on the phone (phone book full):\t\t1")))
            << run << ": " << ran.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(mark())) << run;
    }
}

// A write of another program while a run goes on may not have been seen by
// the run: the run leaves no mark then. Its own writes do not count.
TEST_F(QuietRun, AnotherProgramsWriteDuringTheRunLeavesNoMark)
{
    // These cases play the steps of a run inside the test process, so that a write can be placed
    // exactly between its beginning and its end.
    struct Case {
        const char* what;
        std::function<void(QuietRun&)> write;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"nobody's", [](QuietRun&) {}, true},
        {"this run's own, to the phone",
         [](QuietRun& t) {
             // Written through PhoneImage in this process, so it counts as the run's own. The last
             // case also adds a card to the phone, but through the phoneimage program, and must
             // cost the run its mark.
             EXPECT_EQ(rlx::PhoneImage(t.phone()).addCard(QStringLiteral("BEGIN:VCARD\r\nN:Own\r\nEND:VCARD\r\n")),
                       com::S_OK);
         },
         true},
        {"another program's, to the store",
         [](QuietRun& t) {
             programs::write(t.path("changed.vcf"), threeCards(QStringLiteral("+84 24 3826 9999")));
             EXPECT_EQ(t.pimstore({QStringLiteral("import-vcf"), t.store(), t.path("changed.vcf")}).status, 0);
         },
         false},
        {"another program's, to the phone",
         [](QuietRun& t) {
             programs::write(t.path("card.vcf"), "BEGIN:VCARD\r\nN:Other\r\nEND:VCARD\r\n");
             EXPECT_EQ(programs::phoneimage({QStringLiteral("add-card"), t.phone(), t.path("card.vcf")}, t.home()).status, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        m_dir = folder.path();
        // Only prepared, not synced: no mark exists yet, so one found at the end can only come
        // from leaveQuietRunMark().
        prepare();
        // prog() is state shared by the whole process, so it is reset before a case sets it up and
        // again after the case.
        prog().reset();
        Main_Modul::setQuietRunMarks(true);
        // Inside its own initializer the name `store` already means this variable, hence
        // this->store() for the path.
        const auto store = std::make_unique<outlook::PimStore>(this->store());
        prog().OutlookApp = store->application();
        // Nothing is proven without an earlier mark. The call stands before the write and
        // leaveQuietRunMark() after it, so that the write falls within the run.
        EXPECT_FALSE(Main_Modul::quietRunProven());
        c.write(*this);
        Main_Modul::leaveQuietRunMark(true);
        EXPECT_EQ(QFileInfo::exists(mark()), c.marked);
        // Done while `store` still lives, so that prog() does not keep the application of a store
        // that is already gone.
        prog().reset();
    }
}

// The mark itself, in this process: what changes it and what does not.
class QuietRunMark : public ::testing::Test {
public:
    // Also called by hand between the cases of a test. It writes the files back to their first
    // contents but does not clear the folder, so files that a case added stay.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Only the program's clock is held still here; the times of the files and m_since come
        // from the real one.
        platform::Clock::setManual(QDateTime(QDate(2026, 6, 10), QTime(9, 30)));
        QDir(m_home.path()).mkpath(QStringLiteral("phone/telecom/pb"));
        programs::write(file("phone/telecom/pb/1.vcf"), "BEGIN:VCARD\r\nN:Nguyen;Lan\r\nEND:VCARD\r\n");
        programs::write(file("pim.sqlite"), QByteArray(5000, 'a'));
        QDir(m_home.path()).mkpath(QStringLiteral("drive_c"));
        programs::write(file("drive_c/logFile.rtf"), "{\\rtf1 }");
        // Milliseconds turned into nanoseconds, taken after the files above are written.
        m_since = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    }
    void TearDown() override { prog().reset(); }

    QString file(const char* name) const { return m_home.filePath(QString::fromLatin1(name)); }
    // Marks compared are taken by one time, as a run tests the mark it finds.
    QByteArray mark() const
    {
        return Main_Modul::quietRunMark(m_home.path(), {file("drive_c/logFile.rtf")}, m_since);
    }

    QTemporaryDir m_home;
    qint64 m_since = 0;
};

TEST_F(QuietRunMark, EveryByteNameAndDayCountsButTheLogsAndLocksDoNot)
{
    struct Case {
        const char* what;
        std::function<void(QuietRunMark&)> change;
        bool changesMark;
    };
    // The two clock cases lie on either side of midnight: 23:59 on 10 June keeps the mark, 0:01 on
    // 11 June changes it. For lock files the place decides: pelmora.lock in the state folder does
    // not count, .lock in the phone's folder does.
    const std::vector<Case> cases = {
        {"nothing", [](QuietRunMark&) {}, false},
        {"a later hour of the day",
         [](QuietRunMark&) { platform::Clock::setManual(QDateTime(QDate(2026, 6, 10), QTime(23, 59))); }, false},
        {"the run's log", [](QuietRunMark& t) { programs::write(t.file("drive_c/logFile.rtf"), "{\\rtf1 more}"); }, false},
        {"a running program's lock file", [](QuietRunMark& t) { programs::write(t.file("pelmora.lock"), "1"); }, false},
        {"the mark file", [](QuietRunMark& t) { programs::write(Main_Modul::quietRunMarkFile(t.m_home.path()), "x"); },
         false},
        {"the next day", [](QuietRunMark&) { platform::Clock::setManual(QDateTime(QDate(2026, 6, 11), QTime(0, 1))); },
         true},
        {"one byte of a card, its size kept",
         [](QuietRunMark& t) { programs::write(t.file("phone/telecom/pb/1.vcf"), "BEGIN:VCARD\r\nN:Nguyen;Lam\r\nEND:VCARD\r\n"); },
         true},
        {"the last byte of the store",
         [](QuietRunMark& t) { programs::write(t.file("pim.sqlite"), QByteArray(4999, 'a') + 'b'); }, true},
        {"a card's name",
         [](QuietRunMark& t) { QFile::rename(t.file("phone/telecom/pb/1.vcf"), t.file("phone/telecom/pb/2.vcf")); }, true},
        {"an empty folder more", [](QuietRunMark& t) { QDir(t.m_home.path()).mkpath(QStringLiteral("phone/x")); }, true},
        {"a lock file inside the phone's folder", [](QuietRunMark& t) { programs::write(t.file("phone/.lock"), ""); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is the same for all cases, and what earlier ones added is still in it. Each
        // case is therefore measured against a mark taken just before its change, and a new case
        // must make a change that no earlier one has left behind.
        TearDown();
        SetUp();
        const QByteArray before = mark();
        // Two empty marks would be equal, and the cases that expect no change would then pass
        // without having compared anything.
        ASSERT_FALSE(before.isEmpty());
        c.change(*this);
        const QByteArray after = mark();
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after != before, c.changesMark);
    }
}

TEST_F(QuietRunMark, IsTakenAgainByTheTimeItNames)
{
    // Without a time given, the function picks one itself and names it in the mark. Read back and
    // passed in again, it must give the same mark byte for byte, as the folder has not changed.
    const QByteArray taken = Main_Modul::quietRunMark(m_home.path(), {file("drive_c/logFile.rtf")});
    const std::optional<qint64> since = Main_Modul::quietRunMarkSince(taken);
    ASSERT_TRUE(since);
    EXPECT_EQ(Main_Modul::quietRunMark(m_home.path(), {file("drive_c/logFile.rtf")}, since), taken);
    // The second line is where the time belongs; "abc" is no number, so no time comes back.
    EXPECT_FALSE(Main_Modul::quietRunMarkSince("pelmora quiet run 1\nabc\n"));
}

TEST_F(QuietRunMark, AFileThatStoodStillCountsByTimesThatAnyChangeMovesOn)
{
    // Taken by a time a day on, every file has stood still and is not read.
    const qint64 dayOn = (QDateTime::currentMSecsSinceEpoch() + 86'400'000) * 1'000'000;
    const auto markDayOn = [&] { return Main_Modul::quietRunMark(m_home.path(), {file("drive_c/logFile.rtf")}, dayOn); };
    const QByteArray before = markDayOn();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(markDayOn(), before);
    // The folder is the same, but the time is not: marks can only be compared when they were taken
    // by the same one.
    EXPECT_NE(markDayOn(), mark());
    // One byte of a card, its size kept, once the file system's clock has
    // moved past the card's time.
    const auto changed = [](const QString& path) {
        // The status change time is set by the system on each write and can't be set back by a
        // program as the modification time can. As a pair, seconds are compared first and
        // nanoseconds after.
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    };
    const auto card = changed(file("phone/telecom/pb/1.vcf"));
    // File times move on in steps, so two writes close together can bear the same one. The probe
    // is rewritten until its time is later than the card's; without this wait the change below
    // could leave the card's time, and so the mark, as it was.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        programs::write(file("drive_c/probe"), "x");
        return changed(file("drive_c/probe")) > card;
    }, 10000, 1));
    QFile::remove(file("drive_c/probe"));
    // The probe is gone and the mark is as before, though adding and removing it moved the times
    // of drive_c: a folder's own times do not count.
    EXPECT_EQ(markDayOn(), before);
    // "Lan" becomes "Lam" and the size stays the same, so only the file's times can give the
    // change away.
    programs::write(file("phone/telecom/pb/1.vcf"), "BEGIN:VCARD\r\nN:Nguyen;Lam\r\nEND:VCARD\r\n");
    EXPECT_NE(markDayOn(), before);
}

TEST_F(QuietRunMark, APipeOrALinkInTheFolderIsNamedNotOpened)
{
    // A pipe without a writer would keep a reader waiting; a link's target
    // lies outside the folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("phone/pipe")).constData(), 0600), 0);
    QTemporaryDir outside;
    programs::write(outside.filePath(QStringLiteral("target")), "one");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target")), file("phone/link")));
    const QByteArray before = mark();
    ASSERT_FALSE(before.isEmpty());
    // The text behind the link changes but the mark must not, which shows that the link is not
    // followed.
    programs::write(outside.filePath(QStringLiteral("target")), "two");
    EXPECT_EQ(mark(), before);
    // The old link has to go first, as QFile::link() does not replace an existing file. The new
    // one points to a name that does not exist, so the mark can differ only by where the link
    // points.
    QFile::remove(file("phone/link"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("other")), file("phone/link")));
    EXPECT_NE(mark(), before);
}

} // namespace
