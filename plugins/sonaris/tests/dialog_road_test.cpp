// The ring-tone dialog through the host contract against the simulated
// phone: the tones read and marked, volume, ring mode and vibration written
// and read back, a tone played on the phone, a melody sent to a slot.

#include "plugins/sonaris/tests/dialog_fixture.h"

#include <gtest/gtest.h>

namespace sonaris::testing {
namespace {

using Road = DialogTest;

TEST_F(Road, ReadListsTheTonesWithTheActiveOneMarked)
{
    openDialog();
    // Before the read: the default numbering, all disabled.
    EXPECT_EQ(toneRows().size(), 42);
    EXPECT_FALSE(tonesList()->isEnabled());
    EXPECT_TRUE(enabled(IDC_READ));
    click(IDC_READ);
    const QStringList rows = toneRows();
    ASSERT_EQ(rows.size(), 42);
    EXPECT_EQ(rows.front(), QStringLiteral("01   Melody"));
    EXPECT_EQ(rows.at(40), QStringLiteral("41   User-defined 01"));
    EXPECT_EQ(rows.at(41), QStringLiteral("42   User-defined 02"));
    // The phone's tone 5 is row 4 (numbering from 1).
    EXPECT_EQ(selectedRows(), QList<int>{4});
    EXPECT_TRUE(tonesList()->isEnabled());
    EXPECT_EQ(volumeSlider()->minimum(), 0);
    EXPECT_EQ(volumeSlider()->maximum(), 5);
    EXPECT_EQ(volumeSlider()->value(), 3);
    // Ring off with vibration on.
    EXPECT_FALSE(checked(IDC_RING_ON));
    EXPECT_TRUE(checked(IDC_RING_OFF));
    EXPECT_TRUE(checked(IDC_VIBRATION));
    grab(QStringLiteral("sonaris_tones_page_en"));
}

TEST_F(Road, VolumeRingModeAndVibrationReachThePhoneAndComeBack)
{
    openDialog();
    click(IDC_READ);
    dragVolume(1);
    EXPECT_EQ(phoneNow().volume, 1);
    EXPECT_EQ(phoneNow().tone, 5);
    // A click on the track beside the thumb moves it a step, and the
    // phone hears of it as of a drag.
    clickVolumeTrack(false);
    EXPECT_EQ(volumeSlider()->value(), 2);
    EXPECT_EQ(phoneNow().volume, 2);
    clickVolumeTrack(true);
    EXPECT_EQ(volumeSlider()->value(), 1);
    EXPECT_EQ(phoneNow().volume, 1);
    // Setting the tone turns the ring on in the page; the phone keeps its
    // own mode until the user writes one.
    click(IDC_RING_BEEP);
    EXPECT_EQ(phoneNow().soundMode, rlx::SoundBeep | rlx::SoundVibrationOn);
    click(IDC_VIBRATION);
    EXPECT_EQ(phoneNow().soundMode, rlx::SoundBeep | rlx::SoundVibrationOff);
    clickTone(41);
    EXPECT_EQ(phoneNow().tone, 42);
    EXPECT_EQ(phoneNow().volume, 1);

    // A fresh dialog reads back what the phone now holds.
    closeDialog();
    openDialog();
    click(IDC_READ);
    EXPECT_EQ(selectedRows(), QList<int>{41});
    EXPECT_EQ(volumeSlider()->value(), 1);
    EXPECT_TRUE(checked(IDC_RING_BEEP));
    EXPECT_FALSE(checked(IDC_VIBRATION));
}

TEST_F(Road, PlayOnThePhoneTurnsTheRingOnAndStopEndsIt)
{
    openDialog();
    click(IDC_READ);
    rlx::clearCallLog();
    host::Window* panel = tonesPage();
    click(in(panel, IDC_PLAY));
    EXPECT_EQ(calls(QStringLiteral("PlayRingTone")).size(), 1);
    // The ring was off: it is switched on before the tone plays.
    EXPECT_EQ(phoneNow().soundMode, rlx::SoundRingOn | rlx::SoundVibrationOn);
    EXPECT_FALSE(in(panel, IDC_PLAY)->IsWindowEnabled());
    EXPECT_TRUE(in(panel, IDC_STOP)->IsWindowEnabled());
    click(in(panel, IDC_STOP));
    EXPECT_EQ(calls(QStringLiteral("StopRingTone")).size(), 1);
    EXPECT_TRUE(in(panel, IDC_PLAY)->IsWindowEnabled());
    // Stop while idle asks nothing of the phone.
    rlx::clearCallLog();
    in(panel, IDC_STOP)->EnableWindow(true);
    click(in(panel, IDC_STOP));
    EXPECT_TRUE(rlx::callLog().isEmpty());
}

TEST_F(Road, ClosingWhileATonePlaysStopsItOnce)
{
    openDialog();
    click(IDC_READ);
    chooseTab(1);
    click(in(melodiesPage(), IDC_PLAY));
    ASSERT_EQ(calls(QStringLiteral("PlayRingTone")).size(), 1);
    rlx::clearCallLog();
    closeDialog();
    EXPECT_EQ(calls(QStringLiteral("StopRingTone")).size(), 1);
    // The melodies page put the sound mode back as it was before the play.
    EXPECT_EQ(phoneNow().soundMode, rlx::SoundRingOff | rlx::SoundVibrationOn);
    // A new dialog starts idle.
    openDialog();
    click(IDC_READ);
    EXPECT_TRUE(in(tonesPage(), IDC_PLAY)->IsWindowEnabled());
    EXPECT_FALSE(in(tonesPage(), IDC_STOP)->IsWindowEnabled());
}

} // namespace
} // namespace sonaris::testing
