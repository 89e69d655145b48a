// The melodies page through the host against the simulated phone: a MIDI
// file opened in the open-melody dialog with its preview, sent to a
// user-defined slot with the phone's sound mode kept, and the phone's faults.

#include "platform/host/filedialog.h"
#include "platform/host/services.h"
#include "platform/mci/mci.h"
#include "platform/mci/testing/midi_bytes.h"
#include "platform/resources/modules.h"
#include "platform/testsupport/waiting.h"
#include "plugins/sonaris/tests/dialog_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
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
            // The folder's MIDI files listed, as the user sees them once the
            // dialog has read the folder.
            const QDir folder = QFileInfo(path).dir();
            if (auto* model = d->findChild<QFileSystemModel*>(); model && folder.exists())
                testsupport::waitUntil(
                    [&] {
                        return model->rowCount(model->index(folder.absolutePath())) >=
                               folder.entryList({QStringLiteral("*.mid")}, QDir::Files).size();
                    },
                    20000);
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
    const QString melody = testsupport::sourcePath(QStringLiteral(PLM_MIDI_DATA "/melody.mid"));

    // The write sheet of the opened melody's first track and channel.
    host::Window* goToClip()
    {
        readAndGoToMelodies();
        openMelody(melody);
        click(in(melodiesPage(), IDC_EDIT_MELODY));
        click(in(melodiesPage(), IDC_CONTINUE));
        host::Window* select = nullptr;
        for (host::Window* child : melodiesPage()->children())
            if (child->GetDlgCtrlID() == IDD_CLIPSELECT)
                select = child;
        EXPECT_NE(select, nullptr);
        return select;
    }
    static QRect marker(host::Window* select) { return find(select, IDC_CLIP_MARKER)->windowRect(); }
    // The first and last note as the clip play panel below `under` holds
    // them in its from and to edits.
    static std::pair<QString, QString> fromTo(host::Window* under)
    {
        for (host::Window* child : under->children())
            if (child->GetDlgCtrlID() == IDD_CLIPPLAY) {
                auto* from = qobject_cast<QLineEdit*>(find(child, IDC_CLIP_FROM)->widget());
                auto* to = qobject_cast<QLineEdit*>(find(child, IDC_CLIP_TO)->widget());
                if (from && to)
                    return {from->text(), to->text()};
            }
        ADD_FAILURE() << "no clip play panel with its edits";
        return {};
    }
    // Marker edges (left, right) after clicking the button `times` times.
    std::pair<int, int> clickMove(host::Window* select, int id, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            click(in(select, id));
        return {marker(select).left(), marker(select).left() + marker(select).width()};
    }
    QString clipFile()
    {
        const QStringList dirs = QDir(tmpDir).entryList({QStringLiteral("sonaris-*")}, QDir::Dirs);
        return dirs.isEmpty() ? QString() : tmpDir + u'/' + dirs.first() + QStringLiteral("/rtclip.mid");
    }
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
        EXPECT_TRUE(testsupport::waitUntil([&] { return play->isEnabled(); }, 20000));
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

// The open dialog starts in the folder of the melody last chosen; a
// cancelled dialog moves nothing.
TEST_F(Melody, TheOpenDialogStartsWhereTheLastMelodyWasChosen)
{
    readAndGoToMelodies();
    const QString tunes = home() + QStringLiteral("/tunes");
    ASSERT_TRUE(QDir().mkpath(tunes));
    const QString copy = tunes + QStringLiteral("/copy.mid");
    ASSERT_TRUE(QFile::copy(melody, copy));
    struct Step {
        QString chosen;
        bool ok;
        QString startsIn;
    };
    const Step steps[] = {
        {melody, true, QDir::currentPath()},
        {copy, true, QFileInfo(melody).absolutePath()},
        {melody, false, tunes},
        {melody, true, tunes},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chosen.toStdString());
        QString startedIn;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            startedIn = d->directory().absolutePath();
            d->selectFile(step.chosen);
            if (step.ok)
                static_cast<QDialog*>(d)->accept();
            else
                d->reject();
        });
        click(in(melodiesPage(), IDC_OPEN));
        EXPECT_EQ(startedIn, QDir(step.startsIn).absolutePath());
    }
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
    openMelody(testsupport::sourcePath(QStringLiteral(PLM_MIDI_DATA "/two_channels.mid")));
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
    // The edit sheet's panel plays the chosen channel whole: from 0 to its
    // length.
    const auto [from, to] = fromTo(item(IDC_TRACKS)->GetParent());
    EXPECT_EQ(from, QStringLiteral("0"));
    EXPECT_GT(to.toInt(), 0) << to.toStdString();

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
    EXPECT_TRUE(testsupport::waitUntil([&] { return play->IsWindowEnabled(); }, 20000));
    EXPECT_FALSE(stop->IsWindowEnabled());
    EXPECT_EQ(mci::openDeviceCount(), 0);
    // Back to the open sheet ends a play.
    click(play);
    click(in(melodiesPage(), IDC_BACK));
    EXPECT_EQ(mci::openDeviceCount(), 0);
}

