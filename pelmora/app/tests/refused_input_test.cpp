// What a silent run is given that it cannot take, run as a process as a
// user or a scheduler runs it: it ends by itself, says what it found and
// what to do, and leaves the store, the phone and every other entry as they
// were (or takes every entry it can).

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"

#include <QDate>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

class RefusedInput : public programs::StateFolderTest {
protected:
    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    QString store() const { return path("pim.sqlite"); }
    QString phone() const { return path("phone"); }
    // A run that waits for ever is stopped after 60 s and reads -1.
    Ran pelmora(const QStringList& words)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path(), 60000);
    }
    QString log() const { return QString::fromLatin1(programs::bytes(path("drive_c/logFile.rtf"))); }
    // The demo data, synced once: a further run has nothing to carry.
    void syncedDemo()
    {
        Main_Modul::ensureDemoData(m_home.path(), QDate::currentDate());
        const Ran first = pelmora({QStringLiteral("BOTH")});
        ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    }
};

// Words of any length: a run reads those it can cut off; one beyond the
// parse's 16-bit count ends the parse with the overflow, told with the word
// and what was not read, and the run goes on with the words before it.
TEST_F(RefusedInput, ArgumentsOfAnyLengthEndInAMessageOrARun)
{
    syncedDemo();
    const auto phoneFiles = programs::files(phone());
    const QByteArray storeBytes = programs::bytes(store());
    const struct {
        qsizetype length;
        int status;
        bool told;
    } cases[] = {
        {32766, Main_Modul::Ok, false},
        {32767, Main_Modul::RunErrors, true},
        // The longest one argument the system passes.
        {131071, Main_Modul::RunErrors, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const Ran ran = pelmora({QStringLiteral("BOTH"), QString(c.length, u'a'), QStringLiteral("CALLER=ME")});
        ASSERT_NE(ran.status, -1) << "the run did not end by itself";
        EXPECT_EQ(ran.status, c.status) << ran.err.left(2000).toStdString();
        const QString told = QStringLiteral("Overflow: the command line word beginning \"AAAAAAAAAAAAAAAAAAAA...\" has %1 "
                                            "characters, more than the 32766 a word may have; it and the words after it "
                                            "were not read.")
                                 .arg(c.length);
        EXPECT_EQ(ran.err.contains(told), c.told) << ran.err.left(2000).toStdString();
        EXPECT_EQ(log().contains(told), c.told);
        EXPECT_EQ(programs::files(phone()), phoneFiles);
        EXPECT_EQ(programs::bytes(store()), storeBytes);
    }
}

// A card of the phone too large for the reader (more lines than its 16-bit
// count): it is refused by its file with the reason, in the error output,
// the log and the summary, and stays on the phone as it is. An appointment
// with a text longer than a 16-bit position is read whole. Every other card
// and appointment of the run is taken, and a second run takes nothing twice.
TEST_F(RefusedInput, OneBadPhoneEntryCostsNoOther)
{
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, m_home.path()).status, 0);
    QStringList words{QStringLiteral("add-card"), phone()};
    const QByteArray cards[] = {
        "BEGIN:VCARD\r\nVERSION:1.0\r\nN:Alpha;Ann\r\nTEL;HOME:+491111\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:1.0\r\nN:Big;Bert\r\n" + QByteArray("NOTE:x\r\n").repeated(33000) + "END:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:1.0\r\nN:Gamma;Carl\r\nTEL;HOME:+493333\r\nEND:VCARD\r\n",
    };
    for (const QByteArray& card : cards) {
        words << path("card") + QString::number(words.size()) + QStringLiteral(".vcf");
        programs::write(words.last(), card);
    }
    ASSERT_EQ(programs::phoneimage(words, m_home.path()).status, 0);
    // Appointments as another program leaves them in the phone's folder.
    const QByteArray day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const auto appointment = [&](const QByteArray& text) {
        return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:" + day + "T100000\r\nDESCRIPTION:" + text +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    programs::write(path("phone/telecom/cal/1.vcs"), appointment("Dentist"));
    programs::write(path("phone/telecom/cal/2.vcs"), appointment(QByteArray(40000, 'x')));
    programs::write(path("phone/telecom/cal/3.vcs"), appointment("Dinner"));
    ASSERT_EQ(programs::pimstore({QStringLiteral("create"), store()}, m_home.path()).status, 0);
    // The complete sync: the phone's entries go into the store.
    namespace reg = Registry_funktions;
    ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                   reg::RegVariant(int32_t(4))));
    const QByteArray bigCard = programs::bytes(path("phone/telecom/pb/2.vcf"));
    ASSERT_EQ(bigCard, cards[1]);

    const Ran ran = pelmora({QStringLiteral("BOTH")});
    ASSERT_NE(ran.status, -1) << "the run did not end by itself";
    EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
    const QString refused = QStringLiteral("Overflow: the contact's text holds 33004 lines, more than the 32767 that "
                                           "are read");
    EXPECT_TRUE(ran.err.contains(QStringLiteral("pelmora: vCard.vCardParsEntryFromMobile: error 6: %1 (phone entry "
                                                "\\telecom\\pb\\2.vcf)\n")
                                     .arg(refused)))
        << ran.err.toStdString();
    EXPECT_FALSE(ran.err.contains(QStringLiteral("\\telecom\\cal\\2.vcs"))) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("Phone entries not read (see the log):\t\t\\telecom\\pb\\2.vcf\n")))
        << ran.err.toStdString();
    QString logged = log();
    logged.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    EXPECT_TRUE(logged.contains(QStringLiteral("phone entry \\telecom\\pb\\2.vcf : %1").arg(refused)));
    EXPECT_TRUE(logged.contains(QStringLiteral("The phone's entry \\telecom\\pb\\2.vcf was not read and stays on "
                                               "the phone as it is; the other entries were read. Check that entry on "
                                               "the phone.")));

    const QString taken = outlook::PimStore(store()).dump(false);
    for (const char* text : {"LastName: Alpha", "LastName: Gamma", "Subject: Dentist", "Subject: Dinner"})
        EXPECT_EQ(taken.count(QString::fromLatin1(text)), 1) << text << "\n" << taken.toStdString();
    EXPECT_EQ(taken.count(QString(40000, u'x')), 1);
    EXPECT_FALSE(taken.contains(QStringLiteral("Big")));
    EXPECT_EQ(programs::bytes(path("phone/telecom/pb/2.vcf")), bigCard);

    // Once more: what was taken is not taken again.
    const Ran again = pelmora({QStringLiteral("BOTH")});
    EXPECT_EQ(again.status, Main_Modul::RunErrors) << again.err.toStdString();
    const QString second = outlook::PimStore(store()).dump(false);
    for (const char* text : {"LastName: Alpha", "LastName: Gamma", "Subject: Dentist", "Subject: Dinner"})
        EXPECT_EQ(second.count(QString::fromLatin1(text)), 1) << text;
    EXPECT_EQ(second.count(QString(40000, u'x')), 1);
    EXPECT_EQ(programs::bytes(path("phone/telecom/pb/2.vcf")), bigCard);
}

