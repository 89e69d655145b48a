// The melodies page through the host against the simulated phone: a MIDI
// file opened in the open-melody dialog with its preview, sent to a
// user-defined slot with the phone's sound mode kept, and the phone's faults.

#include "platform/mci/mci.h"
#include "plugins/sonaris/tests/dialog_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace sonaris::testing {
namespace {

class Melody : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        mci::setOutput(mci::Output::File);
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        mci::reset();
    }

    // Open: the user picks the file in the open dialog; `inside` runs while
    // the dialog shows it.
    void openMelody(const QString& path, const std::function<void(QFileDialog&)>& inside = {}, bool ok = true)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            seen = true;
            d->selectFile(path);
            QApplication::processEvents();
            if (inside)
                inside(*d);
            if (ok)
                static_cast<QDialog*>(d)->accept();
            else
                d->reject();
        });
        click(in(melodiesPage(), IDC_OPEN));
        EXPECT_TRUE(seen);
    }
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void readAndGoToMelodies()
    {
        openDialog();
        click(IDC_READ);
        chooseTab(1);
    }
    const QString melody = QStringLiteral(PLM_MIDI_DATA "/melody.mid");
};

TEST_F(Melody, OpenPreviewAndTransmitToASlotKeepingTheSoundMode)
{
    readAndGoToMelodies();
    EXPECT_FALSE(enabled(IDC_TRANSMIT)); // no file yet
    openMelody(melody, [&](QFileDialog& d) {
        auto* play = d.findChild<QPushButton*>(QStringLiteral("play"));
        auto* stop = d.findChild<QPushButton*>(QStringLiteral("stop"));
        ASSERT_TRUE(play && stop);
        d.grab().save(testsupport::screenshotPath(QStringLiteral("sonaris_open_melody_en")));
        play->click();
        // The preview plays (rendered to a file here) and its end comes back.
        EXPECT_FALSE(play->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_TRUE(waitFor([&] { return play->isEnabled(); }));
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_EQ(mci::openDeviceCount(), 0);
    });
    EXPECT_EQ(item(IDC_CURRENT_FILE)->GetWindowText(), QStringLiteral("melody.mid"));
    ASSERT_TRUE(enabled(IDC_TRANSMIT));
    grab(QStringLiteral("sonaris_melodies_page_en"));

    const int modeBefore = phoneNow().soundMode;
    // User-defined 01 is the phone's slot 1, User-defined 02 its slot 0.
    expectBox(QStringLiteral("successfully copied"));
    click(IDC_TRANSMIT);
    EXPECT_EQ(phoneMelody(1), fileBytes(melody));
    EXPECT_TRUE(phoneMelody(0).isEmpty());
    chooseSlot(1);
    expectBox(QStringLiteral("successfully copied"));
    click(IDC_TRANSMIT);
    EXPECT_EQ(phoneMelody(0), fileBytes(melody));
    EXPECT_EQ(phoneNow().soundMode, modeBefore);
    // Something was sent: the host may close without a question.
    EXPECT_EQ(plugin->CloseOK(), 1);
}

TEST_F(Melody, AFileThatIsNoMelodyKeepsThePreviousOne)
{
    readAndGoToMelodies();
    openMelody(melody);
    const QString junk = home() + QStringLiteral("/junk.mid");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a midi file");
    f.close();
    expectBox(QStringLiteral("Format of specified file is not supported!"));
    openMelody(junk);
    EXPECT_EQ(item(IDC_CURRENT_FILE)->GetWindowText(), QStringLiteral("melody.mid"));
    // Cancelling changes nothing.
    openMelody(junk, {}, false);
    EXPECT_EQ(item(IDC_CURRENT_FILE)->GetWindowText(), QStringLiteral("melody.mid"));
}

TEST_F(Melody, AFailedWriteTellsTheUserAndRestoresTheSoundMode)
{
    readAndGoToMelodies();
    openMelody(melody);
    const int modeBefore = phoneNow().soundMode;
    QString error;
    ASSERT_TRUE(rlx::PhoneImage(phoneDir).setFaultPlan({QStringLiteral("WriteMelody hr=0x80042017")}, &error))
        << error.toStdString();
    rlx::clearCallLog();
    expectBox(QStringLiteral("Transferring file/clip to mobile phone unsuccessful."));
    click(IDC_TRANSMIT);
    EXPECT_TRUE(phoneMelody(1).isEmpty());
    EXPECT_EQ(phoneNow().soundMode, modeBefore);
    // The sound mode was read before the write and written back after it.
    const QStringList log = rlx::callLog();
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("GetSoundMode")));
    EXPECT_TRUE(log[1].contains(QStringLiteral("WriteMelody")));
    EXPECT_TRUE(log[2].contains(QStringLiteral("SetSoundMode %1").arg(modeBefore)));
    // Nothing was sent: closing asks.
    expectBox(QStringLiteral("unsaved changes"), msgbox::vbNo);
    EXPECT_EQ(plugin->CloseOK(), 0);
}

