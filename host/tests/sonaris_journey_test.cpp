// The ring-tone plug-in as a person meets it: the host started as "./run
// suite" starts it on the phone it makes, on a real X server, every step a
// click or a key through the window system. After each step the phone image
// and the registry say what reached the phone; the controls say what the
// person sees. In English and in German.

#include "host/tests/host_journey.h"
#include "platform/testsupport/waiting.h"
#include "plugins/sonaris/sonaris_ids.h"

namespace sonarisjourney {

using namespace sonaris;

class SonarisJourney : public hostjourney::LanguageJourney {
protected:
    SonarisJourney() : LanguageJourney("sonaris") {}
    // The phone's settings of the tones page, as the image holds them.
    void expectPhone(int32_t tone, int32_t volume, int32_t soundMode)
    {
        const rlx::PhoneDescription d = phone();
        EXPECT_EQ(d.tone, tone);
        EXPECT_EQ(d.volume, volume);
        EXPECT_EQ(d.soundMode, soundMode);
    }
    // Waits until the control's state starts with `text` (a play ends by
    // itself); false when it did not within the time.
    bool waitForState(const QString& control, const QString& text, int ms)
    {
        return testsupport::waitUntil([&] { return state(control).startsWith(text); }, ms, 100);
    }
};

TEST_P(SonarisJourney, ReadChooseAndSendAClipToAUserDefinedTone)
{
    const QString model = QStringLiteral("M62");
    startHost(GetParam().id);
    // The host made the phone and wrote its numbering as an installer does:
    // 40 fixed tones, then one user-defined tone per melody slot, from 1.
    ASSERT_TRUE(phoneHas(QStringLiteral("phone.ini")));
    EXPECT_EQ(phone().model, model);
    EXPECT_EQ(phoneDependency(model, "NumberFixRt"), 40u);
    EXPECT_EQ(phoneDependency(model, "NumberUserdefRt"), 2u);
    EXPECT_EQ(phoneDependency(model, "FirstUsedIndexRt"), 1u);
    EXPECT_EQ(phoneDependency(model, "BitmapSizeX"), 101u);
    expectPhone(1, 3, rlx::SoundRingOn | rlx::SoundVibrationOn);

    // The ring-tone tab: Read is there at once, the rest waits for it.
    run({QStringLiteral("tab 1")});
    EXPECT_TRUE(enabled(id(IDC_READ)));
    EXPECT_FALSE(enabled(id(IDC_TONES)));
    EXPECT_FALSE(enabled(id(IDC_VOLUME)));
    picture(shot("1_start"));

    // Read: the phone's tones, the active one marked, its volume and modes.
    EXPECT_EQ(run({QStringLiteral("click ") + id(IDC_READ)}).trimmed(), QString());
    EXPECT_TRUE(enabled(id(IDC_TONES)));
    EXPECT_EQ(stateValue(id(IDC_TONES), QStringLiteral("rows")), QStringLiteral("42"));
    EXPECT_EQ(stateValue(id(IDC_TONES), QStringLiteral("selected")), QStringLiteral("0"));
    EXPECT_EQ(stateValue(id(IDC_VOLUME), QStringLiteral("value")), QStringLiteral("3"));
    EXPECT_EQ(stateValue(id(IDC_VOLUME), QStringLiteral("range")), QStringLiteral("0..5"));
    EXPECT_TRUE(state(id(IDC_RING_ON)).startsWith(QStringLiteral("enabled checked")));
    EXPECT_TRUE(state(id(IDC_VIBRATION)).startsWith(QStringLiteral("enabled checked")));
    expectPhone(1, 3, rlx::SoundRingOn | rlx::SoundVibrationOn);
    picture(shot("2_read"));

    // Each choice reaches the phone at once.
    run({QStringLiteral("row %1 6").arg(IDC_TONES)});
    expectPhone(7, 3, rlx::SoundRingOn | rlx::SoundVibrationOn);
    run({QStringLiteral("slide %1 1").arg(IDC_VOLUME)});
    EXPECT_EQ(stateValue(id(IDC_VOLUME), QStringLiteral("value")), QStringLiteral("1"));
    expectPhone(7, 1, rlx::SoundRingOn | rlx::SoundVibrationOn);
    // A click on the track right of the thumb, then left of it: a step
    // each, each sent at once.
    run({QStringLiteral("click %1 190 15").arg(IDC_VOLUME)});
    EXPECT_EQ(stateValue(id(IDC_VOLUME), QStringLiteral("value")), QStringLiteral("2"));
    expectPhone(7, 2, rlx::SoundRingOn | rlx::SoundVibrationOn);
    run({QStringLiteral("click %1 4 15").arg(IDC_VOLUME)});
    EXPECT_EQ(stateValue(id(IDC_VOLUME), QStringLiteral("value")), QStringLiteral("1"));
    expectPhone(7, 1, rlx::SoundRingOn | rlx::SoundVibrationOn);
    run({QStringLiteral("click ") + id(IDC_RING_BEEP)});
    expectPhone(7, 1, rlx::SoundBeep | rlx::SoundVibrationOn);
    run({QStringLiteral("click ") + id(IDC_VIBRATION)});
    expectPhone(7, 1, rlx::SoundBeep | rlx::SoundVibrationOff);
    EXPECT_EQ(stateValue(id(IDC_TONES), QStringLiteral("selected")), QStringLiteral("6"));
    picture(shot("3_chosen"));
    // Nothing of it is the registry's.
    EXPECT_EQ(phoneDependency(model, "NumberFixRt"), 40u);

    // The tones went to the phone as they were chosen: nothing is unsaved,
    // and the host closes without a question. After a restart Read shows
    // the same.
    EXPECT_EQ(closeHost({6}), 0);
    EXPECT_FALSE(output().contains(QStringLiteral("box: ["))) << output().toStdString();
    startHost();
    run({QStringLiteral("tab 1"), QStringLiteral("click ") + id(IDC_READ)});
    EXPECT_EQ(stateValue(id(IDC_TONES), QStringLiteral("selected")), QStringLiteral("6"));
    EXPECT_EQ(stateValue(id(IDC_VOLUME), QStringLiteral("value")), QStringLiteral("1"));
    EXPECT_TRUE(state(id(IDC_RING_BEEP)).startsWith(QStringLiteral("enabled checked")));
    EXPECT_TRUE(state(id(IDC_VIBRATION)).startsWith(QStringLiteral("enabled unchecked")));
    expectPhone(7, 1, rlx::SoundBeep | rlx::SoundVibrationOff);

    // The melodies tab: the user-defined tones to send to.
    run({QStringLiteral("tab %1 1").arg(IDC_TAB)});
    EXPECT_TRUE(enabled(id(IDC_SLOT)));
    EXPECT_EQ(stateValue(id(IDC_SLOT), QStringLiteral("count")), QStringLiteral("2"));
    EXPECT_FALSE(enabled(id(IDC_TRANSMIT)));
    picture(shot("4_melodies"));

    // A melody opened in the open dialog, by its name typed and Enter.
    const QString melody = testsupport::sourcePath(QStringLiteral("plugins/sonaris/engine/tests/data/midi/melody.mid"));
    run({QStringLiteral("click ") + id(IDC_OPEN)});
    picture(shot("5_open_dialog"));
    run({QStringLiteral("type ") + melody, QStringLiteral("key Return")});
    EXPECT_EQ(stateValue(id(IDC_CURRENT_FILE), QStringLiteral("text")), QStringLiteral("melody.mid"));
    EXPECT_TRUE(enabled(id(IDC_TRANSMIT)));
    EXPECT_FALSE(phoneHas(QStringLiteral("melody/1.mid")));

    // Its second track and channel, played on the PC: Stop while it plays.
    run({QStringLiteral("click ") + id(IDC_EDIT_MELODY)});
    run({QStringLiteral("row %1 1").arg(IDC_TRACKS)});
    EXPECT_EQ(stateValue(id(IDC_TRACKS), QStringLiteral("selected")), QStringLiteral("1"));
    // (The channel sounds for about five seconds; a second into it, it
    // still plays, also where it goes into a file for want of a sound card.)
    run({QStringLiteral("click ") + id(IDC_PLAY), QStringLiteral("wait 1000")});
    EXPECT_TRUE(state(id(IDC_PLAY)).startsWith(QStringLiteral("disabled")));
    EXPECT_TRUE(enabled(id(IDC_STOP)));
    picture(shot("6_track_playing"));
    run({QStringLiteral("click ") + id(IDC_STOP)});
    EXPECT_TRUE(enabled(id(IDC_PLAY)));
    EXPECT_FALSE(enabled(id(IDC_STOP)));

    // Back to the first channel; the clip starts two notes later and plays
    // on the PC to its end.
    run({QStringLiteral("row %1 0").arg(IDC_TRACKS), QStringLiteral("click ") + id(IDC_CONTINUE)});
    run({QStringLiteral("click ") + id(IDC_START_RIGHT), QStringLiteral("click ") + id(IDC_START_RIGHT)});
    // The write sheet shows the phone's play panel first, then the clip's.
    run({QStringLiteral("click ") + id(IDC_PLAY, 2), QStringLiteral("wait 1000")});
    EXPECT_TRUE(state(id(IDC_PLAY, 2)).startsWith(QStringLiteral("disabled")));
    EXPECT_TRUE(enabled(id(IDC_STOP, 2)));
    picture(shot("7_clip_playing"));
    EXPECT_TRUE(waitForState(id(IDC_PLAY, 2), QStringLiteral("enabled"), 30000)) << "the clip's play never ended";
    EXPECT_FALSE(enabled(id(IDC_STOP, 2)));

    // A melody opened and not yet sent is unsaved work: closing asks, and
    // No keeps the host open.
    const QString asked = run({QStringLiteral("answer 7"), QStringLiteral("close")});
    EXPECT_EQ(asked.count(QStringLiteral("box: [")), 1) << asked.toStdString();

    // Transmit: the slot of User-defined 01 holds the clip's bytes, and the
    // phone's sound mode is as it was.
    const QString said = run({QStringLiteral("click ") + id(IDC_TRANSMIT)});
    EXPECT_TRUE(said.contains(QStringLiteral("box: ["))) << said.toStdString();
    const QString clip = tempFile(QStringLiteral("rtclip.mid"));
    ASSERT_FALSE(clip.isEmpty());
    const QByteArray clipBytes = fileBytes(clip);
    EXPECT_TRUE(clipBytes.startsWith("MThd"));
    EXPECT_EQ(phoneFile(QStringLiteral("melody/1.mid")), clipBytes);
    EXPECT_FALSE(phoneHas(QStringLiteral("melody/0.mid")));
    expectPhone(7, 1, rlx::SoundBeep | rlx::SoundVibrationOff);
    picture(shot("8_transmitted"));

    // User-defined 01 becomes the active tone, written at once.
    run({QStringLiteral("click ") + id(IDC_TONE_ACTIVE)});
    expectPhone(41, 1, rlx::SoundBeep | rlx::SoundVibrationOff);

    // Sent work is saved work: the host closes without a question.
    EXPECT_EQ(closeHost(), 0);
    EXPECT_EQ(phoneFile(QStringLiteral("melody/1.mid")), clipBytes);
}

INSTANTIATE_TEST_SUITE_P(Languages, SonarisJourney, ::testing::ValuesIn(hostjourney::kLanguages),
                         hostjourney::languageName);

} // namespace sonarisjourney