// The picture over the panels that play on the PC shows a screen with a
// note, not the Play button's arrow; on the edit sheet it stands without a
// frame, nothing that looks like a button.
TEST_F(Melody, ThePictureOverThePcsPlayPanelsIsNoPlayButton)
{
    const QImage arrow = host::LoadIconImage(resources::GetModuleHandle(kModuleName), IDI_PLAY, 16, 16);
    ASSERT_FALSE(arrow.isNull());
    const auto pictureIn = [](const QWidget& w) -> QLabel* {
        for (QLabel* label : w.findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                return label;
        return nullptr;
    };
    const auto expectNoArrow = [&](QLabel* picture) {
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(picture->focusPolicy(), Qt::NoFocus);
        const QImage shown = picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_NE(shown.scaled(arrow.size()), arrow.convertToFormat(QImage::Format_ARGB32));
        EXPECT_GE(shown.width(), 32);
    };

    readAndGoToMelodies();
    // The open dialog's preview box.
    openMelody(melody, [&](QFileDialog& d) {
        SCOPED_TRACE("open dialog");
        expectNoArrow(pictureIn(d));
    });
    // The edit sheet's play panel.
    click(in(melodiesPage(), IDC_EDIT_MELODY));
    QLabel* picture = nullptr;
    for (host::Window* child : item(IDC_TRACKS)->GetParent()->children())
        if (child->GetDlgCtrlID() == IDD_CLIPPLAY)
            picture = pictureIn(*child->widget());
    SCOPED_TRACE("edit sheet");
    ASSERT_NE(picture, nullptr);
    expectNoArrow(picture);
    EXPECT_EQ(picture->frameShape(), QFrame::NoFrame);
    grab(QStringLiteral("sonaris_melodies_pc_play_panel"));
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

// Opening another file ends the edit sheet's track preview, whether the
// new file opens or not; no end of the old play reaches the panel after.
TEST_F(Melody, OpeningAnotherFileStopsTheTrackPreview)
{
    // Two minutes of a wide chord: even rendered to a file as fast as it
    // goes, its play outlasts the open dialog.
    using namespace midibytes;
    QByteArray events = tempo(0, 500000);
    for (int key = 36; key < 100; ++key)
        events += varLength(0) + bytes({0x90, key, 0x64});
    for (int key = 36; key < 100; ++key)
        events += varLength(key == 36 ? 96 * 240 : 0) + bytes({0x80, key, 0x40});
    const QString longMelody = home() + QStringLiteral("/long.mid");
    QFile f(longMelody);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header(0, 1, 96) + chunk("MTrk", events + endOfTrack()));
    f.close();
    const QString junk = home() + QStringLiteral("/junk.mid");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a midi file");
    j.close();

    struct Case {
        QString next;
        QString box; // shown when the file does not open
        QString current;
    };
    const Case cases[] = {
        {junk, QStringLiteral("Format of specified file is not supported!"), QStringLiteral("long.mid")},
        {melody, QString(), QStringLiteral("melody.mid")},
    };
    readAndGoToMelodies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next.toStdString());
        openMelody(longMelody);
        click(in(melodiesPage(), IDC_EDIT_MELODY));
        host::Window* play = nullptr;
        host::Window* stop = nullptr;
        for (host::Window* child : item(IDC_TRACKS)->GetParent()->children())
            if (child->GetDlgCtrlID() == IDD_CLIPPLAY) {
                play = in(child, IDC_PLAY);
                stop = in(child, IDC_STOP);
            }
        ASSERT_TRUE(play && stop);
        qobject_cast<QAbstractButton*>(play->widget())->click();
        ASSERT_EQ(mci::openDeviceCount(), 1);
        if (!c.box.isEmpty())
            expectBox(c.box);
        openMelody(c.next, [](QFileDialog&) {
            // Still playing while the user chooses.
            EXPECT_EQ(mci::openDeviceCount(), 1);
        });
        EXPECT_EQ(mci::openDeviceCount(), 0);
        EXPECT_EQ(item(IDC_CURRENT_FILE)->GetWindowText(), c.current);
        // The panel is ready to play again, and stays so: the old play's end
        // never comes.
        EXPECT_TRUE(play->IsWindowEnabled());
        EXPECT_FALSE(stop->IsWindowEnabled());
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(play->IsWindowEnabled());
        EXPECT_FALSE(stop->IsWindowEnabled());
        click(in(melodiesPage(), IDC_BACK));
    }
}

