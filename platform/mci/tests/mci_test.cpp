// The sequencer device: opening with its errors, the status items, playing
// into a WAV file with the end notification on the window's thread, and
// plays that end early without one.

#include "platform/mci/mci.h"
#include "platform/mci/testing/midi_bytes.h"
#include "platform/system/private_folder.h"
#include "platform/testsupport/waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace midibytes;
using namespace mci;

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "mci_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Stands for the window that gets the end of a play.
class Window : public QObject {
public:
    struct Notice {
        uint32_t code;
        MCIDEVICEID device;
        QThread* thread;
        QString wav;  // the rendering as it was when the end arrived
    };
    std::vector<Notice> notices;

    bool event(QEvent* e) override
    {
        if (e->type() != NotifyEvent::eventType())
            return QObject::event(e);
        const auto* n = static_cast<NotifyEvent*>(e);
        notices.push_back({n->code(), n->device(), QThread::currentThread(), renderFile(n->device())});
        return true;
    }

    // Runs the event loop until a notice came; the long limit only keeps a
    // broken build from hanging.
    bool waitForNotice()
    {
        return testsupport::waitUntil([this] { return !notices.empty(); }, 60000);
    }
};

// Counts the play notices that reach any object of the application.
class NoticeWatch : public QObject {
public:
    NoticeWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~NoticeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* target, QEvent* e) override
    {
        if (e->type() == NotifyEvent::eventType())
            ++seen;
        return QObject::eventFilter(target, e);
    }
    int seen = 0;
};

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qint64 frames = 0;
    int peak = 0;  // largest sample magnitude
    qint64 firstSound = -1;  // the first frame louder than a whisper
};

Wav readWav(const QString& path)
{
    Wav w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt ")
        return w;
    w.channels = qFromLittleEndian<quint16>(b.constData() + 22);
    w.rate = static_cast<int>(qFromLittleEndian<quint32>(b.constData() + 24));
    w.bits = qFromLittleEndian<quint16>(b.constData() + 34);
    const quint32 dataBytes = qFromLittleEndian<quint32>(b.constData() + 40);
    if (dataBytes != static_cast<quint32>(b.size() - 44) || w.channels != 2)
        return Wav();
    w.frames = dataBytes / 4;
    for (qsizetype i = 44; i + 1 < b.size(); i += 2) {
        const int sample = std::abs(int(qFromLittleEndian<qint16>(b.constData() + i)));
        w.peak = std::max(w.peak, sample);
        if (sample > 300 && w.firstSound < 0)
            w.firstSound = (i - 44) / 4;
    }
    return w;
}

class MciTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        mci::reset();
        setOutput(Output::File);
        // 480 ticks a quarter: half a second at the default tempo, then
        // twice as fast; 1.5 s long.
        tempoFile = write(QStringLiteral("tempo.mid"),
                          header(1, 2, 480) + chunk("MTrk", tempo(0, 500000) + tempo(960, 250000) + endOfTrack(0)) +
                              chunk("MTrk", note(0, 60, 480) + note(480, 62, 480) + note(0, 64, 480) + endOfTrack(0)));
    }
    void TearDown() override { mci::reset(); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    MCIDEVICEID open(const QString& file, MCIERROR* error = nullptr)
    {
        OpenParms p;
        p.deviceType = QStringLiteral("sequencer");
        p.elementName = file;
        const MCIERROR e = sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, p);
        if (error)
            *error = e;
        return e == 0 ? p.deviceId : 0;
    }
    uint32_t status(MCIDEVICEID id, uint32_t item, MCIERROR* error = nullptr)
    {
        StatusParms p;
        p.item = item;
        const MCIERROR e = sendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, p);
        if (error)
            *error = e;
        return p.returnValue;
    }
    MCIERROR play(MCIDEVICEID id, QObject* window, uint32_t flags = MCI_NOTIFY, uint32_t from = 0, uint32_t to = 0)
    {
        PlayParms p;
        p.callback = window;
        p.from = from;
        p.to = to;
        return sendCommand(id, MCI_PLAY, flags, p);
    }
    MCIERROR simple(MCIDEVICEID id, uint32_t command)
    {
        GenericParms p;
        return sendCommand(id, command, 0, p);
    }
    // Waits, without running the event loop, until the rendering reached
    // the end of the play.
    void waitForRenderingEnd(MCIDEVICEID id, uint32_t endMs)
    {
        QElapsedTimer t;
        t.start();
        while (status(id, MCI_STATUS_POSITION) < endMs && t.elapsed() < 60000)
            QThread::msleep(5);
        ASSERT_EQ(status(id, MCI_STATUS_POSITION), endMs);
    }

    QTemporaryDir dir;
    QString tempoFile;
};

