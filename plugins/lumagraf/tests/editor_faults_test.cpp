// What goes wrong on the way to and from the phone, and with the files a
// user opens: each is the user's message, and the phone and the editor's
// pictures stay as they were.

#include "plugins/lumagraf/tests/editor_fixture.h"

#include "platform/imagekit/bmpencoder.h"

namespace lumagraf::testing {
namespace {

// Drives the editor into failures and checks what survives them. SetUp stores a known bitmap on
// the simulated phone and keeps its encoded bytes in oldPicture, the reference for phonePicture()
// after a failed transfer. A test brings the editor to a known state, mostly with adjusted(),
// copies the shown picture, sets up the fault and announces the message with expectBox before the
// click that raises it. The work state tells what the editor holds: 1 after a picture is opened or
// read, 2 after the cut, 3 after dithering.
class EditorFaultsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setDependencies(QStringLiteral("M62"), {});
        imagekit::CWinBmp old;
        old.Create(101, 64, 1);
        old.GetLineArray()[0][0] = 0xF0;
        oldPicture = imagekit::encodeBmp(old);
        // The bytes go straight into the phone's storage, not through the editor, so a fault in
        // Transmit cannot spoil the reference.
        ASSERT_EQ(rlx::PhoneImage(phoneDir).setPicture(oldPicture), com::S_OK);
    }
    // The editor at black and white with a moved slider.
    void adjusted()
    {
        openEditor();
        openFile(writePhoto(QStringLiteral("photo.png")));
        click(IDC_CUT);
        click(IDC_DITHER);
        // One step of the slider sets adjustedFlag() to 1, which the tests later read as work not
        // yet saved. A failing ASSERT in here leaves only this helper; the calling test goes on.
        key(IDC_BRIGHTNESS, Qt::Key_Right);
        ASSERT_EQ(editor().adjustedFlag(), 1);
    }
    // Adds its rule to those already planned, so a loop has to empty the plan between its cases.
    void plan(const QString& rule) { ASSERT_TRUE(rlx::PhoneImage(phoneDir).addFaultRules({rule})); }

    QByteArray oldPicture;
};

