// Playing MIDI files on the PC: the commands the player sends, a clip
// played to its end in a panel that stops the player when told, and the
// player's answers on a closed device.

#include "platform/forms/application.h"
#include "platform/testsupport/waiting.h"
#include "plugins/sonaris/engine/mci_player.h"
#include "plugins/sonaris/engine/midi_file.h"
#include "plugins/sonaris/engine/tests/midi_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

using namespace midifixture;
using namespace mci;

namespace {

// A play panel as the ring-tone dialogs make one: a window that is also the
// player, gets the end of a play and stops the player then.
class PlayPanel : public QWidget, public CMciPlayer {
public:
    PlayPanel() { SetNotifyWindow(this); }

    int ends = 0;
    QThread* endThread = nullptr;
    qint64 renderedFrames = -1;  // the WAV's frames when the end came

    bool event(QEvent* e) override
    {
        if (e->type() != NotifyEvent::eventType())
            return QWidget::event(e);
        ++ends;
        endThread = QThread::currentThread();
        QFile wav(renderFile(GetDeviceId()));
        if (wav.open(QIODevice::ReadOnly))
            renderedFrames = (wav.size() - 44) / 4;
        Stop();
        return true;
    }

    // The long limit only keeps a broken build from hanging.
    bool waitForEnd()
    {
        return testsupport::waitUntil([this] { return ends > 0; }, 60000);
    }
};

std::vector<uint32_t> commands()
{
    std::vector<uint32_t> out;
    for (const auto& c : commandLog())
        out.push_back(c.command);
    return out;
}

class MciPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::ensureApplication();
        mci::reset();
        setOutput(Output::File);
        file = dataPath(QStringLiteral("melody.mid"));
    }
    void TearDown() override { mci::reset(); }

    QString file;
};

TEST_F(MciPlayerTest, SettingAFileMeasuresItWithADeviceOpenedBriefly)
{
    CMciPlayer player;
    player.SetFile(file);
    // melody.mid: 15 quarters at 120 a minute, then 15 at 150: 13.5 s.
    EXPECT_EQ(player.GetFrom(), 0);
    EXPECT_EQ(player.GetTo(), 13500);
    EXPECT_EQ(commands(), (std::vector<uint32_t>{MCI_OPEN, MCI_SET, MCI_STATUS, MCI_CLOSE}));
    EXPECT_EQ(commandLog()[1].flags, MCI_SET_TIME_FORMAT);
    EXPECT_EQ(commandLog()[2].flags, MCI_STATUS_ITEM);
    EXPECT_EQ(openDeviceCount(), 0);
    EXPECT_EQ(player.GetDeviceId(), 0u);

    player.SetFile(QStringLiteral("/no/such/file.mid"));
    EXPECT_EQ(player.GetFrom(), 0);
    EXPECT_EQ(player.GetTo(), 0);
    EXPECT_FALSE(player.GetErrorText().isEmpty());
    EXPECT_EQ(openDeviceCount(), 0);
}

TEST_F(MciPlayerTest, ClosedPlayerAnswersWithoutCommands)
{
    CMciPlayer player;
    EXPECT_FALSE(player.Play()) << "no file";
    player.Stop();
    for (uint32_t item : {MCI_STATUS_LENGTH, MCI_STATUS_POSITION, MCI_STATUS_NUMBER_OF_TRACKS, MCI_STATUS_CURRENT_TRACK})
        EXPECT_EQ(player.GetStatus(item), 0u);
    EXPECT_TRUE(commandLog().empty());
}