// The edges of the marker for a clip of n notes, as the bar draws it.
std::pair<int, int> edges(int start, int end, int n)
{
    const int x1 = 2 + 510 * start / n;
    const int x2 = 2 + 510 * (end + 1) / n;
    return {x1, std::max(x2, x1 + 1)};
}

TEST_F(Melody, TheClipsButtonsMoveItsEndsWithinTheChannel)
{
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->IsWindowVisible());
    EXPECT_EQ(item(IDC_TRACK_CHANNEL)->GetWindowText(), QStringLiteral("1/1"));
    // The clip starts as the first 20 notes; the end goes right until the
    // channel's last note, which gives the channel's note count.
    EXPECT_EQ(marker(select).left(), 2);
    EXPECT_EQ(fromTo(select), std::make_pair(QStringLiteral("0"), QStringLiteral("19")));
    int n = 20;
    while (clickMove(select, IDC_END_RIGHT).second < 512 && n < 1000)
        ++n;
    ++n;
    ASSERT_EQ(marker(select).left() + marker(select).width(), 512);
    EXPECT_EQ(clickMove(select, IDC_END_RIGHT), edges(0, n - 1, n)); // stops at the last note
    struct Case {
        int id;
        int times;
        int start;
        int end;
    } const cases[] = {
        {IDC_START_LEFT, 1, 0, n - 1},      // stops at the first note
        {IDC_END_LEFT, n - 3, 0, 2},
        {IDC_START_RIGHT, 2, 2, 2},
        {IDC_START_RIGHT, 1, 2, 2},         // start never passes the end
        {IDC_END_LEFT, 1, 2, 2},            // nor the end the start
        {IDC_END_RIGHT, 3, 2, 5},
        {IDC_START_LEFT, 1, 1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clickMove(select, c.id, c.times), edges(c.start, c.end, n)) << c.id << " x" << c.times;
        EXPECT_EQ(fromTo(select), std::make_pair(QString::number(c.start), QString::number(c.end)))
            << c.id << " x" << c.times;
    }
    grab(QStringLiteral("sonaris_melodies_clip_en"));
}