// A link planted in the place of the program's lock file or the phone's:
// the run says what it found and what to do (after the phone's own result
// name), instead of "already running" or a bare "Automation error"; the
// file the link points to, the store and the phone stay as they were.
TEST_F(RefusedInput, APlantedLockLinkIsToldAsWhatItIs)
{
    syncedDemo();
    const auto phoneFiles = programs::files(phone());
    const QByteArray storeBytes = programs::bytes(store());
    programs::write(path("mine.txt"), "mine");
    const struct {
        const char* name;
        const char* lock;
        int status;
        QString said;
    } cases[] = {
        {"the program's lock", "pelmora.lock", Main_Modul::InitFailed,
         QStringLiteral("pelmora: Pelmora cannot tell whether another Pelmora runs on this state folder: %1 is in the way "
                        "of the lock file: it is a link, not a file; remove it, and start Pelmora again.\n")
             .arg(path("pelmora.lock"))},
        {"the phone's lock", "phone/.lock", Main_Modul::PhoneInfoFailed,
         QStringLiteral("pelmora: ATC.SetATCPort: error -2147213312: %1 is a link, not the phone's lock file: remove it, "
                        "and the next use of the phone makes its lock file anew.\n")
             .arg(path("phone/.lock"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(c.lock));
        ASSERT_TRUE(QFile::link(path("mine.txt"), path(c.lock)));
        const Ran ran = pelmora({QStringLiteral("BOTH")});
        ASSERT_NE(ran.status, -1) << "the run did not end by itself";
        EXPECT_EQ(ran.status, c.status) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(c.said)) << ran.err.toStdString();
        EXPECT_FALSE(ran.err.contains(QStringLiteral("already running"))) << ran.err.toStdString();
        // The log keeps the phone's result name first.
        if (QString(c.lock) == u"phone/.lock") {
            QString logged = log();
            logged.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            EXPECT_TRUE(logged.contains(QStringLiteral("ATC_E_PHONEFAILURE : ") + c.said.section(u' ', 4).trimmed()))
                << logged.toStdString();
        }
        EXPECT_EQ(programs::bytes(path("mine.txt")), "mine");
        ASSERT_TRUE(QFile::remove(path(c.lock)));
        EXPECT_EQ(programs::bytes(store()), storeBytes);
        auto now = programs::files(phone());
        now.remove(QStringLiteral(".lock"));
        auto before = phoneFiles;
        before.remove(QStringLiteral(".lock"));
        EXPECT_EQ(now, before);
    }
    // With the links gone, a run is a run again.
    EXPECT_EQ(pelmora({QStringLiteral("BOTH")}).status, Main_Modul::Ok);
}

// The disk that holds the phone fills up: the write that does not fit says
// so and what to do; the phone keeps its cards whole and the store the
// contact that was to be written. The phone lies on a small file system of
// its own, mounted for the run alone (in a mount namespace of its own).
TEST_F(RefusedInput, AFullDiskDuringPhoneWritesIsToldAsSuch)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "needs a mount namespace of its own (unshare -rm)";
    syncedDemo();
    programs::write(path("new.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Neu;Nora;;;\r\nFN:Nora Neu\r\n"
                                     "TEL;TYPE=HOME:+495555\r\nEND:VCARD\r\n");
    ASSERT_EQ(programs::pimstore({QStringLiteral("import-vcf"), store(), path("new.vcf")}, m_home.path()).status, 0);
    const QByteArray storeBefore = programs::bytes(store());
    const auto cardsBefore = programs::files(path("phone/telecom"));
    // The phone copied onto a file system of 1 MB, which a file then fills;
    // the run, and a copy of the phone as the run left it.
    const QString script = QStringLiteral(
        "set -e; cd \"$1\"; cp -a phone phone.saved; mount -t tmpfs -o size=1m tmpfs phone; "
        "cp -a phone.saved/. phone/; dd if=/dev/zero of=phone/.filler bs=4k 2>/dev/null || true; "
        "set +e; \"$2\" BOTH; status=$?; rm -f phone/.filler; cp -a phone/telecom phone.after; exit $status");
    QProcess process;
    programs::prepare(process, m_home.path());
    process.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                              QStringLiteral("sh"), m_home.path(),
                                              testsupport::buildPath(QStringLiteral(PELMORA_PATH))});
    const Ran ran = programs::finish(process, 60000);
    ASSERT_NE(ran.status, -1) << "the run did not end by itself";
    EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("The disk that holds the phone image %1 is full").arg(phone())))
        << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("what was to be written did not fit. Free some space on it, then sync "
                                                "again.")))
        << ran.err.toStdString();
    EXPECT_EQ(programs::files(path("phone.after")), cardsBefore);
    EXPECT_EQ(programs::bytes(store()), storeBefore);
    EXPECT_TRUE(outlook::PimStore(store()).dump(false).contains(QStringLiteral("LastName: Neu")));
}

