// The phoneimage tool as a user runs it: its commands, exit statuses and
// dump, and two processes filling one phone book at once.

#include "platform/rlx/phoneimage.h"
#include "platform/system/testing/plain_user.h"
#include "platform/testsupport/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

class PhoneImageToolTest : public testsupport::TestEnv {
protected:
    QString image() const { return home() + QStringLiteral("/phone"); }

    // `plainUser`: file modes count as for any user, also where the tests
    // run as root.
    std::unique_ptr<QProcess> start(const QStringList& args, bool plainUser = false)
    {
        auto p = std::make_unique<QProcess>();
        if (plainUser)
            systemtesting::startAsPlainUser(*p);
        p->start(testsupport::buildPath(QStringLiteral(PHONEIMAGE_PATH)), args);
        return p;
    }

    static Result finish(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    Result run(const QStringList& args, bool plainUser = false) { return finish(*start(args, plainUser)); }

    void killAddersMidway(const std::function<void()>& meanwhile, int rounds);

    // One run of the tool: its exit status and a piece of its error output.
    struct RunCase {
        const char* name;
        QStringList args;
        int status;
        const char* err;
    };
    template <size_t N> void expectRuns(const RunCase (&cases)[N])
    {
        for (const RunCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Result r = run(c.args);
            EXPECT_EQ(r.status, c.status);
            EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
        }
    }

    // An image with room for `capacity` cards, and the arguments that add
    // one card `times` times.
    QStringList imageAndAdds(int capacity, int times)
    {
        rlx::PhoneDescription d;
        d.phonebookCapacity = capacity;
        rlx::PhoneImage::create(image(), d);
        const QString vcf = writeInput("a.vcf", "BEGIN:VCARD\r\nN:Same\r\nEND:VCARD\r\n");
        QStringList args{"add-card", image()};
        for (int i = 0; i < times; ++i)
            args << vcf;
        return args;
    }

    QString writeInput(const QString& name, const QByteArray& bytes)
    {
        const QString path = home() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(PhoneImageToolTest, CreateFillAndDump)
{
    ASSERT_EQ(run({"create", image(), "--model", "K9", "--range", "0", "9", "--capacity", "5"}).status, 0);

    const QString vcs = writeInput("e.vcs", "BEGIN:VCALENDAR\r\nSUMMARY:Caf\xE9\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(run({"add-cal", image(), "0", vcs}).status, 0);
    const QString vcf = writeInput("a.vcf", "BEGIN:VCARD\r\nN:Ann\r\nEND:VCARD\r\n");
    const Result cards = run({"add-card", image(), vcf, vcf});
    EXPECT_EQ(cards.status, 0);
    EXPECT_EQ(cards.out, "1.vcf\n2.vcf\n");

    const Result dump = run({"dump", image()});
    ASSERT_EQ(dump.status, 0);
    EXPECT_TRUE(dump.out.startsWith("[phone.ini]\nmanufacturer=Orvanta\nmodel=K9\n"))
        << dump.out.toStdString();
    EXPECT_TRUE(dump.out.contains("calendar-first=0\ncalendar-last=9\n"));
    EXPECT_TRUE(dump.out.contains("[telecom/cal/0.vcs]\nBEGIN:VCALENDAR\nSUMMARY:Café\nEND:VCALENDAR\n"));
    EXPECT_TRUE(dump.out.contains("[telecom/pb/1.vcf]\nBEGIN:VCARD\nN:Ann\nEND:VCARD\n[telecom/pb/2.vcf]\n"));
    EXPECT_TRUE(dump.out.endsWith("[telecom/pb/info.log]\nMANU:Orvanta\nMOD:K9\nMAXIMUM-RECORDS:5\n"
                                  "TOTAL-RECORDS:2\nLAST-USED-INDEX:2\n"))
        << dump.out.toStdString();
}

TEST_F(PhoneImageToolTest, ExitStatusesForUsageErrorsAndRefusals)
{
    ASSERT_EQ(run({"create", image(), "--range", "1", "2", "--capacity", "1"}).status, 0);
    const QString vcs = writeInput("e.vcs", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    const QString vcf = writeInput("a.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
    const RunCase cases[] = {
        {"no command", {}, 2, "usage:"},
        {"unknown command", {"frobnicate", image()}, 2, "usage:"},
        {"bad create option", {"create", home() + "/other", "--range", "1"}, 2, "usage:"},
        {"image exists", {"create", image()}, 1, "exists already"},
        {"index not a number", {"add-cal", image(), "x", vcs}, 2, "usage:"},
        {"index out of range", {"add-cal", image(), "3", vcs}, 1, "ATC_E_INVALIDINDEX"},
        {"missing input", {"add-cal", image(), "1", home() + "/none.vcs"}, 1, "cannot read"},
        {"no image", {"dump", home() + "/nothing"}, 1, "no phone image"},
        {"bad fault rule", {"fault", image(), "add", "ReadCalendar hr=E_FAIL"}, 2, "unknown method"},
        {"phone book full", {"add-card", image(), vcf, vcf}, 1, "ATC_E_MEMORYFULL"},
        {"line break in an option",
         {"create", home() + "/other", "--model", "K9\ncalendar-first=-5"},
         1,
         "Invalid phone description"},
        {"more cards than the phone counts",
         {"create", home() + "/other", "--capacity", "40000"},
         1,
         "phonebook-capacity is 40000, more than the 32767 cards the phone can count"},
        {"more calendar places than the phone counts",
         {"create", home() + "/other", "--range", "0", "32767"},
         1,
         "make 32768 calendar places, more than the 32767 the phone can count"},
        {"as many as the phone counts",
         {"create", home() + "/largest", "--range", "0", "32766", "--capacity", "32767"},
         0,
         ""},
    };
    expectRuns(cases);
}

TEST_F(PhoneImageToolTest, PictureAndMelodiesGoThroughThePhonesChecks)
{
    ASSERT_EQ(run({"create", image()}).status, 0);
    const QString bmp = writeInput("p.bmp", QByteArray("BM") + QByteArray(60, '\0'));
    const QString mid = writeInput("t.mid", QByteArray("MThd") + QByteArray(10, '\1'));
    const QString text = writeInput("x.txt", "not a picture");
    const RunCase cases[] = {
        {"picture", {"set-picture", image(), bmp}, 0, ""},
        {"melody", {"add-melody", image(), "1", mid}, 0, ""},
        {"not a BMP", {"set-picture", image(), text}, 1, "E_INVALIDARG"},
        {"not a MIDI file", {"add-melody", image(), "1", text}, 1, "E_INVALIDARG"},
        {"slot out of range", {"add-melody", image(), "9", mid}, 1, "ATC_E_INVALIDINDEX"},
        {"slot not a number", {"add-melody", image(), "x", mid}, 2, "usage:"},
    };
    expectRuns(cases);
    const QString dump = run({"dump", image()}).out;
    EXPECT_TRUE(dump.contains("[picture.bmp] 62 bytes\n")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("[melody/1.mid] 14 bytes\n")) << dump.toStdString();
}

TEST_F(PhoneImageToolTest, FaultRulesAreAddedListedAndCleared)
{
    ASSERT_EQ(run({"create", image()}).status, 0);
    EXPECT_EQ(
        run({"fault", image(), "add", "readcalendarentry  index=3 hr=ATC_E_NOTFOUND", "gone after=2"}).status,
        0);
    EXPECT_EQ(run({"fault", image(), "add", "create class=rlxports times=1 hr=0x8007000E"}).status, 0);
    EXPECT_EQ(run({"fault", image(), "list"}).out,
              "ReadCalendarEntry index=3 hr=ATC_E_NOTFOUND\ngone after=2\n"
              "create class=RLXPorts times=1 hr=0x8007000E\n");
    EXPECT_EQ(run({"fault", image(), "clear"}).status, 0);
    EXPECT_EQ(run({"fault", image(), "list"}).out, "");
}

TEST_F(PhoneImageToolTest, ControlBytesAreShownEscapedAndTheRestFollows)
{
    ASSERT_EQ(run({"create", image()}).status, 0);
    const QString vcf = writeInput("nul.vcf", QByteArray("BEGIN:VCARD\r\nN:A\0B\x1b\r\nEND:VCARD\r\n", 32));
    ASSERT_EQ(run({"add-card", image(), vcf}).status, 0);
    const Result dump = run({"dump", image()});
    EXPECT_EQ(dump.status, 0);
    EXPECT_TRUE(dump.out.contains(
        "[telecom/pb/1.vcf]\nBEGIN:VCARD\nN:A\\x00B\\x1B\nEND:VCARD\n[telecom/pb/info.log]\n"))
        << dump.out.toStdString();
    EXPECT_TRUE(dump.out.endsWith("LAST-USED-INDEX:1\n")) << dump.out.toStdString();

    QFile plan(image() + "/faults.txt");
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(QByteArray("GetPhoneName hr=E_FAIL\0x\nPlayRingTone hr=E_FAIL\n", 48));
    plan.close();
    EXPECT_EQ(run({"fault", image(), "list"}).out, "GetPhoneName hr=E_FAIL\\x00x\nPlayRingTone hr=E_FAIL\n");

    // Files another program named with a byte that is not UTF-8, with a
    // line break, and with the text of such an escape: each is shown apart
    // from the others, a backslash of the name as "\\". A character past
    // U+FFFF is text, its second half no byte (U+1F480 and U+1F4FF end in
    // the halves that stand for bytes 0x80 and 0xFF).
    const QByteArray names[] = {"30\xE9.vcf",  "30\xE8.vcf", "a\nb.vcf", "a\x80.vcf", "a\\x80.vcf",
                                "\xF0\x9F\x92\x80.vcf", "\xF0\x9F\x93\xBF.vcf"};
    QList<QByteArray> files;
    for (const QByteArray& name : names) {
        files << QFile::encodeName(image()) + "/telecom/pb/" + name;
        const int fd = ::open(files.last().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "card", 4), 4);
        ::close(fd);
    }
    const Result named = run({"dump", image()});
    // Names that are no text are the test's own to take away.
    for (const QByteArray& file : files)
        ::unlink(file.constData());
    EXPECT_EQ(named.status, 0) << named.err.toStdString();
    EXPECT_TRUE(named.out.contains("[telecom/pb/30\\xE8.vcf]\ncard\n[telecom/pb/30\\xE9.vcf]\ncard\n"))
        << named.out.toStdString();
    for (const char* shown : {"[telecom/pb/a\\nb.vcf]\ncard\n", "[telecom/pb/a\\x80.vcf]\ncard\n",
                              "[telecom/pb/a\\\\x80.vcf]\ncard\n", "[telecom/pb/\xF0\x9F\x92\x80.vcf]\ncard\n",
                              "[telecom/pb/\xF0\x9F\x93\xBF.vcf]\ncard\n"})
        EXPECT_TRUE(named.out.contains(QString::fromUtf8(shown))) << shown << "\n" << named.out.toStdString();
}

TEST_F(PhoneImageToolTest, LinksInTheImageAreRefused)
{
    ASSERT_EQ(run({"create", image()}).status, 0);
    const QString secret = writeInput("secret", "secret");
    const QString info = image() + "/telecom/pb/info.log";
    ASSERT_TRUE(QFile::remove(info));
    ASSERT_TRUE(QFile::link(secret, info));
    const QString vcf = writeInput("a.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
    const RunCase cases[] = {
        {"dump", {"dump", image()}, 1, "E_ACCESSDENIED"},
        {"add-card", {"add-card", image(), vcf}, 1, "E_ACCESSDENIED"},
    };
    expectRuns(cases);
    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "secret");
}

// What the tool reads is a plain file it can hold: a pipe, a device, a
// folder or a file over 16 MB is refused at once by its name, and the
// phone stays as it was.
TEST_F(PhoneImageToolTest, WhatIsReadIsAPlainFileOfASizeTheToolHolds)
{
    ASSERT_EQ(run({"create", image()}).status, 0);
    const QString vcf = writeInput("a.vcf", "BEGIN:VCARD\r\nN:Kept\r\nEND:VCARD\r\n");
    ASSERT_EQ(run({"add-card", image(), vcf}).status, 0);
    const QString before = run({"dump", image()}).out;
    const QString pipe = home() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString big = writeInput("big.mid", {});
    ASSERT_TRUE(QFile::resize(big, (qint64(16) << 20) + 1));
    const struct {
        QString file;
        QString why;
    } inputs[] = {
        {pipe, "it is a pipe"},
        {"/dev/zero", "it is a device"},
        {home(), "it is a folder"},
        {big, "it holds 16777217 bytes, more than the 16777216 bytes that are read"},
    };
    for (const auto& input : inputs) {
        for (const QStringList& words : {QStringList{"add-card", image(), input.file},
                                         QStringList{"add-cal", image(), "1", input.file},
                                         QStringList{"set-picture", image(), input.file},
                                         QStringList{"add-melody", image(), "0", input.file}}) {
            SCOPED_TRACE(words.join(u' ').toStdString());
            const Result r = run(words);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, QStringLiteral("cannot read %1: %2\n").arg(input.file, input.why));
        }
    }
    EXPECT_EQ(run({"dump", image()}).out, before);
}

// A phone the user may only read, and a link planted as its lock file: the
// tool says what it found and what to do; the phone stays as it was.
TEST_F(PhoneImageToolTest, AnUnusableLockFileIsToldWithWhatToDo)
{
    ASSERT_EQ(run({"create", image()}).status, 0);
    const QString vcf = writeInput("a.vcf", "BEGIN:VCARD\r\nN:Kept\r\nEND:VCARD\r\n");
    ASSERT_EQ(run({"add-card", image(), vcf}).status, 0);
    const QString before = run({"dump", image()}).out;
    const QString lock = image() + "/.lock";

    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0444), 0);
    const Result readOnly = run({"dump", image()}, true);
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(readOnly.err, QStringLiteral("ATC_E_PHONEFAILURE: The phone's lock file %1 cannot be written (Permission "
                                           "denied), and every use of the phone, a look at it too, takes that lock: let "
                                           "this user write the phone image's folder and its files, or use a copy of "
                                           "it.\n")
                                .arg(lock));
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);

    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QFile::link(vcf, lock));
    const QString linked = QStringLiteral("ATC_E_PHONEFAILURE: %1 is a link, not the phone's lock file: remove it, and "
                                          "the next use of the phone makes its lock file anew.\n")
                               .arg(lock);
    for (const QStringList& words : {QStringList{"dump", image()}, QStringList{"add-card", image(), vcf}}) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const Result r = run(words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, linked);
    }
    const Result fault = run({"fault", image(), "clear"});
    EXPECT_EQ(fault.status, 1);
    EXPECT_EQ(fault.err, linked.section(u' ', 1));
    ASSERT_TRUE(QFile::remove(lock));
    EXPECT_EQ(run({"dump", image()}).out, before);
    QFile card(vcf);
    ASSERT_TRUE(card.open(QIODevice::ReadOnly));
    EXPECT_EQ(card.readAll(), "BEGIN:VCARD\r\nN:Kept\r\nEND:VCARD\r\n");
}

