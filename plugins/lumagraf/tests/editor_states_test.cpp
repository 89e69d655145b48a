// Which controls the editor enables in each work state, with each kind of
// phone the host can report, and what a colour phone is sent.

#include "plugins/lumagraf/tests/editor_fixture.h"

#include "platform/imagekit/decoder.h"

namespace lumagraf::testing {
namespace {

// Drives the editor dialog through its buttons and compares the enabled controls, the values taken
// from the phone's entry and the bytes left on the simulated phone with tables of expected
// results. Each test writes its PhoneDependencies entries before it opens the editor, because the
// values are checked straight after opening. The loops open and close the editor once per table
// row, so a row starts from work state 0. The helper reach() goes through the earlier states to
// get to a later one.
class EditorStatesTest : public EditorTest {
protected:
    // Brings the editor to the work state through the buttons a user presses.
    void reach(unsigned state)
    {
        if (state == 0)
            return;
        // The steps are cumulative: state 4, for example, is open, cut, dither, then pen. States 4
        // and 5 both branch off state 3, so they are tested with == and not >=.
        openFile(writePhoto(QStringLiteral("photo.png")));
        if (state >= 2)
            click(IDC_CUT);
        if (state >= 3)
            click(IDC_DITHER);
        if (state == 4)
            click(IDC_PEN);
        if (state == 5)
            click(IDC_RUBBER);
        // A failed ASSERT leaves only this helper, not the calling test, so the caller's checks
        // still run and fail under the same state trace.
        ASSERT_EQ(editor().workState(), state);
    }
};

TEST_F(EditorStatesTest, EachWorkStateEnablesItsControls)
{
    // One row per work state. Undo and redo of strokes stay false even with pen or rubber chosen,
    // since no stroke is drawn here; for the same reason the sliders stay enabled in states 4 and
    // 5.
    struct Row {
        unsigned state;
        bool cut, dither, undo, sliders, save, undoDraw, redoDraw, pens, transmit, editor, zoom;
    };
    const Row rows[] = {
        {0, false, false, false, false, false, false, false, false, false, false, false},
        {1, true, false, false, false, true, false, false, false, true, true, true},
        {2, false, true, true, false, true, false, false, false, true, true, true},
        {3, false, false, true, true, true, false, false, true, true, true, true},
        {4, false, false, true, true, true, false, false, true, true, true, true},
        {5, false, false, true, true, true, false, false, true, true, true, true},
    };
    setDependencies(QStringLiteral("M62"), {});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        openEditor();
        reach(r.state);
        EXPECT_EQ(enabled(IDC_CUT), r.cut);
        EXPECT_EQ(enabled(IDC_DITHER), r.dither);
        EXPECT_EQ(enabled(IDC_UNDO), r.undo);
        for (int id : {IDC_BRIGHTNESS, IDC_CONTRAST, IDC_BRIGHTNESS_LABEL, IDC_CONTRAST_LABEL})
            EXPECT_EQ(enabled(id), r.sliders) << id;
        EXPECT_EQ(enabled(IDC_SAVE), r.save);
        EXPECT_EQ(enabled(IDC_UNDO_DRAW), r.undoDraw);
        EXPECT_EQ(enabled(IDC_REDO_DRAW), r.redoDraw);
        EXPECT_EQ(enabled(IDC_PEN), r.pens);
        EXPECT_EQ(enabled(IDC_RUBBER), r.pens);
        EXPECT_EQ(enabled(IDC_TRANSMIT), r.transmit);
        EXPECT_EQ(enabled(IDC_EDITOR), r.editor);
        for (int id : {IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_ZOOM_100})
            EXPECT_EQ(enabled(id), r.zoom) << id;
        // Never set by the work state.
        EXPECT_TRUE(enabled(IDC_OPEN));
        EXPECT_TRUE(enabled(IDC_INTERNET));
        EXPECT_TRUE(enabled(IDC_READ));
        EXPECT_TRUE(enabled(IDC_DELETE));
        closeEditor();
    }
}

TEST_F(EditorStatesTest, ThePhoneDecidesReadTransmitDeleteAndThePictureSettings)
{
    struct Case {
        const char* phone;
        bool entry;          // a PhoneDependencies entry for it
        // Null where opening the editor must bring up no box.
        const char* message; // the support message, shown twice: on the name and on showing
        bool usable;
        QSize size;
    };
    const Case cases[] = {
        {"M62", true, nullptr, true, QSize(96, 72)},
        {"m62", true, nullptr, true, QSize(96, 72)},
        {"No phone", false, "Please connect the phone", false, QSize(101, 80)},
        {"", false, nullptr, false, QSize(101, 80)},
        {"QUINTHAZE", true, "does not support this function", false, QSize(101, 80)},
        // Only the exact name is refused; the entry is found without regard to case.
        {"Quinthaze", true, nullptr, true, QSize(96, 72)},
        {"Z88", false, "does not provide optimum support", true, QSize(101, 80)},
    };
    // 96 x 72 differs from the 101 x 80 expected without an entry, so the size alone shows whether
    // the entry was used. QUINTHAZE has an entry too, yet must still show 101 x 80.
    setDependencies(QStringLiteral("M62"), {96, 72, 0, 0, 2});
    setDependencies(QStringLiteral("QUINTHAZE"), {96, 72, 0, 0, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        // The boxes are announced before opening, as the messages come up while the editor opens.
        if (c.message) {
            expectBox(QString::fromUtf8(c.message));
            expectBox(QString::fromUtf8(c.message));
        }
        openEditor(QString::fromUtf8(c.phone));
        EXPECT_EQ(enabled(IDC_READ), c.usable);
        EXPECT_EQ(enabled(IDC_DELETE), c.usable);
        EXPECT_EQ(editor().phoneFlag(), c.usable ? 1 : 0);
        EXPECT_EQ(editor().phonePictureSize(), c.size);
        EXPECT_EQ(editor().canvas().bitmapSize(), c.size);
        // A picture enables Transmit only with a usable phone.
        openFile(writePhoto(QStringLiteral("photo.png")));
        EXPECT_EQ(enabled(IDC_TRANSMIT), c.usable);
        closeEditor();
    }
}

TEST_F(EditorStatesTest, RegistryValuesAreTakenInOrderUntilTheFirstMissingOrUnusableOne)
{
    struct Case {
        PhoneDependencies entry;
        // The two sizes can differ: with width 120 and no height, the picture size becomes 120 x
        // 80 while the canvas stays at 101 x 80.
        QSize size;
        QSize canvas;
        int colored, invert, depth;
    };
    // Values are read as width, height, colour, invert, depth. What comes before the stop is kept,
    // the rest stays at 101, 80, 0, 1, 2. With colour missing, the size is 120 x 90, but invert
    // stays 1 and depth 2 although the entry holds 0 and 3.
    const Case cases[] = {
        {{120, 90, 1, 0, 3}, {120, 90}, {120, 90}, 1, 0, 3},
        {{120, std::nullopt, 1, 0, 3}, {120, 80}, {101, 80}, 0, 1, 2},
        {{120, 90, 1, 0, 4}, {120, 90}, {120, 90}, 1, 0, 2},
        {{120, 90, std::nullopt, 0, 3}, {120, 90}, {120, 90}, 0, 1, 2},
        // Sizes nothing can be made of, or divided by, end the reading.
        {{0, 90, 1, 0, 3}, {101, 80}, {101, 80}, 0, 1, 2},
        {{-5, 90, 1, 0, 3}, {101, 80}, {101, 80}, 0, 1, 2},
        {{120, 0, 1, 0, 3}, {120, 80}, {101, 80}, 0, 1, 2},
        {{120, 1000000, 1, 0, 3}, {120, 80}, {101, 80}, 0, 1, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case its own phone, so no entry of an earlier case remains.
        const QString phone = QStringLiteral("P%1").arg(n++);
        SCOPED_TRACE(phone.toStdString());
        setDependencies(phone, c.entry);
        openEditor(phone);
        EXPECT_EQ(editor().phonePictureSize(), c.size);
        EXPECT_EQ(editor().canvas().bitmapSize(), c.canvas);
        EXPECT_EQ(editor().colorFlag(), c.colored);
        EXPECT_EQ(editor().invertAfterRead(), c.invert);
        EXPECT_EQ(editor().colorDepthCode(), c.depth);
        // The cut never divides by an unusable size.
        openFile(writePhoto(QStringLiteral("photo.png")));
        // The cut follows the picture size, not the canvas: a missing height still gives a picture
        // 120 wide.
        click(IDC_CUT);
        EXPECT_EQ(editor().workState(), 2u);
        EXPECT_EQ(editor().currentPicture()->GetWidth(), c.size.width());
        closeEditor();
    }
}

TEST_F(EditorStatesTest, AColourPhoneGetsItsDepthAtItsSize)
{
    struct Case {
        int32_t depthCode;
        int bits;
    };
    // Codes 1 and 2 both end in 8 bits per pixel; only 3 gives 32.
    for (const Case c : {Case{1, 8}, Case{2, 8}, Case{3, 32}}) {
        SCOPED_TRACE(c.depthCode);
        setDependencies(QStringLiteral("M62"), {128, 96, 1, 0, c.depthCode});
        openEditor();
        openFile(writePhoto(QStringLiteral("photo.png")));
        // Sent straight from state 1, without a cut, so the 320 x 240 photo must be brought to 128
        // x 96 on the way to the phone.
        click(IDC_TRANSMIT);
        const QByteArray bmp = phonePicture();
        // A BMP's file and info headers take 14 + 40 bytes. phonePicture() is empty when the file
        // can't be opened, and this stops the test before byte 28 is read.
        ASSERT_GE(bmp.size(), 54);
        imagekit::CWinBmp sent;
        imagekit::decodeBytes(bmp, sent, 32);
        EXPECT_EQ(sent.GetWidth(), 128);
        EXPECT_EQ(sent.GetHeight(), 96);
        // Byte 28 is the low byte of the header's bits per pixel. It is read from the raw file
        // because the decode above is asked for 32 whatever was sent.
        EXPECT_EQ(static_cast<uint8_t>(bmp[28]), c.bits);
        closeEditor();
    }
}

} // namespace
} // namespace lumagraf::testing
