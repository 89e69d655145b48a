// Another program's change of the phone image is seen by a program that
// keeps using the image, by the change count in the lock file and not by
// file times: the programs here see every file time in whole hours, as a
// file system with whole-second times shows a change within its second.

#include "platform/com/errorinfo.h"
#include "platform/rlx/tests/serverfixture.h"
#include "platform/testsupport/waiting.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace com;
using rlxtest::RlxServerTest;

// A program using the image in `dir` from start to end (tests/image_user.cpp),
// on a file system with coarse times.
class ImageUser {
public:
    explicit ImageUser(const QString& dir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), testsupport::buildPath(QStringLiteral(WHOLE_SECOND_TIMES_PATH)));
        env.insert(QStringLiteral("PLM_FILE_TIME_STEP"), QStringLiteral("3600"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        m_process.setProcessEnvironment(env);
        m_process.start(testsupport::buildPath(QStringLiteral(RLX_IMAGE_USER_PATH)), {dir});
        EXPECT_TRUE(m_process.waitForStarted(testsupport::kLongWaitMs));
    }
    ~ImageUser()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(testsupport::kLongWaitMs))
            m_process.kill();
    }
    void send(const QString& line)
    {
        m_process.write((line + u'\n').toUtf8());
        m_process.waitForBytesWritten(testsupport::kLongWaitMs);
    }
    // The answer to the line sent last, when it came in time.
    std::optional<QString> answer(int ms = testsupport::kLongWaitMs)
    {
        if (!m_process.canReadLine() && !testsupport::waitUntil([&] {
                return m_process.waitForReadyRead(5) || m_process.canReadLine() || m_process.state() != QProcess::Running;
            }, ms))
            return std::nullopt;
        if (!m_process.canReadLine())
            return std::nullopt;
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QString ask(const QString& line)
    {
        send(line);
        return answer().value_or(QStringLiteral("<no answer>"));
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

QString card(int i)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Name%1\r\nEND:VCARD\r\n").arg(i);
}

TEST_F(RlxServerTest, PhoneIniRewrittenInPlaceWithoutTheLockIsSeenAtTheNextCall)
{
    ImageUser user(m_dir);
    ASSERT_EQ(user.ask(QStringLiteral("capacity")), QStringLiteral("250"));
    // Another program writes the file over in place, to the same size, with
    // no lock taken: its times stay in the same step.
    for (const char* capacity : {"260", "250", "270"}) {
        QFile ini(m_dir + QStringLiteral("/phone.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        QByteArray text = ini.readAll();
        const qsizetype at = text.indexOf("phonebook-capacity=");
        ASSERT_GE(at, 0);
        text.replace(at + 19, 3, capacity);
        ini.seek(0);
        ini.write(text);
        ini.close();
        EXPECT_EQ(user.ask(QStringLiteral("capacity")), QLatin1String(capacity));
    }
}

TEST_F(RlxServerTest, ACardNumberAnotherProgramTookInAnotherLetterCaseIsNotGivenAgain)
{
    ImageUser user(m_dir);
    // Enough cards that the program has listed the book and knows its names.
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(user.ask(QStringLiteral("add-card ") + card(i).simplified()), QStringLiteral("%1.vcf").arg(i));
    // Another program takes number 42 and, later, 44 through the phone layer
    // (it takes the lock), while the first one goes on.
    {
        ImageUser other(m_dir);
        ASSERT_EQ(other.ask(QStringLiteral("write \\telecom\\pb\\42.VCF other")), QStringLiteral("0x00000000"));
    }
    EXPECT_EQ(user.ask(QStringLiteral("add-card ") + card(41).simplified()), QStringLiteral("41.vcf"));
    {
        ImageUser other(m_dir);
        ASSERT_EQ(other.ask(QStringLiteral("write \\telecom\\pb\\44.Vcf other")), QStringLiteral("0x00000000"));
    }
    EXPECT_EQ(user.ask(QStringLiteral("add-card ") + card(43).simplified()), QStringLiteral("43.vcf"));
    EXPECT_EQ(user.ask(QStringLiteral("add-card ") + card(45).simplified()), QStringLiteral("45.vcf"));
    EXPECT_FALSE(QFile::exists(m_dir + QStringLiteral("/telecom/pb/42.vcf")));
    EXPECT_FALSE(QFile::exists(m_dir + QStringLiteral("/telecom/pb/44.vcf")));
}

TEST_F(RlxServerTest, AWalkWhoseLockFileWasReplacedTakesTheNewOneBeforeItWrites)
{
    ImageUser user(m_dir);
    ASSERT_EQ(user.ask(QStringLiteral("walk")), QString());
    ASSERT_EQ(user.ask(QStringLiteral("add-card ") + card(1).simplified()), QStringLiteral("1.vcf"));
    // The lock file removed and made anew (as a message tells a user to do
    // with a bad one), and another program takes the new one's lock.
    const QByteArray lockFile = QFile::encodeName(m_dir + QStringLiteral("/.lock"));
    ASSERT_EQ(::unlink(lockFile.constData()), 0);
    const int other = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // The walk's next write waits for the other program.
    user.send(QStringLiteral("add-card ") + card(2).simplified());
    bool answered = false;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        answered = QFile::exists(m_dir + QStringLiteral("/telecom/pb/2.vcf"));
        return answered || rlxtest::waitsForImageLock(m_dir);
    }));
    ::flock(other, LOCK_UN);
    ::close(other);
    EXPECT_FALSE(answered) << "the walk wrote while another program held the image's lock";
    EXPECT_EQ(user.answer(), QStringLiteral("2.vcf"));
    EXPECT_EQ(user.ask(QStringLiteral("end-walk")), QString());
    EXPECT_EQ(file(QStringLiteral("telecom/pb/2.vcf")), card(2).simplified().toLatin1());
}

// A program that keeps the image's lock and never lets it go (stopped, say):
// a call says at once what it waits for, gives up at the limit with what to
// do, and the call after the other let go works again.
TEST_F(RlxServerTest, ACallBehindAProgramThatKeepsTheLockSaysSoAndGivesUpAtTheLimit)
{
    auto s = store();
    ASSERT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList());
    const int other = ::open(QFile::encodeName(m_dir + QStringLiteral("/.lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    QStringList told;
    rlx::ImageWaits waits;
    waits.limit = std::chrono::milliseconds(400);
    waits.told = [&](const QString& what) { told << what; };
    rlx::setImageWaits(waits);
    struct PutBack {
        ~PutBack() { rlx::setImageWaits(rlx::ImageWaits()); }
    } putBack;
    HRESULT result = S_OK;
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf", &result), QStringList());
    EXPECT_EQ(result, rlx::code::PHONEFAILURE);
    const std::optional<com::ErrorInfo> info = com::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->description.contains(QStringLiteral("Another program has kept the phone")))
        << info->description.toStdString();
    EXPECT_EQ(told, QStringList({QStringLiteral("Waiting for the phone: another program is using it.")}));
    ::flock(other, LOCK_UN);
    ::close(other);
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf", &result), QStringList());
    EXPECT_EQ(result, S_OK);
}

} // namespace