TEST_F(MciTest, OpenSetStatusClose)
{
    const MCIDEVICEID id = open(tempoFile);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(openDeviceCount(), 1);
    SetParms set;
    set.timeFormat = MCI_FORMAT_MILLISECONDS;
    EXPECT_EQ(sendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, set), 0u);
    set.timeFormat = 3;
    EXPECT_EQ(sendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, set), MCIERR_BAD_TIME_FORMAT);

    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 1500u);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS), 2u);
    EXPECT_EQ(status(id, MCI_STATUS_CURRENT_TRACK), 1u);
    MCIERROR error = 0;
    status(id, 99, &error);
    EXPECT_EQ(error, MCIERR_UNSUPPORTED_FUNCTION);
    StatusParms noItem;
    EXPECT_EQ(sendCommand(id, MCI_STATUS, 0, noItem), MCIERR_MISSING_PARAMETER);

    EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
    EXPECT_EQ(openDeviceCount(), 0);
    status(id, MCI_STATUS_LENGTH, &error);
    EXPECT_EQ(error, MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(simple(id, MCI_CLOSE), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(simple(id, MCI_STOP), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(open(tempoFile), id + 1) << "ids are not used again";
}

TEST_F(MciTest, OpenRefusesWhatItCannotPlay)
{
    const QString notMidi = write(QStringLiteral("notes.txt"), "just text, no music");
    const QString broken = write(QStringLiteral("broken.mid"), header(0, 1, 96) + QByteArray("MTrk\0\0\0\x40", 8));
    // One tick lasts almost 17 s, the pause 8.5 years: past what a 32-bit
    // length in milliseconds can count.
    const QString endless = write(QStringLiteral("endless.mid"),
                                  header(0, 1, 1) + chunk("MTrk", tempo(0, 0xFFFFFF) + note(0, 60, 1) +
                                                                      endOfTrack(0x0FFFFFFF)));
    // What is no plain file: its size reads 0 (or nothing can be read
    // before a writer comes), and reading it would never end.
    const QString pipe = dir.filePath(QStringLiteral("pipe.mid"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString tooLarge = write(QStringLiteral("large.mid"), QByteArray(16 * 1024 * 1024 + 1, '\0'));
    const struct {
        const char* name;
        uint32_t flags;
        QString type;
        QString file;
        MCIERROR error;
    } cases[] = {
        {"no type", MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), tempoFile, MCIERR_MISSING_PARAMETER},
        {"no element", MCI_OPEN_TYPE, QStringLiteral("sequencer"), tempoFile, MCIERR_MISSING_PARAMETER},
        {"another device", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("waveaudio"), tempoFile,
         MCIERR_INVALID_DEVICE_NAME},
        {"no file", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("Sequencer"), dir.filePath(QStringLiteral("none.mid")),
         MCIERR_FILE_NOT_FOUND},
        {"empty name", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), QString(), MCIERR_FILE_NOT_FOUND},
        {"not a MIDI file", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), notMidi,
         MCIERR_INVALID_FILE},
        {"track past the end", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("SEQUENCER"), broken,
         MCIERR_INVALID_FILE},
        {"plays longer than a length can say", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"),
         endless, MCIERR_INVALID_FILE},
        {"an endless device", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), QStringLiteral("/dev/zero"),
         MCIERR_INVALID_FILE},
        {"a pipe", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), pipe, MCIERR_INVALID_FILE},
        {"a folder", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), dir.path(), MCIERR_INVALID_FILE},
        {"over 16 MB", MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, QStringLiteral("sequencer"), tooLarge, MCIERR_INVALID_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenParms p;
        p.deviceType = c.type;
        p.elementName = c.file;
        EXPECT_EQ(sendCommand(0, MCI_OPEN, c.flags, p), c.error);
        EXPECT_EQ(p.deviceId, 0u);
        EXPECT_EQ(openDeviceCount(), 0);
        QString text;
        EXPECT_TRUE(getErrorString(c.error, text));
        EXPECT_FALSE(text.isEmpty());
    }
    GenericParms wrong;
    EXPECT_EQ(sendCommand(0, MCI_OPEN, 0, wrong), MCIERR_UNRECOGNIZED_COMMAND);
}

