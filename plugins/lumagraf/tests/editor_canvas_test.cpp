// The canvas as the user meets it in the editor: zoom, centring and scroll
// bars, the cut rectangle with Ctrl and Shift, strokes that leave the
// picture; and the pictures of the dialog in English and German.

#include "plugins/lumagraf/tests/editor_fixture.h"
#include "platform/forms/msgbox_presenter.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/waiting.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QHeaderView>
#include <QTreeView>

#include <QScrollBar>

namespace lumagraf::testing {
namespace {

class EditorCanvasTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setDependencies(QStringLiteral("M62"), {101, 80, 0, 0, 2});
    }
    CBitmapWindow& canvas() { return editor().canvas(); }
};

TEST_F(EditorCanvasTest, ZoomStepsByTwoBetweenAQuarterAndEight)
{
    openEditor();
    openFile(writePhoto(QStringLiteral("small.png"), 40, 30));
    struct Step {
        int button;
        double zoom;
        bool zoomIn, zoomOut;
    };
    const Step steps[] = {
        {IDC_ZOOM_OUT, 0.5, true, true},  {IDC_ZOOM_OUT, 0.25, true, false}, {IDC_ZOOM_IN, 0.5, true, true},
        {IDC_ZOOM_IN, 1, true, true},     {IDC_ZOOM_IN, 2, true, true},      {IDC_ZOOM_IN, 4, true, true},
        {IDC_ZOOM_IN, 8, false, true},    {IDC_ZOOM_100, 1, true, true},
    };
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(editor().zoomFactor(), s.zoom);
        EXPECT_EQ(canvas().zoom(), s.zoom);
        EXPECT_EQ(enabled(IDC_ZOOM_IN), s.zoomIn) << s.zoom;
        EXPECT_EQ(enabled(IDC_ZOOM_OUT), s.zoomOut) << s.zoom;
    }
    // The cut saves the zoom and its Undo brings it back.
    click(IDC_ZOOM_IN);
    click(IDC_CUT);
    EXPECT_EQ(editor().zoomFactor(), 1);
    click(IDC_UNDO);
    EXPECT_EQ(editor().zoomFactor(), 2);
}

TEST_F(EditorCanvasTest, APictureIsCentredOrScrolledFromItsMiddle)
{
    openEditor();
    openFile(writePhoto(QStringLiteral("small.png"), 40, 30));
    const QSize client = canvas().clientSize();
    EXPECT_FALSE(canvas().verticalBarShown());
    EXPECT_FALSE(canvas().horizontalBarShown());
    EXPECT_EQ(canvas().offset(), QPoint((client.width() - 40) / 2, (client.height() - 30) / 2));
    openFile(writePhoto(QStringLiteral("big.png"), 1200, 900));
    EXPECT_TRUE(canvas().verticalBarShown());
    EXPECT_TRUE(canvas().horizontalBarShown());
    // Each side is measured when its bar comes: the height before the
    // horizontal bar, the width with the vertical one.
    const QSize full = canvasWidget()->size();
    const int barWidth = full.width() - canvas().clientSize().width();
    EXPECT_EQ(canvas().offset(), QPoint(-((1200 - (full.width() - barWidth)) / 2), -((900 - full.height()) / 2)));
    // A cut rectangle is dropped by scrolling.
    drag({QPoint(20, 20), QPoint(80, 60)});
    auto* bar = canvasWidget()->findChildren<QScrollBar*>().value(0);
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    host::processMessages();
    click(IDC_CUT);
    // No rectangle: the whole photo went into the cut.
    EXPECT_EQ(editor().currentPicture()->GetWidth(), 101);
    EXPECT_EQ(editor().currentPicture()->GetHeight(), 80);
}

