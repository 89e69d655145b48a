// The editor's files: the start picture, Save, the Editor button, the logo
// web page and the preview in the open dialog.

#include "plugins/lumagraf/tests/editor_fixture.h"
#include "plugins/lumagraf/previewfiledlg.h"

#include "platform/imagekit/bmpencoder.h"
#include "platform/imagekit/decoder.h"
#include "platform/system/testing/waiting_pipe.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>

namespace lumagraf::testing {
namespace {

// Follows picture files into and out of the editor. The file dialogs are answered by a responder,
// a function that runs while click() has the dialog open, acts on it as the user would and returns
// IDOK or IDCANCEL; it must be installed before the click. What the editor hands to the desktop is
// collected in opened, and CloseOK() tells whether unsaved work still holds the plug-in open.
// Results are checked by decoding the written files again or by comparing bytes.
class EditorFilesTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setDependencies(QStringLiteral("M62"), {});
    }
    // Save: the user names the file in the save dialog.
    void saveAs(const QString& path)
    {
        // The path is captured by value, so the responder does not depend on the caller's string.
        // It is taken out after the click so that a later dialog does not get this answer.
        host::setFileDialogResponder([path](host::FileDialog& d) {
            d.selectFile(path);
            return host::IDOK;
        });
        click(IDC_SAVE);
        host::setFileDialogResponder({});
    }
};

TEST_F(EditorFilesTest, TheStartPictureOpensWhenItDecodesAndLeavesTheEditorEmptyOtherwise)
{
    const QString lumagrafKey = QString::fromLatin1(kSuite) + QStringLiteral("\\Lumagraf");
    struct Case {
        QString file;
        unsigned state;
    };
    const QString photo = writePhoto(QStringLiteral("start.png"), 64, 48);
    const QString junk = home() + QStringLiteral("/junk.png");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("junk");
    f.close();
    for (const Case& c : {Case{photo, 1}, Case{junk, 0}, Case{home() + QStringLiteral("/missing.png"), 0}}) {
        SCOPED_TRACE(c.file.toStdString());
        // The setting is written before openEditor(), because the start picture is loaded as the
        // editor opens.
        setString(lumagrafKey, QStringLiteral("StartPicture"), c.file);
        openEditor();
        EXPECT_EQ(editor().workState(), c.state);
        EXPECT_EQ(enabled(IDC_CUT), c.state == 1);
        closeEditor();
    }
}

// The open dialog's file types name their patterns once each, in English
// and in German.
TEST_F(EditorFilesTest, TheFileTypesNameTheirPatternsOnce)
{
    for (const uint32_t language : {0x0409u, 0x0407u}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        openEditor();
        QStringList types;
        host::setFileDialogResponder([&](host::FileDialog& d) {
            QFileDialog* shown = d.fileDialogWidget();
            // fileTypeCombo is the object name Qt gives the type list in its own file dialog. If
            // it is not found, types stays empty and the size check below reports it.
            if (auto* combo = shown->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i)
                    types << combo->itemText(i);
            // The language goes into the file name in hexadecimal, 409 or 407, so the two pictures
            // do not overwrite each other.
            shown->grab().save(testsupport::screenshotPath(QStringLiteral("lumagraf_open_dialog_types_%1").arg(language, 0, 16)));
            return host::IDCANCEL;
        });
        click(IDC_OPEN);
        host::setFileDialogResponder({});
        // This has to stop the test on a wrong count, since both entries are indexed below.
        ASSERT_EQ(types.size(), 2) << types.join(u'|').toStdString();
        // The count is of occurrences within the one text, so a pattern written in the description
        // and appended again would give 2.
        for (const char* pattern : {"*.bmp", "*.jpg", "*.png", "*.tif", "*.gif"})
            EXPECT_EQ(types[0].count(QString::fromLatin1(pattern)), 1) << types[0].toStdString();
        EXPECT_EQ(types[1].count(QStringLiteral("*.*")), 1) << types[1].toStdString();
        closeEditor();
    }
}

// Each open or save dialog starts in the folder of the file last chosen in
// either of them.
TEST_F(EditorFilesTest, TheFileDialogsStartWhereTheLastFileWasChosen)
{
    const QString pictures = home() + QStringLiteral("/pictures");
    const QString saved = home() + QStringLiteral("/saved");
    // The folders must exist before the photo is written into one of them and before a dialog is
    // asked to save into the other.
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(saved));
    const QString photo = writePhoto(QStringLiteral("pictures/photo.png"), 64, 48);
    struct Step {
        int button;
        QString chosen;
        QString startsIn;
    };
    // From the second step on, startsIn is the folder of the file chosen one step earlier. Open
    // and Save alternate between two folders, so a dialog that remembered just its own last folder
    // would fail at the second or third step.
    const Step steps[] = {
        {IDC_OPEN, photo, QDir::currentPath()},
        {IDC_SAVE, saved + QStringLiteral("/phone.bmp"), pictures},
        {IDC_OPEN, photo, saved},
        {IDC_SAVE, saved + QStringLiteral("/again.bmp"), pictures},
    };
    openEditor();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chosen.toStdString());
        QString startedIn;
        host::setFileDialogResponder([&](host::FileDialog& d) {
            // The folder is read before selectFile(), which may move the dialog to the chosen
            // file's folder.
            startedIn = d.fileDialogWidget() ? d.fileDialogWidget()->directory().absolutePath() : QString();
            d.selectFile(step.chosen);
            return host::IDOK;
        });
        click(step.button);
        host::setFileDialogResponder({});
        EXPECT_EQ(startedIn, QDir(step.startsIn).absolutePath());
        EXPECT_TRUE(QFile::exists(step.chosen));
    }
}