TEST_F(MciTest, MissingSoundFontIsAClearErrorFromOpen)
{
    const QString missing = dir.filePath(QStringLiteral("fonts/GM.sf2"));
    setSoundFontPath(missing);
    MCIERROR error = 0;
    EXPECT_EQ(open(tempoFile, &error), 0u);
    EXPECT_EQ(error, MCIERR_NO_SOUNDFONT);
    EXPECT_EQ(openDeviceCount(), 0);
    QString text;
    ASSERT_TRUE(getErrorString(error, text, 1000));
    EXPECT_TRUE(text.contains(missing)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("timgm6mb-soundfont")));

    // A file that is there but is no sound font is the same.
    setSoundFontPath(tempoFile);
    EXPECT_EQ(open(tempoFile, &error), 0u);
    EXPECT_EQ(error, MCIERR_NO_SOUNDFONT);
}

TEST_F(MciTest, ErrorTextsFitTheirBuffer)
{
    QString text;
    EXPECT_TRUE(getErrorString(MCIERR_OUTOFRANGE, text, 10));
    EXPECT_EQ(text.size(), 9);
    EXPECT_FALSE(getErrorString(0x7777, text));
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(MciTest, PlayRendersTheWholeFileAndNotifiesOnTheWindowsThread)
{
    const MCIDEVICEID id = open(tempoFile);
    ASSERT_NE(id, 0u);
    Window window;
    ASSERT_EQ(play(id, &window), 0u);
    const QString wav = renderFile(id);
    ASSERT_FALSE(wav.isEmpty());
    ASSERT_TRUE(window.waitForNotice());
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(window.notices[0].device, id);
    EXPECT_EQ(window.notices[0].thread, window.thread());
    EXPECT_EQ(window.notices[0].thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(window.notices[0].wav, wav);

    const Wav w = readWav(wav);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.bits, 16);
    EXPECT_NEAR(w.frames * 1000.0 / w.rate, 1500.0, 50.0);
    EXPECT_GT(w.peak, 300) << "the notes are heard";
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1500u);

    // The rendering goes with the device.
    EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
    EXPECT_FALSE(QFileInfo::exists(wav));
}

TEST_F(MciTest, NotesSoundAtTheirTimes)
{
    // Half a second of rest, then a note; played from the start and from
    // 250 ms on.
    const MCIDEVICEID id =
        open(write(QStringLiteral("late.mid"), header(0, 1, 480) + chunk("MTrk", note(480, 60, 480) + endOfTrack(0))));
    Window window;
    for (uint32_t from : {0u, 250u}) {
        SCOPED_TRACE(from);
        window.notices.clear();
        ASSERT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM, from), 0u);
        ASSERT_TRUE(window.waitForNotice());
        const Wav w = readWav(renderFile(id));
        ASSERT_GE(w.firstSound, 0);
        EXPECT_NEAR(w.firstSound * 1000.0 / 44100, 500.0 - from, 20.0);
        EXPECT_NEAR(w.frames * 1000.0 / 44100, 1000.0 - from, 50.0);
    }
}

TEST_F(MciTest, PlayFromTo)
{
    const MCIDEVICEID id = open(tempoFile);
    Window window;
    ASSERT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM | MCI_TO, 250, 1250), 0u);
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_NEAR(readWav(renderFile(id)).frames * 1000.0 / 44100, 1000.0, 50.0);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1250u);

    // Without a start: from the position, here to the end.
    window.notices.clear();
    ASSERT_EQ(play(id, &window), 0u);
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_NEAR(readWav(renderFile(id)).frames * 1000.0 / 44100, 250.0, 50.0);

    for (auto [from, to] : {std::pair(0u, 1501u), std::pair(1600u, 1600u), std::pair(900u, 800u)}) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        EXPECT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM | MCI_TO, from, to), MCIERR_OUTOFRANGE);
    }
}

