// The ring-tone dialog's states: no phone, a phone without settings, tone
// counts the settings give, a phone that fails while it is read, the phone
// whose ring mode cannot be set, and the pages in German.

#include "plugins/sonaris/tests/dialog_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace sonaris::testing {
namespace {

using States = DialogTest;

// The host names no phone by its string 103 or by the empty text.
TEST_F(States, WithoutAPhoneEverythingButTheTabsIsOff)
{
    for (const QString& none : {QStringLiteral("No phone"), QString()}) {
        openDialog(none);
        EXPECT_FALSE(enabled(IDC_READ));
        closeDialog();
    }
    openDialog(QString());
    EXPECT_FALSE(enabled(IDC_READ));
    EXPECT_FALSE(tonesList()->isEnabled());
    EXPECT_FALSE(volumeSlider()->isEnabled());
    // The volume looks as off as it is: its caption grey, the thumb of its
    // slider grey where an enabled one's is bright.
    EXPECT_FALSE(enabled(IDC_VOLUME_LABEL));
    QSlider* volume = volumeSlider();
    const QPoint thumb = handleOf(volume, volume->sliderPosition());
    const int off = qGray(volume->grab().toImage().pixel(thumb));
    volume->setEnabled(true);
    const int on = qGray(volume->grab().toImage().pixel(thumb));
    volume->setEnabled(false);
    EXPECT_GT(on - off, 24) << "a disabled slider is drawn as an enabled one";
    EXPECT_FALSE(enabled(IDC_RING_ON));
    EXPECT_FALSE(in(tonesPage(), IDC_PLAY)->IsWindowEnabled());
    // The not-read defaults: 40 melodies, two user-defined, ring on,
    // vibration off, volume 0 of 0 to 4.
    EXPECT_EQ(toneRows().size(), 42);
    EXPECT_TRUE(checked(IDC_RING_ON));
    EXPECT_FALSE(checked(IDC_VIBRATION));
    EXPECT_EQ(volumeSlider()->maximum(), 4);
    EXPECT_EQ(volumeSlider()->value(), 0);
    grab(QStringLiteral("sonaris_tones_no_phone_en"));
    chooseTab(1);
    EXPECT_FALSE(enabled(IDC_TRANSMIT));
    EXPECT_FALSE(enabled(IDC_SLOT));
    EXPECT_TRUE(enabled(IDC_OPEN));
}

// Tone counts of the phone's settings: what a phone can have is taken, what
// no phone has leaves the defaults.
TEST_F(States, ToneCountsFromTheSettings)
{
    struct Case {
        const char* name;
        ToneNumbering numbering;
        int rows;
        QString last;
    };
    const Case cases[] = {
        {"ten and three", {10, 3, 1}, 13, QStringLiteral("13   User-defined 03")},
        {"no user-defined tones", {12, 0, 1}, 12, QStringLiteral("12   Melody")},
        {"negative fixed count", {-5, 2, 1}, 42, QStringLiteral("42   User-defined 02")},
        {"huge user-defined count", {40, 0x7fffffff, 1}, 42, QStringLiteral("42   User-defined 02")},
        {"negative read as unsigned", {40, -1, 1}, 42, QStringLiteral("42   User-defined 02")},
        {"user-defined count missing", {40, std::nullopt, 1}, 42, QStringLiteral("42   User-defined 02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString phone = QStringLiteral("P%1").arg(&c - cases);
        recreatePhone(phone);
        setNumbering(phone, c.numbering);
        openDialog(phone);
        click(IDC_READ);
        const QStringList rows = toneRows();
        EXPECT_EQ(rows.size(), c.rows);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.back(), c.last);
        }
        closeDialog();
    }
}

TEST_F(States, AnUnknownPhoneIsToldAndKeepsTheDefaults)
{
    recreatePhone(QStringLiteral("X1"));
    openDialog(QStringLiteral("X1"));
    ASSERT_TRUE(enabled(IDC_READ));
    expectBox(QStringLiteral("No optimum support for ringing tone editor"));
    click(IDC_READ);
    EXPECT_FALSE(tonesList()->isEnabled());
    EXPECT_EQ(toneRows().size(), 42);
}

TEST_F(States, AFailingToneReadIsDroppedAndTheValuesReadStay)
{
    openDialog();
    QString error;
    ASSERT_TRUE(rlx::PhoneImage(phoneDir).setFaultPlan({QStringLiteral("GetRingTone hr=0x80042017")}, &error))
        << error.toStdString();
    click(IDC_READ);
    // The volume range came before the fault and stays; no tone is marked
    // and no box is shown.
    EXPECT_EQ(volumeSlider()->maximum(), 5);
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_TRUE(tonesList()->isEnabled());
}

TEST_F(States, ThePhoneK18HasNoRingModes)
{
    recreatePhone(QStringLiteral("K18"));
    setNumbering(QStringLiteral("K18"), {});
    openDialog(QStringLiteral("K18"));
    click(IDC_READ);
    EXPECT_TRUE(tonesList()->isEnabled());
    EXPECT_TRUE(volumeSlider()->isEnabled());
    EXPECT_FALSE(enabled(IDC_RING_ON));
    EXPECT_FALSE(enabled(IDC_VIBRATION));
}

TEST_F(States, TheTonesAndMelodiesInGerman)
{
    setLanguage(0x0407);
    openDialog();
    click(IDC_READ);
    EXPECT_EQ(toneRows().front(), QStringLiteral("01   Melodie"));
    EXPECT_EQ(toneRows().back(), QStringLiteral("42   Benutzerdefiniert 02"));
    grab(QStringLiteral("sonaris_tones_page_de"));
    chooseTab(1);
    EXPECT_EQ(slotCombo()->itemText(0), QStringLiteral("Benutzerdefiniert 01"));
    grab(QStringLiteral("sonaris_melodies_page_de"));
    closeDialog();
    openDialog(QString());
    grab(QStringLiteral("sonaris_tones_no_phone_de"));
}

} // namespace
} // namespace sonaris::testing