// Adders killed at different moments: the next run finds as many cards as
// info.log counts, and no file but cards and info.log in the phone book.
// `meanwhile` runs while each adder adds, before it is killed.
void PhoneImageToolTest::killAddersMidway(const std::function<void()>& meanwhile, int rounds)
{
    const QStringList args = imageAndAdds(5000, 400);
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        auto adder = start(args);
        int lines = 0;
        while (lines < 3 * (round % 12 + 1) && adder->waitForReadyRead(10000))
            lines += adder->readAllStandardOutput().count('\n');
        meanwhile();
        // Somewhere inside one of the next adds.
        QThread::usleep(static_cast<unsigned long>(round * 7 % 12) * 170);
        adder->kill();
        adder->waitForFinished(10000);

        const Result dump = run({"dump", image()});
        ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
        const QStringList entries = QDir(image() + "/telecom/pb").entryList(QDir::Files | QDir::Hidden);
        const QStringList cards = QDir(image() + "/telecom/pb").entryList({"*.vcf"}, QDir::Files);
        EXPECT_EQ(entries.size(), cards.size() + 1) << entries.join(u' ').toStdString();
        EXPECT_TRUE(dump.out.contains(QStringLiteral("TOTAL-RECORDS:%1\n").arg(cards.size())))
            << cards.size() << dump.out.right(120).toStdString();
        EXPECT_EQ(dump.out.count(QLatin1String("[telecom/pb/")), cards.size() + 1);
    }
}