// The rendering has ended and its notice waits in the queue; a stop, a new
// play or a close drops it.
// A play sent from another thread than the one that opened the device
// ends on the thread that sent it, through that thread's event loop.
TEST_F(MciTest, TheEndComesOnTheThreadThatSentThePlay)
{
    const MCIDEVICEID id = open(tempoFile);
    ASSERT_NE(id, 0u);
    QThread sender;
    sender.start();
    // The window lives on the sending thread; what it notes is read here.
    struct Seen {
        std::mutex mutex;
        std::vector<std::pair<uint32_t, QThread*>> notices;
    } seen;
    class ThreadWindow : public QObject {
    public:
        explicit ThreadWindow(Seen& s) : m_seen(s) {}
        bool event(QEvent* e) override
        {
            if (e->type() != NotifyEvent::eventType())
                return QObject::event(e);
            std::lock_guard lock(m_seen.mutex);
            m_seen.notices.push_back({static_cast<NotifyEvent*>(e)->code(), QThread::currentThread()});
            return true;
        }

    private:
        Seen& m_seen;
    };
    auto window = std::make_unique<ThreadWindow>(seen);
    window->moveToThread(&sender);
    MCIERROR sent = 1;
    QMetaObject::invokeMethod(
        window.get(), [&] { sent = play(id, window.get(), MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 300); },
        Qt::BlockingQueuedConnection);
    ASSERT_EQ(sent, 0u);
    // This thread's loop runs too: an end sent here would be seen.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            std::lock_guard lock(seen.mutex);
            return !seen.notices.empty();
        },
        60000));
    {
        std::lock_guard lock(seen.mutex);
        ASSERT_EQ(seen.notices.size(), 1u);
        EXPECT_EQ(seen.notices[0].first, MCI_NOTIFY_SUCCESSFUL);
        EXPECT_EQ(seen.notices[0].second, &sender);
    }
    EXPECT_EQ(simple(id, MCI_CLOSE), 0u);
    window.release()->deleteLater();
    sender.quit();
    sender.wait();
}

TEST_F(MciTest, NoNoticeForAPlayThatWasStoppedReplacedOrClosed)
{
    Window window;
    for (uint32_t command : {MCI_STOP, MCI_PLAY, MCI_CLOSE}) {
        SCOPED_TRACE(command);
        window.notices.clear();
        const MCIDEVICEID id = open(tempoFile);
        ASSERT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM | MCI_TO, 0, 200), 0u);
        waitForRenderingEnd(id, 200);
        if (command == MCI_PLAY)
            ASSERT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM | MCI_TO, 1000, 1500), 0u);
        else
            ASSERT_EQ(simple(id, command), 0u);
        if (command == MCI_PLAY) {
            ASSERT_TRUE(window.waitForNotice());
            QCoreApplication::processEvents();
            ASSERT_EQ(window.notices.size(), 1u) << "only the second play's end";
            EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1500u);
        } else {
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.notices.empty());
        }
        simple(id, MCI_CLOSE);
    }
}

TEST_F(MciTest, PlayWithoutNotifyOrWithAWindowGoneSendsNothing)
{
    const MCIDEVICEID id = open(tempoFile);
    Window window;
    ASSERT_EQ(play(id, &window, 0), 0u);
    waitForRenderingEnd(id, 1500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.notices.empty());

    // No notice reaches any object once the window that asked for it is
    // gone; the same watch sees the notice of a window that stays.
    NoticeWatch watch;
    auto gone = std::make_unique<Window>();
    ASSERT_EQ(play(id, gone.get(), MCI_NOTIFY | MCI_FROM, 1000), 0u);
    gone.reset();
    waitForRenderingEnd(id, 1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.seen, 0);

    ASSERT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM, 1000), 0u);
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_EQ(watch.seen, 1);
}

// Where the machine has no sound device (a server, CI), a play goes to a
// file, and one that must have a device fails.
TEST_F(MciTest, WithoutASoundDeviceAPlayGoesToAFile)
{
    const QString pulse = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
    if (QFileInfo::exists(QStringLiteral("/dev/snd")) || QFileInfo::exists(pulse) ||
        qEnvironmentVariableIsSet("PULSE_SERVER"))
        GTEST_SKIP() << "this machine may have a sound device";
    const MCIDEVICEID id = open(tempoFile);
    Window window;
    setOutput(Output::Device);
    EXPECT_EQ(play(id, &window), MCIERR_OUTPUT_FAILED);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 0u);
    setOutput(Output::Auto);
    // Standing in for the sound card, the file play keeps the music's time:
    // the position follows the clock (ahead of it by no more than a moment
    // rendered in advance), the end comes when the music ends.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(play(id, &window), 0u);
    EXPECT_FALSE(renderFile(id).isEmpty());
    uint32_t early = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (early = status(id, MCI_STATUS_POSITION)) > 0; }))
        << "the play did not start";
    EXPECT_LT(early, clock.elapsed() + 700);
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_GE(clock.elapsed(), 1450);
    EXPECT_EQ(window.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1500u);

    // A stop in the middle of a minute of music ends it at once, without a
    // notice: the end of the play that was stopped never comes.
    window.notices.clear();
    QByteArray notes; // 120 half-second notes, one after the other
    for (int i = 0; i < 120; ++i)
        notes += note(0, 60 + i % 12, 480);
    const MCIDEVICEID minute =
        open(write(QStringLiteral("minute.mid"), header(0, 1, 480) + chunk("MTrk", notes + endOfTrack(0))));
    ASSERT_EQ(status(minute, MCI_STATUS_LENGTH), 60000u);
    ASSERT_EQ(play(minute, &window), 0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return status(minute, MCI_STATUS_POSITION) > 0; }))
        << "the play did not start";
    clock.restart();
    ASSERT_EQ(simple(minute, MCI_STOP), 0u);
    EXPECT_LT(clock.elapsed(), 30000) << "the stop waited for the music's end";
    EXPECT_LT(status(minute, MCI_STATUS_POSITION), 60000u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.notices.empty());
}