TEST_F(EditorFilesTest, SaveWritesTheCurrentPictureAtItsOwnDepthAndClearsTheUnsavedWork)
{
    openEditor();
    openFile(writePhoto(QStringLiteral("photo.png")));
    click(IDC_CUT);
    click(IDC_DITHER);
    click(IDC_PEN);
    drag({at(5, 5), at(50, 30)});
    // Makes sure the stroke counts as unsaved, so that the 0 after saving is a change made by
    // Save.
    ASSERT_EQ(editor().canvas().GetUnsavedDrawing(), 1);
    const QString path = home() + QStringLiteral("/saved.bmp");
    saveAs(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Byte 28, the bits per pixel, is read next, so the 54 bytes of a BMP's two headers must be
    // there.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 8); // the drawing picture: 8-bit grey
    imagekit::CWinBmp back;
    imagekit::decodeBytes(bytes, back, 8);
    EXPECT_EQ(back.GetWidth(), 101);
    EXPECT_EQ(editor().canvas().GetUnsavedDrawing(), 0);
    // The plug-in may close without a question, as Save has cleared the unsaved drawing.
    EXPECT_EQ(plugin->CloseOK(), 1);
    // Cancelled: nothing written.
    drag({at(5, 40), at(50, 40)});
    host::setFileDialogResponder([](host::FileDialog&) { return host::IDCANCEL; });
    click(IDC_SAVE);
    // Cancelling leaves the new stroke unsaved, so the close check below asks, and Yes lets the
    // plug-in close.
    EXPECT_EQ(editor().canvas().GetUnsavedDrawing(), 1);
    expectBox(QStringLiteral("unsaved changes"), msgbox::vbYes);
    EXPECT_EQ(plugin->CloseOK(), 1);
}

TEST_F(EditorFilesTest, APictureBeyondTheKitsLimitOpensReducedSaysSoAndGoesToThePhone)
{
    openEditor();
    // Wider than the kit makes a picture: read at 6/8, the largest eighth within.
    openFile(writePhoto(QStringLiteral("panorama.jpg"), 40000, 48));
    ASSERT_EQ(editor().workState(), 1u);
    // 40000 * 6/8 is 30000 and 48 * 6/8 is 36; 7/8 would still be 35000 pixels wide.
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 30000);
    EXPECT_EQ(editor().currentPicture()->GetHeight(), 36);
    EXPECT_EQ(editor().loadedNote(), QStringLiteral("Opened at 30000 x 36 of its 40000 x 48 pixels"));
    grab(QStringLiteral("lumagraf_opened_reduced"));

    click(IDC_CUT);
    ASSERT_EQ(editor().workState(), 2u);
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 101);
    EXPECT_EQ(editor().currentPicture()->GetHeight(), 64);
    click(IDC_DITHER);
    ASSERT_EQ(editor().workState(), 3u);
    imagekit::CWinBmp expected;
    // The phone gets one bit per pixel, so the reference is a one-bit copy of the picture on show.
    // It is made before Transmit, which then has to deliver exactly these bytes.
    expected.CreateCopy(*editor().currentPicture(), 1);
    click(IDC_TRANSMIT);
    EXPECT_EQ(phonePicture(), imagekit::encodeBmp(expected));

    // A picture within the limit opens whole, and the note goes.
    openFile(writePhoto(QStringLiteral("photo.jpg")));
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 320);
    EXPECT_TRUE(editor().loadedNote().isEmpty());
}

TEST_F(EditorFilesTest, TheLogoPageOpensOnlyForAWebAddress)
{
    struct Case {
        const char* address; // null: no WebLogo value
        bool opens;
        const char* message;
    };
    // The first row must stay first: the loop sets WebLogo but never removes it, so the value is
    // missing only until another row has run. A missing address opens nothing and expects no
    // message, unlike one that is not a web address.
    const Case cases[] = {
        {nullptr, false, nullptr},
        {"https://www.orvanta.example/logos", true, nullptr},
        {"http://www.orvanta.example/logos?phone=M62", true, nullptr},
        {"file:///etc/passwd", false, "is not a web address"},
        {"calc.exe", false, "is not a web address"},
        {"\"https://x.example\" & del *.*", false, "is not a web address"},
    };
    openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(none)");
        // The list is emptied for each case, so its size afterwards counts this click alone. The
        // editor stays open while the setting changes, so the address has to be read at the click.
        opened.clear();
        if (c.address)
            setString(QString::fromLatin1(kSuite), QStringLiteral("WebLogo"), QString::fromUtf8(c.address));
        if (c.message)
            expectBox(QString::fromUtf8(c.message));
        click(IDC_INTERNET);
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0].toString(), QString::fromUtf8(c.address));
        }
    }
    // A desktop that opens nothing: no web browser.
    setString(QString::fromLatin1(kSuite), QStringLiteral("WebLogo"), QStringLiteral("https://www.orvanta.example/"));
    // Replaces the launchers with two that report failure, so even a proper web address ends in
    // the message.
    shell::setLauncher({[](const QUrl&) { return false; }, [](const QString&) { return false; }});
    expectBox(QStringLiteral("No web browser found!"));
    click(IDC_INTERNET);
}