TEST_F(PhoneImageToolTest, AnAdderKilledMidwayLeavesAConsistentPhoneBook)
{
    killAddersMidway([] {}, 12);
}

// Another process reads the phone book while the adder runs: it leaves the
// live adder's mark of its unfinished changes alone, so that the adder killed
// afterwards is still counted again.
TEST_F(PhoneImageToolTest, AReaderBesideAnAdderKeepsWhatTheAddersKillNeeds)
{
    killAddersMidway([this] {
        const Result beside = run({"dump", image()});
        EXPECT_EQ(beside.status, 0) << beside.err.toStdString();
    }, 36);
}

// A writer killed outright keeps its mark of unfinished changes, and with
// it the files its new cards were made of. Another program's empty card and
// calendar entry, added while the writer ran, are that program's own: the
// next program to open the image, a read-only dump, keeps them, and takes
// away only a card of the writer that a power cut left empty.
TEST_F(PhoneImageToolTest, AKilledWriterTakesNoOtherProgramsEmptyEntryWithIt)
{
    const QString emptyCard = writeInput("empty.vcf", QByteArray());
    const QString emptyEntry = writeInput("empty.vcs", QByteArray());
    for (int attempt = 1, cards = 4000;; ++attempt, cards *= 2) {
        SCOPED_TRACE(attempt);
        QDir(image()).removeRecursively();
        const QStringList args = imageAndAdds(cards + 10, cards);
        auto writer = start(args);
        for (int lines = 0; lines < 5 && writer->waitForReadyRead(10000);)
            lines += writer->readAllStandardOutput().count('\n');
        const Result card = run({"add-card", image(), emptyCard});
        ASSERT_EQ(card.status, 0) << card.err.toStdString();
        const QString cardName = card.out.trimmed();
        const Result entry = run({"add-cal", image(), "1", emptyEntry});
        ASSERT_EQ(entry.status, 0) << entry.err.toStdString();
        const bool writing = writer->state() == QProcess::Running;
        writer->kill();
        writer->waitForFinished(10000);
        const QStringList markers =
            QDir(image() + "/.tmp").entryList({"b*"}, QDir::Files | QDir::Hidden | QDir::System);
        // A writer that ended before the kill is tried again with more cards.
        if (!writing || markers.isEmpty()) {
            ASSERT_LT(attempt, 4) << "the writer always ended before it was killed";
            continue;
        }
        // What a power cut leaves of a new card whose bytes had not reached
        // the disk: its name, and no bytes.
        const QString lost = image() + "/telecom/pb/1.vcf";
        ASSERT_TRUE(QFile(lost).resize(0));

        const Result dump = run({"dump", image()});
        ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
        EXPECT_TRUE(QFile::exists(image() + "/telecom/pb/" + cardName)) << cardName.toStdString();
        EXPECT_TRUE(dump.out.contains("[telecom/pb/" + cardName + "]\n[")) << cardName.toStdString();
        EXPECT_TRUE(QFile::exists(image() + "/telecom/cal/1.vcs"));
        EXPECT_FALSE(QFile::exists(lost));
        const qsizetype left = QDir(image() + "/telecom/pb").entryList({"*.vcf"}, QDir::Files).size();
        EXPECT_TRUE(dump.out.contains(QStringLiteral("TOTAL-RECORDS:%1\n").arg(left))) << left;
        return;
    }
}

TEST_F(PhoneImageToolTest, TwoProcessesAddingAtOnceLoseNothing)
{
    const QStringList args = imageAndAdds(500, 50);

    auto first = start(args);
    auto second = start(args);
    const Result a = finish(*first);
    const Result b = finish(*second);
    ASSERT_EQ(a.status, 0) << a.err.toStdString();
    ASSERT_EQ(b.status, 0) << b.err.toStdString();

    const QStringList names = (a.out + b.out).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(names.size(), 100);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 100);
    const QStringList files = QDir(image() + "/telecom/pb").entryList({"*.vcf"}, QDir::Files);
    EXPECT_EQ(files.size(), 100);
    QFile info(image() + "/telecom/pb/info.log");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray log = info.readAll();
    EXPECT_TRUE(log.contains("TOTAL-RECORDS:100\r\n")) << log.constData();
    EXPECT_TRUE(log.contains("LAST-USED-INDEX:100\r\n")) << log.constData();
}

} // namespace