TEST_F(EditorCanvasTest, CtrlKeepsThePhonesAspectAndShiftTakesItsSize)
{
    struct Case {
        QPoint end;
        Qt::KeyboardModifiers mods;
        QSize cut; // the rectangle, at zoom 1, in picture pixels
    };
    const Case cases[] = {
        {QPoint(150, 100), {}, QSize(150, 100)},
        {QPoint(150, 100), Qt::ControlModifier, QSize(150, 118)},
        {QPoint(250, 100), Qt::ControlModifier, QSize(126, 100)},
        {QPoint(150, 100), Qt::ShiftModifier, QSize(101, 80)},
        {QPoint(250, 20), Qt::ControlModifier, QSize(25, 20)},
        // Ctrl may carry the rectangle past the picture's edge: it is limited.
        {QPoint(270, 190), Qt::ControlModifier, QSize(270, 213)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.end));
        openEditor();
        openFile(writePhoto(QStringLiteral("photo.png"), 300, 200));
        const QPoint origin = at(0, 0);
        const QPoint start = origin + QPoint(20, 20);
        drag({start, start + c.end / 2, start + c.end}, c.mods);
        // The cut of a rectangle no larger than the phone keeps its size; a
        // larger one is fitted, so it is measured on an unfitting phone.
        const imagekit::CWinBmp loaded = *editor().currentPicture();
        click(IDC_CUT);
        const QSize got(editor().currentPicture()->GetWidth(), editor().currentPicture()->GetHeight());
        if (c.cut.width() <= 101 && c.cut.height() <= 80 && c.cut.height() <= 180)
            EXPECT_EQ(got, c.cut);
        else
            EXPECT_EQ(got, QSize(101, 80));
        closeEditor();
        // A phone of the same aspect that no rectangle outgrows.
        setDependencies(QStringLiteral("BIG"), {1010, 800, 0, 0, 2});
        openEditor(QStringLiteral("BIG"));
        openFile(writePhoto(QStringLiteral("photo.png"), 300, 200));
        drag({start, start + c.end / 2, start + c.end}, c.mods);
        click(IDC_CUT);
        if (!(c.mods & Qt::ShiftModifier)) {
            const QSize wanted(std::min(c.cut.width(), 300 - 20), std::min(c.cut.height(), 200 - 20));
            EXPECT_EQ(QSize(editor().currentPicture()->GetWidth(), editor().currentPicture()->GetHeight()),
                      wanted);
        }
        closeEditor();
    }
}

TEST_F(EditorCanvasTest, AStrokeThatLeavesThePictureGoesOnFromItsEdgeAndOneBegunOutsideDrawsNothing)
{
    openEditor();
    openFile(writePhoto(QStringLiteral("photo.png")));
    click(IDC_CUT);
    click(IDC_DITHER);
    click(IDC_RUBBER);
    const imagekit::CWinBmp before = *editor().currentPicture();
    // Begun outside: nothing.
    drag({at(-5, 10), at(20, 10), at(40, 10)});
    EXPECT_EQ(editor().currentPicture()->image(), before.image());
    EXPECT_EQ(editor().drawingCount(), 0);
    // Inside, out past the left edge, back in: white all along row 20.
    drag({at(30, 20), at(-3, 20), at(-3, 40), at(15, 40)});
    const imagekit::CWinBmp& drawn = *editor().currentPicture();
    for (int x = 0; x <= 30; ++x)
        EXPECT_EQ(drawn.GetLine(20)[x], 255) << x;
    EXPECT_EQ(editor().drawingCount(), 1);
}

TEST_F(EditorCanvasTest, TheDialogAsAUserSeesItInEnglishAndGerman)
{
    struct Language {
        uint32_t id;
        const char* suffix;
        const char* open;
        const char* noPhone;
    };
    const Language languages[] = {{0x0409, "en", "Open", "No phone"}, {0x0407, "de", "Öffnen", "Kein Telefon"}};
    for (const Language& l : languages) {
        SCOPED_TRACE(l.suffix);
        setLanguage(l.id);
        const QString suffix = QString::fromLatin1(l.suffix);
        expectBox({});
        expectBox({});
        openEditor(QString::fromUtf8(l.noPhone));
        EXPECT_EQ(item(IDC_OPEN)->GetWindowText(), QString::fromUtf8(l.open));
        EXPECT_FALSE(enabled(IDC_READ));
        grab(QStringLiteral("lumagraf_empty_nophone_") + suffix);
        plugin->NewPhone(QStringLiteral("M62"));
        const QString photo = writePhoto(QStringLiteral("photo.png"));
        openFile(photo, true, QStringLiteral("lumagraf_preview_file_dialog_") + suffix);
        drag({at(60, 40), at(200, 150)});
        grab(QStringLiteral("lumagraf_photo_cut_rectangle_") + suffix);
        click(IDC_CUT);
        click(IDC_DITHER);
        click(IDC_ZOOM_IN);
        click(IDC_ZOOM_IN);
        EXPECT_EQ(editor().zoomFactor(), 4);
        grab(QStringLiteral("lumagraf_black_white_zoom4_") + suffix);
        closeEditor();
    }
}