TEST_F(MciTest, CommandsAreLoggedAndWrongParametersRefused)
{
    const MCIDEVICEID id = open(tempoFile);
    SetParms set;
    EXPECT_EQ(sendCommand(id, MCI_PLAY, 0, set), MCIERR_UNRECOGNIZED_COMMAND);
    PlayParms p;
    EXPECT_EQ(sendCommand(id, MCI_STOP, 0, p), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(simple(id, MCI_STOP), 0u) << "a stop on a device that does not play";
    const auto& log = commandLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].command, MCI_OPEN);
    EXPECT_EQ(log[0].flags, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT);
    EXPECT_EQ(log[3].device, id);
    EXPECT_EQ(log[3].command, MCI_STOP);
}

} // namespace

namespace {

// What a file rendering holds is what is heard: a pause of 16 days after
// one note, or one of an hour between two, does not fill the disk.
TEST_F(MciTest, ARenderingHoldsWhatIsHeardNotLongSilence)
{
    const struct {
        const char* name;
        QByteArray track;
        uint32_t lengthMs;
        double heardFromMs, heardToMs;  // the rendering's length
        bool secondNote;               // heard after the pause
    } cases[] = {
        // 96 ticks a quarter: one note, then 0x0FFFFFFF ticks, about 16
        // days; a file of 37 bytes.
        {"a pause of 16 days at the end", note(0, 60, 96) + endOfTrack(0x0FFFFFFF), 1398101828u, 400, 5000, false},
        // An hour is 691200 ticks.
        {"a pause of an hour between two notes", note(0, 60, 96) + note(691200, 64, 96) + endOfTrack(0),
         3601000u, 10500, 16000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = header(0, 1, 96) + chunk("MTrk", c.track);
        const MCIDEVICEID id = open(write(QStringLiteral("pause.mid"), file));
        ASSERT_NE(id, 0u);
        EXPECT_EQ(status(id, MCI_STATUS_LENGTH), c.lengthMs);
        Window window;
        ASSERT_EQ(play(id, &window), 0u);
        const QString wav = renderFile(id);
        QElapsedTimer t;
        t.start();
        testsupport::waitUntil([&] { return !window.notices.empty() || QFileInfo(wav).size() >= 50 * 1024 * 1024; });
        ASSERT_EQ(window.notices.size(), 1u) << "no end after " << t.elapsed() << " ms; the file has "
                                             << QFileInfo(wav).size() << " bytes";
        EXPECT_EQ(window.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
        const Wav w = readWav(wav);
        const double heardMs = w.frames * 1000.0 / 44100;
        EXPECT_GE(heardMs, c.heardFromMs);
        EXPECT_LE(heardMs, c.heardToMs);
        EXPECT_GT(w.peak, 300);
        EXPECT_EQ(status(id, MCI_STATUS_POSITION), c.lengthMs) << "the play went to its end";
        if (c.secondNote) {
            // The second note sounds after the kept 10 s of the pause.
            QFile f(wav);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray b = f.readAll();
            int late = 0;
            for (qsizetype i = 44 + 4 * 44100 * 10; i + 1 < b.size(); i += 2)
                late = std::max(late, std::abs(int(qFromLittleEndian<qint16>(b.constData() + i))));
            EXPECT_GT(late, 300) << "the note after the pause";
        }
        simple(id, MCI_CLOSE);
    }
}

// A rendering that would hold more sound than its limit ends with a
// failure, says why, and leaves no file behind.
TEST_F(MciTest, ARenderingPastItsLimitFailsAndLeavesNoFile)
{
    setRenderLimitMs(500);
    const MCIDEVICEID id = open(tempoFile);
    Window window;
    ASSERT_EQ(play(id, &window), 0u);
    const QString wav = renderFile(id);
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_EQ(window.notices[0].code, MCI_NOTIFY_FAILURE);
    EXPECT_EQ(playError(id), MCIERR_RENDER_TOO_LONG);
    EXPECT_FALSE(QFileInfo::exists(wav));
    QString text;
    ASSERT_TRUE(getErrorString(MCIERR_RENDER_TOO_LONG, text, 1000));
    EXPECT_TRUE(text.contains(QStringLiteral("0.00833 minutes"))) << text.toStdString();

    // Within the limit the same play renders.
    setRenderLimitMs(2000);
    window.notices.clear();
    ASSERT_EQ(play(id, &window, MCI_NOTIFY | MCI_FROM, 0), 0u);
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_EQ(window.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(playError(id), 0u);
}

// Where no render folder can be made (the temporary folder named is a file,
// or missing), a play that must go to a file fails and writes nothing: not
// in the working folder, not at the top of the file system. Once a folder
// can be made, the same device plays.
TEST_F(MciTest, WithoutARenderFolderAFilePlayFailsAndWritesNothing)
{
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString file = dir.filePath(QStringLiteral("a-file"));
    write(QStringLiteral("a-file"), "x");
    struct Restore {
        QString current = QDir::currentPath();
        QByteArray tmp = qgetenv("TMPDIR");
        ~Restore()
        {
            QDir::setCurrent(current);
            if (tmp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmp);
        }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(work));
    const auto atTop = [] { return QDir(QStringLiteral("/")).entryList({QStringLiteral("corvina-mci-*")}, QDir::Dirs); };
    const QStringList topBefore = atTop();
    const MCIDEVICEID id = open(tempoFile);
    ASSERT_NE(id, 0u);
    Window window;
    for (const QString& root : {file, dir.filePath(QStringLiteral("missing"))}) {
        SCOPED_TRACE(root.toStdString());
        qputenv("TMPDIR", QFile::encodeName(root));
        EXPECT_EQ(play(id, &window), MCIERR_OUTPUT_FAILED);
        EXPECT_TRUE(renderFile(id).isEmpty());
    }
    EXPECT_TRUE(QDir(work).isEmpty());
    EXPECT_EQ(atTop(), topBefore);

    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    ASSERT_EQ(play(id, &window), 0u);
    EXPECT_TRUE(renderFile(id).startsWith(dir.path() + QStringLiteral("/corvina-mci-")));
    ASSERT_TRUE(window.waitForNotice());
    EXPECT_EQ(window.notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    simple(id, MCI_CLOSE);
}

// The renderings of a process that died are removed by the next one that
// renders; those of a living process stay.
TEST_F(MciTest, RenderingsOfADeadProcessAreRemoved)
{
    const QString temp = QDir::tempPath();
    QTemporaryDir dead(temp + QStringLiteral("/corvina-mci-XXXXXX"));
    QTemporaryDir living(temp + QStringLiteral("/corvina-mci-XXXXXX"));
    for (const QTemporaryDir* d : {&dead, &living}) {
        QFile mark(d->filePath(platform::PrivateFolder::markName()));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        QFile wav(d->filePath(QStringLiteral("play-1.wav")));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    }
    const int held = ::open(QFile::encodeName(living.filePath(platform::PrivateFolder::markName())).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // The stale ones are looked for when the layer makes its folder: the
    // one an earlier play made is taken away, so that the next makes another.
    const MCIDEVICEID id = open(tempoFile);
    Window window;
    ASSERT_EQ(play(id, &window), 0u);
    ASSERT_TRUE(window.waitForNotice());
    ASSERT_TRUE(QDir(QFileInfo(renderFile(id)).absolutePath()).removeRecursively());
    window.notices.clear();
    ASSERT_EQ(play(id, &window), 0u);
    ASSERT_TRUE(window.waitForNotice());
    const QString ours = QFileInfo(renderFile(id)).absolutePath();
    simple(id, MCI_CLOSE);
    EXPECT_TRUE(QFileInfo::exists(ours + u'/' + platform::PrivateFolder::markName()));
    EXPECT_FALSE(QFileInfo::exists(dead.path()));
    EXPECT_TRUE(QFileInfo::exists(living.filePath(QStringLiteral("play-1.wav"))));
    ::close(held);
}

} // namespace