// A state folder on a full disk: the start says that the disk is full and
// what to do, not that a lock file cannot be made, and leaves nothing
// behind. The folder lies on a small file system of its own, mounted for
// the run alone (in a mount namespace of its own).
TEST_F(RefusedInput, AStateFolderOnAFullDiskIsToldAsSuch)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "needs a mount namespace of its own (unshare -rm)";
    ASSERT_TRUE(QDir().mkpath(path("full")));
    const QString script =
        QStringLiteral("set -e; mount -t tmpfs -o size=1m tmpfs \"$1\"; dd if=/dev/zero of=\"$1/.filler\" "
                       "bs=4k 2>/dev/null || true; "
                       "set +e; CORVINA_HOME=\"$1/state\" \"$2\" BOTH; status=$?; rm -f \"$1/.filler\"; "
                       "echo \"left: $(ls -A \"$1\") [$(ls -A \"$1/state\")]\" >&2; exit $status");
    QProcess process;
    programs::prepare(process, m_home.path());
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                   QStringLiteral("sh"), path("full"), testsupport::buildPath(QStringLiteral(PELMORA_PATH))});
    const Ran ran = programs::finish(process, 60000);
    ASSERT_NE(ran.status, -1) << "the run did not end by itself";
    EXPECT_EQ(ran.status, Main_Modul::InitFailed) << ran.err.toStdString();
    const QString state = path("full/state");
    EXPECT_TRUE(
        ran.err.contains(QStringLiteral("the folder %1 cannot be written: the disk that holds it is full; "
                                        "free some space on it, then start Pelmora again\n")
                             .arg(state)))
        << ran.err.toStdString();
    EXPECT_FALSE(ran.err.contains(QStringLiteral("lock file"))) << ran.err.toStdString();
    // The state folder itself is all the run left, and it is empty.
    EXPECT_TRUE(ran.err.endsWith(QStringLiteral("left: state []\n"))) << ran.err.toStdString();
}

} // namespace