// What the window toolkit itself writes speaks the suite's language, as the
// plug-in's own texts do: the open dialog's labels, buttons and columns, a
// picture's type and the time it was changed in the list, and the buttons
// of the close question (pictures of both).
TEST_F(EditorCanvasTest, TheToolkitsOwnTextsSpeakTheSuitesLanguage)
{
    struct Language {
        uint32_t id;
        const char* suffix;
        QStringList labels;  // look in, file name, files of type
        QStringList buttons; // the open dialog's
        QStringList columns;
        QString jpegType;
        QLocale timesIn; // and sizes
        QStringList answers; // the close question's
    };
    const Language languages[] = {
        {0x0409,
         "en",
         {QStringLiteral("Look in:"), QStringLiteral("File &name:"), QStringLiteral("Files of type:")},
         {QStringLiteral("&Open"), QStringLiteral("Cancel")},
         {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"), QStringLiteral("Date Modified")},
         QStringLiteral("JPEG image"),
         QLocale::system(),
         {QStringLiteral("&Yes"), QStringLiteral("&No")}},
        {0x0407,
         "de",
         {QStringLiteral("Suchen in:"), QStringLiteral("Datei&name:"), QStringLiteral("Dateien des Typs:")},
         {QStringLiteral("&Öffnen"), QStringLiteral("Abbrechen")},
         {QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"), QStringLiteral("Änderungsdatum")},
         QStringLiteral("JPEG-Bild"),
         QLocale(QLocale::German),
         {QStringLiteral("&Ja"), QStringLiteral("&Nein")}},
    };
    // A folder with a photo, changed on a known day.
    const QString folder = home() + QStringLiteral("/Urlaub");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString photoName = QStringLiteral("Strand bei Ahrenshoop.jpg");
    ASSERT_TRUE(QFile::copy(writePhoto(QStringLiteral("photo.jpg")), folder + u'/' + photoName));
    const QDateTime changed(QDate(2026, 3, 14), QTime(9, 26));
    {
        QFile photo(folder + u'/' + photoName);
        ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(photo.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    for (const Language& l : languages) {
        SCOPED_TRACE(l.suffix);
        const QString suffix = QString::fromLatin1(l.suffix);
        setLanguage(l.id);
        openEditor();
        // Open, looked at and cancelled.
        QStringList labels, buttons, columns;
        QString size, type, time;
        host::setFileDialogResponder([&](host::FileDialog& d) {
            QFileDialog* shown = d.fileDialogWidget();
            d.enterFolder(folder);
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* label = shown->findChild<QLabel*>(QString::fromLatin1(name)))
                    labels << label->text();
            if (auto* box = shown->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text();
            if (auto* tree = shown->findChild<QTreeView*>()) {
                for (int c = 0; c < tree->model()->columnCount(); ++c)
                    columns << tree->model()->headerData(c, Qt::Horizontal).toString();
                // Long column titles leave the names room to be read.
                for (int c = 1; c < tree->model()->columnCount(); ++c)
                    EXPECT_GT(tree->header()->sectionSize(0), tree->header()->sectionSize(c)) << c;
                // The photo's row, once the folder is read.
                const auto row = [&] {
                    const QModelIndex root = tree->rootIndex();
                    for (int r = 0; r < tree->model()->rowCount(root); ++r)
                        if (tree->model()->index(r, 0, root).data().toString() == photoName)
                            return r;
                    return -1;
                };
                EXPECT_TRUE(testsupport::waitUntil([&] { return row() >= 0; })) << "the photo is not listed";
                if (row() >= 0) {
                    size = tree->model()->index(row(), 1, tree->rootIndex()).data().toString();
                    type = tree->model()->index(row(), 2, tree->rootIndex()).data().toString();
                    time = tree->model()->index(row(), 3, tree->rootIndex()).data().toString();
                }
            }
            shown->grab().save(testsupport::screenshotPath(QStringLiteral("lumagraf_toolkit_open_dialog_") + suffix));
            return host::IDCANCEL;
        });
        click(IDC_OPEN);
        host::setFileDialogResponder({});
        EXPECT_EQ(labels, l.labels);
        EXPECT_EQ(buttons, l.buttons);
        EXPECT_EQ(columns, l.columns);
        EXPECT_EQ(size, l.timesIn.formattedDataSize(QFileInfo(folder + u'/' + photoName).size()));
        EXPECT_EQ(type, l.jpegType);
        EXPECT_EQ(time, l.timesIn.toString(changed, QLocale::ShortFormat));

        // A stroke drawn, then the host's close check asks; No keeps it.
        openFile(writePhoto(QStringLiteral("photo.png")));
        click(IDC_CUT);
        click(IDC_DITHER);
        click(IDC_PEN);
        drag({at(5, 5), at(30, 20)});
        expectBox({}, msgbox::vbNo);
        EXPECT_EQ(plugin->CloseOK(), 0);
        ASSERT_FALSE(boxes.shown().empty());
        QStringList answers;
        for (const auto& [button, answer] : forms::makeMessageBox(boxes.shown().back()).buttons)
            answers << button->text();
        EXPECT_EQ(answers, l.answers);
        forms::drive::grabBox(boxes.shown().back(), QStringLiteral("lumagraf_toolkit_close_question_") + suffix);
        closeEditor();
    }
}

// A long name in the open dialog's list shows whole at the dialog's first
// size where the screen has room for it: the dialog widens to the name and
// stays on the screen.
TEST_F(EditorCanvasTest, ALongNameShowsWholeInTheOpenDialog)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() < 1100)
        GTEST_SKIP() << "needs a screen with room for the name (the X server's run)";
    const QString folder = home() + QStringLiteral("/Urlaub");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QStringLiteral("Sommerurlaub an der Ostsee mit der ganzen Familie, Strand bei Ahrenshoop.jpg");
    ASSERT_TRUE(QFile::copy(writePhoto(QStringLiteral("photo.jpg")), folder + u'/' + name));
    setLanguage(0x0407);
    openEditor();
    bool listed = false;
    bool whole = false;
    host::setFileDialogResponder([&](host::FileDialog& d) {
        QFileDialog* shown = d.fileDialogWidget();
        d.enterFolder(folder);
        auto* tree = shown->findChild<QTreeView*>();
        if (!tree)
            return host::IDCANCEL;
        const auto nameColumn = [&] {
            const QModelIndex root = tree->rootIndex();
            for (int r = 0; r < tree->model()->rowCount(root); ++r)
                if (tree->model()->index(r, 0, root).data().toString() == name)
                    return tree->visualRect(tree->model()->index(r, 0, root));
            return QRect();
        };
        listed = testsupport::waitUntil([&] { return !nameColumn().isEmpty(); });
        const auto nameWhole = [&] {
            return tree->header()->sectionSize(0) >= static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
        };
        whole = testsupport::waitUntil(nameWhole);
        EXPECT_TRUE(screen.contains(shown->frameGeometry())) << "the dialog left the screen";
        shown->grab().save(testsupport::screenshotPath(QStringLiteral("lumagraf_open_dialog_long_name")));
        return host::IDCANCEL;
    });
    click(IDC_OPEN);
    host::setFileDialogResponder({});
    EXPECT_TRUE(listed) << "the photo is not listed";
    EXPECT_TRUE(whole) << "the long name is cut";
    closeEditor();
}

} // namespace
} // namespace lumagraf::testing