TEST_F(Melody, AHeldMoveButtonStepsFasterAndFaster)
{
    setNow(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    // The channel's note count, from the end moved right to the last note.
    int n = 20;
    while (clickMove(select, IDC_END_RIGHT).second < 512 && n < 1000)
        ++n;
    ++n;
    for (int i = n - 20; i > 0; --i)
        click(in(select, IDC_END_LEFT));
    const auto endNow = [&] {
        const int right = marker(select).left() + marker(select).width();
        for (int e = 0; e < n; ++e)
            if (edges(0, e, n).second == right)
                return e;
        return -1;
    };
    ASSERT_EQ(endNow(), 19);
    host::Window* button = in(select, IDC_END_LEFT);
    click(button); // the click starts the acceleration again: step 1
    ASSERT_EQ(endNow(), 18);
    button->SendMessage(host::WM_LBUTTONDOWN, host::MK_LBUTTON, host::lParamFromPoint(QPoint(3, 3)));
    // Steps 2 to 4 every 200 ms, 5 to 8 every 100, then every 50.
    struct Case {
        int ms;
        int end;
    } const cases[] = {{199, 18}, {1, 17}, {400, 15}, {100, 14}, {300, 11}, {100, 9}, {50, 8}};
    for (const Case& c : cases) {
        advance(c.ms);
        host::processMessages();
        EXPECT_EQ(endNow(), c.end) << "after " << c.ms << " ms more";
    }
    button->SendMessage(host::WM_LBUTTONUP, 0, host::lParamFromPoint(QPoint(3, 3)));
    host::processMessages();
    // Released: no more steps.
    const int released = endNow();
    advance(1000);
    host::processMessages();
    EXPECT_EQ(endNow(), released);
}

TEST_F(Melody, DraggingTheMarkerMovesTheWholeClip)
{
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    // Make the clip notes 10 to 24 of the channel.
    for (int i = 0; i < 5; ++i)
        click(in(select, IDC_END_LEFT));
    const int width0 = marker(select).width();
    for (int i = 0; i < 10; ++i)
        click(in(select, IDC_START_RIGHT));
    for (int i = 0; i < 10; ++i)
        click(in(select, IDC_END_RIGHT));
    const QRect before = marker(select);
    EXPECT_GT(before.left(), 2);
    auto drag = [&](int dx) {
        QPoint p = marker(select).center();
        select->SendMessage(host::WM_LBUTTONDOWN, host::MK_LBUTTON, host::lParamFromPoint(p));
        // Small steps, each inside the marker as it moves.
        const int step = dx < 0 ? -3 : 3;
        for (int moved = 0; std::abs(moved) < std::abs(dx); moved += step) {
            p = marker(select).center() + QPoint(step, 0);
            select->SendMessage(host::WM_MOUSEMOVE, host::MK_LBUTTON, host::lParamFromPoint(p));
        }
        select->SendMessage(host::WM_LBUTTONUP, 0, host::lParamFromPoint(p));
    };
    // Far left: the clip starts at the first note and keeps its length.
    EXPECT_EQ(fromTo(select), std::make_pair(QStringLiteral("10"), QStringLiteral("24")));
    drag(-600);
    EXPECT_EQ(marker(select).left(), 2);
    EXPECT_NEAR(marker(select).width(), before.width(), 1);
    EXPECT_EQ(fromTo(select), std::make_pair(QStringLiteral("0"), QStringLiteral("14")));
    // Far right: the end clamps at the last note.
    drag(600);
    EXPECT_EQ(marker(select).left() + marker(select).width(), 512);
    EXPECT_GT(width0, 0);
    // A move outside the marker changes nothing.
    const QRect now = marker(select);
    select->SendMessage(host::WM_LBUTTONDOWN, host::MK_LBUTTON, host::lParamFromPoint(QPoint(1, 100)));
    select->SendMessage(host::WM_MOUSEMOVE, host::MK_LBUTTON, host::lParamFromPoint(QPoint(5, 100)));
    select->SendMessage(host::WM_LBUTTONUP, 0, host::lParamFromPoint(QPoint(5, 100)));
    EXPECT_EQ(marker(select), now);
}

TEST_F(Melody, TransmitOnTheWriteSheetSendsTheClip)
{
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    click(in(select, IDC_END_LEFT));
    const int modeBefore = phoneNow().soundMode;
    expectBox(QStringLiteral("successfully copied"));
    click(IDC_TRANSMIT);
    const QByteArray clip = fileBytes(clipFile());
    ASSERT_FALSE(clip.isEmpty());
    EXPECT_NE(clip, fileBytes(melody));
    EXPECT_EQ(phoneMelody(1), clip);
    EXPECT_EQ(phoneNow().soundMode, modeBefore);
    EXPECT_EQ(plugin->CloseOK(), 1);
}

// Without a temporary folder the preview plays nothing and Transmit sends
// nothing; neither takes the working folder in its place: what lies there
// stays as it is and never reaches the phone.
TEST_F(Melody, WithoutATemporaryFolderNothingIsPreviewedOrSentNorTakenFromTheWorkingFolder)
{
    const QString work = home() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QByteArray decoyClip = fileBytes(testsupport::sourcePath(QStringLiteral(PLM_MIDI_DATA "/two_channels.mid")));
    ASSERT_FALSE(decoyClip.isEmpty());
    const std::pair<QString, QByteArray> decoys[] = {{QStringLiteral("rtclip.mid"), decoyClip},
                                                     {QStringLiteral("rtplayinfileopen.mid"), QByteArray("decoy")}};
    for (const auto& [name, bytes] : decoys) {
        QFile f(work + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto workUntouched = [&] {
        EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
        for (const auto& [name, bytes] : decoys)
            EXPECT_EQ(fileBytes(work + u'/' + name), bytes) << name.toStdString();
    };
    struct Current {
        QString old = QDir::currentPath();
        ~Current() { QDir::setCurrent(old); }
    } current;
    ASSERT_TRUE(QDir::setCurrent(work));
    // A file stands where the temporary folder should be.
    const auto blockTemp = [&] {
        ASSERT_TRUE(QDir(tmpDir).removeRecursively());
        QFile blocked(tmpDir);
        ASSERT_TRUE(blocked.open(QIODevice::WriteOnly));
    };
    blockTemp();

    readAndGoToMelodies();
    // The preview has nowhere to copy the file to; opening it has nowhere to
    // split it into.
    expectBox(QStringLiteral("Write temporary midis failed!"));
    expectBox(QStringLiteral("Format of specified file is not supported!"));
    openMelody(melody, [&](QFileDialog& d) {
        auto* play = d.findChild<QPushButton*>(QStringLiteral("play"));
        ASSERT_NE(play, nullptr);
        play->click();
        EXPECT_TRUE(play->isEnabled());
        EXPECT_EQ(mci::openDeviceCount(), 0);
        workUntouched();
    });
    EXPECT_FALSE(enabled(IDC_TRANSMIT));
    workUntouched();

    // The folder can be made again: the melody opens. It goes while the
    // user chooses the clip.
    ASSERT_TRUE(QFile::remove(tmpDir));
    ASSERT_TRUE(QDir().mkpath(tmpDir));
    openMelody(melody);
    click(in(melodiesPage(), IDC_EDIT_MELODY));
    click(in(melodiesPage(), IDC_CONTINUE));
    blockTemp();
    rlx::clearCallLog();
    expectBox(QStringLiteral("Transferring file/clip to mobile phone unsuccessful."));
    click(IDC_TRANSMIT);
    EXPECT_TRUE(calls(QStringLiteral("WriteMelody")).isEmpty());
    EXPECT_TRUE(phoneMelody(0).isEmpty());
    EXPECT_TRUE(phoneMelody(1).isEmpty());
    workUntouched();
}

TEST_F(Melody, AFailedClipWriteLeavesTheSlotAndRestoresTheSoundMode)
{
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    const int modeBefore = phoneNow().soundMode;
    QString error;
    ASSERT_TRUE(rlx::PhoneImage(phoneDir).setFaultPlan({QStringLiteral("WriteMelody hr=0x80042017")}, &error))
        << error.toStdString();
    expectBox(QStringLiteral("Transferring file/clip to mobile phone unsuccessful."));
    click(IDC_TRANSMIT);
    EXPECT_TRUE(phoneMelody(1).isEmpty());
    EXPECT_EQ(phoneNow().soundMode, modeBefore);
    // Back goes one sheet back, to the tracks.
    click(in(melodiesPage(), IDC_BACK));
    EXPECT_FALSE(select->IsWindowVisible());
    EXPECT_TRUE(item(IDC_TRACKS)->IsWindowVisible());
}

TEST_F(Melody, SaveWritesTheClipToTheNamedFile)
{
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    click(in(select, IDC_END_LEFT));
    // A file stands where the chosen folder would be: nothing can be written.
    {
        QFile plain(home() + QStringLiteral("/plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name; // empty: the user cancels
        bool written;
    } const cases[] = {
        {"", false},
        {"plain/clip.mid", false},
        {"clip.mid", true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        host::setFileDialogResponder([&](host::FileDialog& d) {
            if (name.isEmpty())
                return host::IDCANCEL;
            d.selectFile(home() + u'/' + name);
            return host::IDOK;
        });
        if (!name.isEmpty() && !c.written)
            expectBox(QStringLiteral("Writing to file unsuccessful."));
        click(in(melodiesPage(), IDC_SAVE));
        host::setFileDialogResponder({});
        EXPECT_EQ(QFileInfo(home() + u'/' + name).isFile(), c.written) << c.name;
    }
    // Something was saved: the host may close without a question.
    EXPECT_EQ(plugin->CloseOK(), 1);
    const QByteArray saved = fileBytes(home() + QStringLiteral("/clip.mid"));
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved, fileBytes(clipFile()));
}

TEST_F(Melody, TheMelodySheetsSpeakGerman)
{
    setLanguage(0x0407);
    readAndGoToMelodies();
    openMelody(melody, [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Melodie öffnen"));
        d.grab().save(testsupport::screenshotPath(QStringLiteral("sonaris_open_melody_de")));
    });
    click(in(melodiesPage(), IDC_EDIT_MELODY));
    EXPECT_EQ(item(IDC_CONTINUE)->GetWindowText(), QStringLiteral("Weiter"));
    click(in(melodiesPage(), IDC_CONTINUE));
    const std::pair<int, const char*> texts[] = {
        {IDC_SELECT_CLIP, "Clip wählen:"}, {IDC_TRACK_CHANNEL_LABEL, "Spur/Kanal:"}, {IDC_SAVE, "Speichern..."}};
    for (const auto& [id, text] : texts)
        EXPECT_EQ(item(id)->GetWindowText(), QString::fromUtf8(text)) << id;
    grab(QStringLiteral("sonaris_melodies_clip_de"));
}

// Back from the clip's sheet ends the clip's play on the PC, as leaving the
// track's sheet ends the track's (here the play keeps the music's time, as
// a sound card does).
TEST_F(Melody, LeavingTheClipSheetEndsTheClipsPlay)
{
    mci::setOutput(mci::Output::Auto);
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    host::Window* panel = nullptr;
    for (host::Window* child : select->children())
        if (child->GetDlgCtrlID() == IDD_CLIPPLAY)
            panel = child;
    ASSERT_NE(panel, nullptr);
    click(in(panel, IDC_PLAY));
    ASSERT_EQ(mci::openDeviceCount(), 1);
    EXPECT_TRUE(in(panel, IDC_STOP)->IsWindowEnabled());
    click(in(melodiesPage(), IDC_BACK));
    EXPECT_EQ(mci::openDeviceCount(), 0);
    EXPECT_TRUE(in(panel, IDC_PLAY)->IsWindowEnabled());
    EXPECT_FALSE(in(panel, IDC_STOP)->IsWindowEnabled());
}

TEST_F(Melody, TheClipPlaysAsChosenAndStopsWhenTheDialogCloses)
{
    host::Window* select = goToClip();
    ASSERT_NE(select, nullptr);
    QFile::remove(clipFile());
    for (int i = 0; i < 15; ++i)
        click(in(select, IDC_END_LEFT));
    host::Window* panel = nullptr;
    for (host::Window* child : select->children())
        if (child->GetDlgCtrlID() == IDD_CLIPPLAY)
            panel = child;
    ASSERT_NE(panel, nullptr);
    // Play writes the clip as the bar shows it, then plays it.
    qobject_cast<QAbstractButton*>(in(panel, IDC_PLAY)->widget())->click();
    const QByteArray clip = fileBytes(clipFile());
    EXPECT_FALSE(clip.isEmpty());
    ASSERT_EQ(mci::openDeviceCount(), 1);
    closeDialog();
    EXPECT_EQ(mci::openDeviceCount(), 0);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace
} // namespace sonaris::testing

namespace sonaris::testing {
namespace {

// A file of 37 bytes: one note, then a pause of about 16 days. The page
// takes it; its preview, rendered to a file where there is no sound device,
// ends once the note has died away instead of writing the pause until the
// disk is full.
TEST_F(Melody, APreviewOfAFileWithAPauseOfDaysEndsWithItsSound)
{
    using namespace midibytes;
    readAndGoToMelodies();
    const QString pause = home() + QStringLiteral("/pause.mid");
    QFile f(pause);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(header(0, 1, 96) + chunk("MTrk", note(0, 60, 96) + endOfTrack(0x0FFFFFFF))), 37);
    f.close();
    openMelody(pause, [&](QFileDialog& d) {
        auto* play = d.findChild<QPushButton*>(QStringLiteral("play"));
        ASSERT_NE(play, nullptr);
        play->click();
        EXPECT_TRUE(testsupport::waitUntil([&] { return play->isEnabled(); })) << "the preview did not end";
        EXPECT_EQ(mci::openDeviceCount(), 0);
    });
    EXPECT_EQ(item(IDC_CURRENT_FILE)->GetWindowText(), QStringLiteral("pause.mid"));
}

} // namespace
} // namespace sonaris::testing