TEST_F(EditorFaultsTest, APhoneFaultLeavesThePhoneAndTheEditorAsTheyWere)
{
    struct Case {
        const char* rule;
        int button;
        const char* message;
    };
    // Delete is made to fail through WritePicture, the call the Transmit rows use too. For
    // ReadPicture the result code picks the message: ATC_E_NOTFOUND says there is no image, E_FAIL
    // that reading failed.
    const Case cases[] = {
        {"WritePicture hr=ATC_E_NOCONNECTION times=1", IDC_TRANSMIT, "Image could not be transferred!"},
        {"WritePicture hr=E_FAIL times=1", IDC_TRANSMIT, "Image could not be transferred!"},
        {"ReadPicture hr=E_FAIL times=1", IDC_READ, "Image could not be read!"},
        {"ReadPicture hr=ATC_E_NOTFOUND times=1", IDC_READ, "No image found!"},
        {"WritePicture hr=E_FAIL times=1", IDC_DELETE, "Image could not be deleted!"},
        {"gone", IDC_TRANSMIT, "Image could not be transferred!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The plan is emptied before adjusted() and filled after it, so the fault meets the tested
        // click and not the steps that prepare the editor.
        ASSERT_TRUE(rlx::PhoneImage(phoneDir).setFaultPlan({}));
        adjusted();
        const imagekit::CWinBmp shown = *editor().currentPicture();
        plan(QString::fromUtf8(c.rule));
        expectBox(QString::fromUtf8(c.message));
        click(c.button);
        EXPECT_EQ(phonePicture(), oldPicture);
        // A read that succeeds puts the editor in state 1, so 3 shows that the dithered picture
        // was not replaced.
        EXPECT_EQ(editor().workState(), 3u);
        EXPECT_EQ(editor().currentPicture()->image(), shown.image());
        // The unsaved work still counts.
        EXPECT_EQ(editor().adjustedFlag(), 1);
        EXPECT_EQ(editor().readFlag(), 0);
        closeEditor();
        // Registers the phone's server anew, so that the next case does not depend on what this
        // fault did to the registration.
        rlx::registerServer(phoneDir);
    }
}

TEST_F(EditorFaultsTest, PhoneBytesThatAreNoPictureChangeNothing)
{
    adjusted();
    const imagekit::CWinBmp shown = *editor().currentPicture();
    // Three kinds of damage: the right first letters with no header behind them, nothing at all,
    // and a real bitmap cut after 60 bytes. The last keeps its 54 header bytes but not one whole
    // pixel row, which takes 16 bytes at 101 one-bit pixels. The editor stays open throughout, so
    // its picture must outlast all three.
    for (const QByteArray& bytes : {QByteArray("BM not a bitmap at all"), QByteArray(), oldPicture.left(60)}) {
        SCOPED_TRACE(bytes.size());
        QFile f(phoneDir + QStringLiteral("/picture.bmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing flushes the bytes to disk before the click reads them.
        f.close();
        expectBox(QStringLiteral("not one that can be shown"));
        click(IDC_READ);
        EXPECT_EQ(editor().workState(), 3u);
        EXPECT_EQ(editor().currentPicture()->image(), shown.image());
        EXPECT_EQ(editor().readFlag(), 0);
    }
}

TEST_F(EditorFaultsTest, TemporaryFilesLiveInTheEditorsOwnFolderAndOthersAreNotTouched)
{
    // Another user's files of the fixed names in the shared folder.
    for (const char* name : {"tempcvnimgread.bmp", "tempcvnimgsnd.bmp", "tempcvnimg.bmp"}) {
        QFile f(tmpDir + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's");
    }
    adjusted();
    click(IDC_TRANSMIT);
    // Transmit and Read must really succeed here, otherwise untouched files would prove nothing
    // about where the editor puts its own.
    EXPECT_NE(phonePicture(), oldPicture);
    click(IDC_READ);
    EXPECT_EQ(editor().workState(), 1u);
    click(IDC_EDITOR);
    ASSERT_EQ(opened.size(), 1u);
    const QString handed = opened[0].toLocalFile();
    const QStringList folders = editorFolders();
    // Three buttons have been used by now, and they share one folder.
    ASSERT_EQ(folders.size(), 1);
    const QString own = tmpDir + u'/' + folders[0];
    EXPECT_EQ(handed, own + QStringLiteral("/tempcvnimg.bmp"));
    // The mask keeps the read and write bits of group and others; an empty result means that none
    // of the four is set.
    EXPECT_EQ(QFile(own).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    for (const char* name : {"tempcvnimgread.bmp", "tempcvnimgsnd.bmp", "tempcvnimg.bmp"}) {
        QFile f(tmpDir + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("someone else's")) << name;
    }
    // The editor's folder goes with it.
    closeEditor();
    EXPECT_TRUE(editorFolders().isEmpty());
    EXPECT_FALSE(QFile::exists(handed));
}

TEST_F(EditorFaultsTest, NoTemporaryFolderOrAFailingEncoderIsTheUsersMessageAndSendsNothing)
{
    adjusted();
    const imagekit::CWinBmp shown = *editor().currentPicture();
    // The temporary folder cannot be made.
    const QString blocked = home() + QStringLiteral("/not-a-folder");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // TMPDIR now names an ordinary file, under which no folder can be made. It changes after
    // adjusted(), before a button that needs a temporary file has been used, so the failure falls
    // on the clicks below.
    qputenv("TMPDIR", blocked.toLocal8Bit());
    for (int button : {IDC_TRANSMIT, IDC_READ, IDC_EDITOR}) {
        expectBox(QStringLiteral("No temporary file could be made"));
        click(button);
    }
    EXPECT_EQ(phonePicture(), oldPicture);
    EXPECT_EQ(editor().currentPicture()->image(), shown.image());
    EXPECT_EQ(editor().adjustedFlag(), 1);
    EXPECT_TRUE(opened.empty());

    // The encoder cannot write its file: a folder stands in its place.
    qputenv("TMPDIR", tmpDir.toLocal8Bit());
    // This click succeeds and makes the editor's folder, whose name the test has to learn before
    // it can block a file in it.
    click(IDC_EDITOR);
    ASSERT_EQ(editorFolders().size(), 1);
    const QString own = tmpDir + u'/' + editorFolders()[0];
    // The inner x keeps the blocking folder from being empty, so it cannot be removed like an
    // empty one to make way for the file.
    ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/tempcvnimgsnd.bmp/x")));
    expectBox(QStringLiteral("The picture could not be written"));
    click(IDC_TRANSMIT);
    EXPECT_EQ(phonePicture(), oldPicture);
    EXPECT_EQ(editor().adjustedFlag(), 1);
}

TEST_F(EditorFaultsTest, HostilePictureFilesAreRefusedAndThePreviousPictureKept)
{
    openEditor();
    const QString photo = writePhoto(QStringLiteral("photo.png"));
    openFile(photo);
    const imagekit::CWinBmp previous = *editor().currentPicture();
    QFile source(photo);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray png = source.readAll();
    // A BMP header that claims 100000 x 100000 pixels at 24 bits.
    QByteArray huge = imagekit::encodeBmp(previous).left(54);
    // Writes a 32-bit value lowest byte first, as BMP headers store it: 100000 is 0x000186A0 and
    // becomes A0 86 01 00. Offsets 18 and 22 hold width and height, 28 the bits per pixel and 34
    // the size of the pixel data.
    const auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(18, 100000);
    put32(22, 100000);
    huge[28] = 24;
    // Zero is a permitted size for uncompressed pixels, so a reader has to work it out: 300000
    // bytes a row times 100000 rows is 30000000000 bytes, more than 32 bits can count.
    put32(34, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut.png", png.left(png.size() / 3)},
        {"empty.bmp", QByteArray()},
        {"notes.png", QByteArray("these are notes, not a picture\n")},
        {"huge.bmp", huge},
        {"huge.jpg", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home() + u'/' + QString::fromLatin1(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        expectBox(QStringLiteral("Format of specified file is not supported!"));
        openFile(path);
        EXPECT_EQ(editor().workState(), 1u);
        EXPECT_EQ(editor().currentPicture()->image(), previous.image());
    }
    // A picture under another kind's name is read by its content.
    const QString renamed = home() + QStringLiteral("/photo.gif");
    ASSERT_TRUE(QFile::copy(photo, renamed));
    openFile(renamed);
    EXPECT_EQ(editor().currentPicture()->image(), previous.image());
    // A cancelled dialog changes nothing.
    click(IDC_CUT);
    // The false cancels the dialog. The cut before it moved the editor to state 2, so a picture
    // loaded by mistake would show as state 1.
    openFile(photo, false);
    EXPECT_EQ(editor().workState(), 2u);
}

} // namespace
} // namespace lumagraf::testing