TEST_F(MciPlayerTest, PlayingTwiceKeepsOneDeviceOpen)
{
    PlayPanel panel;
    panel.SetFile(file);
    mci::reset();
    setOutput(Output::File);
    ASSERT_TRUE(panel.Play());
    const MCIDEVICEID first = panel.GetDeviceId();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(commandLog().back().flags, MCI_NOTIFY) << "a whole file: no from and to";
    ASSERT_TRUE(panel.Play());
    EXPECT_NE(panel.GetDeviceId(), first);
    EXPECT_EQ(openDeviceCount(), 1);
    EXPECT_EQ(commands(), (std::vector<uint32_t>{MCI_OPEN, MCI_SET, MCI_PLAY, MCI_CLOSE, MCI_OPEN, MCI_SET, MCI_PLAY}));
    EXPECT_EQ(commandLog()[3].device, first);

    // The status items of the playing device.
    EXPECT_EQ(panel.GetStatus(MCI_STATUS_LENGTH), 13500u);
    EXPECT_LE(panel.GetStatus(MCI_STATUS_POSITION), 13500u);
    EXPECT_EQ(panel.GetStatus(MCI_STATUS_NUMBER_OF_TRACKS), 1u);
    EXPECT_EQ(panel.GetStatus(MCI_STATUS_CURRENT_TRACK), 1u);

    panel.Stop();
    EXPECT_EQ(openDeviceCount(), 0);
    EXPECT_EQ(panel.GetDeviceId(), 0u);
    EXPECT_EQ(commands().back(), MCI_CLOSE);
    panel.Stop();
    EXPECT_EQ(commands().back(), MCI_CLOSE);
    EXPECT_EQ(commandLog().size(), 13u) << "the second stop sent nothing";

    // Only the end of a play that was not stopped arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.ends, 0);
}

// The clip the clip bar writes, played to its end: a file of the clip's
// length, the end on the window's thread, and the panel's stop closes the
// device.
TEST_F(MciPlayerTest, ClipPlaysToItsEnd)
{
    CMidiFile midi;
    ASSERT_EQ(midi.LoadFile(file), 1);
    ASSERT_TRUE(midi.WriteChannelFiles());
    ASSERT_TRUE(midi.GetEntryTrack(0)->WriteClipFile(0, 0, 19));
    PlayPanel panel;
    panel.SetFile(midi.GetTempFolder().value() + QStringLiteral("rtclip.mid"));
    // The 20th note at tick 9120, all notes off 239 ticks later and the end
    // 240 after that: 9599 ticks of 480, the first 7200 at 120 a minute, the
    // rest at 150.
    const double clipMs = 7200 / 480.0 * 500 + (9599 - 7200) / 480.0 * 400;
    EXPECT_NEAR(panel.GetTo(), clipMs, 1);
    ASSERT_TRUE(panel.Play());
    const QString wav = renderFile(panel.GetDeviceId());
    ASSERT_TRUE(panel.waitForEnd());
    EXPECT_EQ(panel.ends, 1);
    EXPECT_EQ(panel.endThread, panel.thread());
    EXPECT_EQ(panel.endThread, QCoreApplication::instance()->thread());
    EXPECT_NEAR(panel.renderedFrames * 1000.0 / 44100, clipMs, 50);
    EXPECT_EQ(panel.GetDeviceId(), 0u);
    EXPECT_EQ(openDeviceCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(wav));
}

TEST_F(MciPlayerTest, PartOfAFileWhenNotPlayingWholeFiles)
{
    PlayPanel panel;
    panel.SetFile(file);
    panel.SetWholeFile(false);
    panel.SetFrom(1000);
    panel.SetTo(3000);
    ASSERT_TRUE(panel.Play());
    EXPECT_EQ(commandLog().back().flags, MCI_NOTIFY | MCI_FROM | MCI_TO);
    ASSERT_TRUE(panel.waitForEnd());
    EXPECT_NEAR(panel.renderedFrames * 1000.0 / 44100, 2000, 50);

    // A range past the end is refused: the device is closed again, its id
    // kept until the next close.
    panel.SetTo(20000);
    EXPECT_FALSE(panel.Play());
    EXPECT_EQ(openDeviceCount(), 0);
    EXPECT_NE(panel.GetDeviceId(), 0u);
    panel.Stop();
    EXPECT_EQ(panel.GetDeviceId(), 0u);
}

TEST_F(MciPlayerTest, WithoutSoundFontNothingPlays)
{
    setSoundFontPath(QStringLiteral("/no/fonts/GM.sf2"));
    PlayPanel panel;
    panel.SetFile(file);
    EXPECT_EQ(panel.GetTo(), 0);
    EXPECT_FALSE(panel.Play());
    EXPECT_TRUE(panel.GetErrorText().contains(QStringLiteral("/no/fonts/GM.sf2"))) << panel.GetErrorText().toStdString();
    EXPECT_EQ(panel.GetDeviceId(), 0u);
    EXPECT_EQ(openDeviceCount(), 0);
}

} // namespace