TEST_F(EditorFilesTest, TheEditorButtonHandsTheCurrentPictureToTheDesktopsProgram)
{
    openEditor();
    EXPECT_FALSE(enabled(IDC_EDITOR));
    openFile(writePhoto(QStringLiteral("photo.png")));
    click(IDC_CUT);
    click(IDC_EDITOR);
    ASSERT_EQ(opened.size(), 1u);
    imagekit::CWinBmp handed;
    imagekit::decodeFile(opened[0].toLocalFile(), handed, 32);
    EXPECT_EQ(handed.image(), editor().currentPicture()->image());
    // Replaced on every use.
    click(IDC_DITHER);
    click(IDC_EDITOR);
    ASSERT_EQ(opened.size(), 2u);
    // Both uses give the same path, so the first picture is overwritten. The file must therefore
    // be decoded again to see that it now holds the dithered picture.
    EXPECT_EQ(opened[1], opened[0]);
    imagekit::decodeFile(opened[1].toLocalFile(), handed, 32);
    EXPECT_EQ(handed.image(), editor().currentPicture()->image());
}

TEST_F(EditorFilesTest, ThePreviewFitsThePictureAndShowsTheCrossWhenOff)
{
    struct Place {
        QSize picture;
        QRect at;
    };
    const QRect area(1, 1, 126, 126);
    // A small picture keeps its size and is centred: 40 x 30 starts at 1 + (126 - 40) / 2 = 44 and
    // 1 + (126 - 30) / 2 = 49. A larger one shrinks to 126 on its longer side, with the other
    // rounded down: 400 x 100 gives 100 * 126 / 400 = 31 and starts at 1 + (126 - 31) / 2 = 48.
    const Place places[] = {
        {QSize(40, 30), QRect(44, 49, 40, 30)},
        {QSize(400, 100), QRect(1, 48, 126, 31)},
        {QSize(126, 50), QRect(1, 39, 126, 50)},
        {QSize(50, 400), QRect(56, 1, 15, 126)},
    };
    for (const Place& p : places)
        EXPECT_EQ(CPreviewStatic::placement(area, p.picture.width(), p.picture.height()), p.at)
            << p.picture.width() << "x" << p.picture.height();

    openEditor();
    const QString photo = writePhoto(QStringLiteral("photo.png"), 200, 100);
    const QString junk = home() + QStringLiteral("/junk.bmp");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM junk");
    f.close();
    // A pipe, which would keep a reader waiting for a writer.
    systemtesting::WaitingPipe pipe(home() + QStringLiteral("/pipe.png"));
    ASSERT_TRUE(pipe.made());
    host::setFileDialogResponder([&](host::FileDialog& d) {
        // The cast relies on the Open button showing a CPreviewFileDlg; the dialogs of other
        // buttons must not be handled by this responder.
        auto& dialog = static_cast<CPreviewFileDlg&>(d);
        d.selectFile(photo);
        EXPECT_EQ(dialog.preview().hasPicture(), 1);
        EXPECT_EQ(dialog.preview().picture().GetWidth(), 200);
        d.selectFile(junk);
        EXPECT_EQ(dialog.preview().hasPicture(), 0);
        // The photo is chosen again between the bad files, so the preview is full beforehand and
        // its emptying is the work of the next choice.
        d.selectFile(photo);
        // A plain open of a pipe for reading blocks until something opens it for writing, which
        // would freeze the dialog, so the preview has to give up on it by itself.
        EXPECT_TRUE(pipe.endsWithoutWriter([&] { d.selectFile(pipe.path()); })) << "the preview waited";
        EXPECT_EQ(dialog.preview().hasPicture(), 0);
        d.selectFile(photo);
        // The check box switches the preview off and on again.
        auto* box = qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_PREVIEW_CHECK)->widget());
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_EQ(dialog.previewOn(), 0);
        EXPECT_EQ(dialog.preview().hasPicture(), 0);
        box->click();
        // Switching on again loads the photo that is still selected, without a new choice.
        EXPECT_EQ(dialog.preview().hasPicture(), 1);
        d.enterFolder(home());
        EXPECT_EQ(dialog.preview().hasPicture(), 0);
        // Entering the folder emptied the preview, so the photo is chosen once more before OK
        // hands it to the editor.
        d.selectFile(photo);
        return host::IDOK;
    });
    click(IDC_OPEN);
    EXPECT_EQ(editor().workState(), 1u);
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 200);
}

} // namespace
} // namespace lumagraf::testing