TEST_F(Melody, ATrackPreviewedOnThePcEndsAndTellsItsStatus)
{
    readAndGoToMelodies();
    openMelody(QStringLiteral(PLM_MIDI_DATA "/two_channels.mid"));
    click(in(melodiesPage(), IDC_EDIT_MELODY));
    auto* tracks = qobject_cast<QTreeWidget*>(item(IDC_TRACKS)->widget());
    ASSERT_NE(tracks, nullptr);
    ASSERT_GE(tracks->topLevelItemCount(), 2);
    EXPECT_TRUE(tracks->topLevelItem(0)->isSelected());
    emit tracks->itemClicked(tracks->topLevelItem(1), 0);
    host::processMessages();
    EXPECT_TRUE(tracks->topLevelItem(1)->isSelected());
    EXPECT_FALSE(tracks->topLevelItem(0)->isSelected());
    grab(QStringLiteral("sonaris_melodies_edit_en"));

    host::Window* panel = item(IDC_TRACKS)->GetParent();
    host::Window* play = nullptr;
    host::Window* stop = nullptr;
    for (host::Window* child : panel->children())
        if (child->GetDlgCtrlID() == IDD_CLIPPLAY) {
            play = in(child, IDC_PLAY);
            stop = in(child, IDC_STOP);
            // Every line once, each 0 while no device is open.
            expectBox(QStringLiteral("0 current track number. MCI uses continuous track numbers.\n 0 total media "
                                     "length.\n 0 total number of playable tracks.\n 0 current position.\n"));
            click(in(child, IDC_INFO));
        }
    ASSERT_TRUE(play && stop);
    // The click as the user makes it; its end is looked at before the event
    // loop runs again, as rendering may end at once.
    qobject_cast<QAbstractButton*>(play->widget())->click();
    EXPECT_FALSE(play->IsWindowEnabled());
    EXPECT_TRUE(stop->IsWindowEnabled());
    EXPECT_EQ(mci::openDeviceCount(), 1);
    // The channel renders to its end and the panel hears of it.
    EXPECT_TRUE(waitFor([&] { return play->IsWindowEnabled(); }));
    EXPECT_FALSE(stop->IsWindowEnabled());
    EXPECT_EQ(mci::openDeviceCount(), 0);
    // Back to the open sheet ends a play.
    click(play);
    click(in(melodiesPage(), IDC_BACK));
    EXPECT_EQ(mci::openDeviceCount(), 0);
}

TEST_F(Melody, ClosingWhileAPreviewPlaysStopsItFirst)
{
    readAndGoToMelodies();
    openMelody(melody);
    click(in(melodiesPage(), IDC_EDIT_MELODY));
    for (host::Window* child : item(IDC_TRACKS)->GetParent()->children())
        if (child->GetDlgCtrlID() == IDD_CLIPPLAY)
            qobject_cast<QAbstractButton*>(in(child, IDC_PLAY)->widget())->click();
    // Closed before the event loop runs again: an end already rendered is
    // still queued for the panel when it goes.
    ASSERT_EQ(mci::openDeviceCount(), 1);
    closeDialog();
    EXPECT_EQ(mci::openDeviceCount(), 0);
    // The end of the play, had it come, finds nothing to call.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace
} // namespace sonaris::testing
