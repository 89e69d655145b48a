// The icon button: its faces, where image and caption go, the focus frame,
// the default button, Enter, and the auto-repeat on the program's clock.

#include "platform/host/dialog.h"
#include "platform/host/services.h"
#include "platform/resources/modules.h"
#include "platform/testsupport/testenv.h"
#include "plugins/common/sxbutton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace host;

namespace {

constexpr unsigned kPhoneIcon = 9001; // dark blue body (20, 40, 140), 8 x 14 from (4, 1)
constexpr unsigned kDiscIcon = 9002;
constexpr unsigned kArrowBitmap = 9101; // green on magenta

// A dialog that notes the commands and the registered messages it gets.
class NotedDialog : public Dialog {
public:
    NotedDialog() : Dialog(DialogTemplate{100, QSize(200, 120), QStringLiteral("MS Sans Serif"), 8, {}}) {}
    void noteMessage(UINT message)
    {
        onMessage(message, [this, message](WPARAM, LPARAM) {
            ++received[message];
            return LRESULT(0);
        });
    }
    std::map<UINT, int> received;
    std::vector<int> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_COMMAND)
            commands.push_back(static_cast<int>(LOWORD(w)));
        return Dialog::WindowProc(message, w, l);
    }
    void OnOK() override {}
    void OnCancel() override {}
};

class SXButtonTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        ensureApplication();
        ASSERT_TRUE(m_dialog.Create(nullptr));
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        TestEnv::TearDown();
    }

    // A button of the dialog at (x, y) of size w x h.
    std::unique_ptr<CSXButton> button(int id, const QString& caption, const QRect& rect)
    {
        auto b = std::make_unique<CSXButton>();
        EXPECT_TRUE(b->Create(caption, BS_OWNERDRAW, rect, &m_dialog, id));
        return b;
    }
    // The face of a button drawn for a state, on white.
    static QImage face(CSXButton& b, UINT state, UINT action = ODA_DRAWENTIRE, QImage canvas = QImage())
    {
        if (canvas.isNull()) {
            canvas = QImage(b.GetClientRect().size(), QImage::Format_RGB32);
            canvas.fill(Qt::white);
        }
        QPainter painter(&canvas);
        DC dc(&painter, b.widget()->font());
        DRAWITEMSTRUCT d = b.drawRequest(dc, action);
        d.itemState = state;
        b.DrawItem(&d);
        return canvas;
    }
    // The bounding box of the pixels of one colour.
    static QRect boxOf(const QImage& image, QRgb color)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The bounding box of the dark (text) pixels inside a region.
    static QRect boxOfDark(const QImage& image, const QRect& region)
    {
        QRect box;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    static QRect boxOfDifference(const QImage& a, const QImage& b)
    {
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    static void press(CSXButton& b, QEvent::Type type)
    {
        const QPointF at(3, 3);
        QMouseEvent e(type, at, b.widget()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b.widget(), &e);
    }

    NotedDialog m_dialog;
    const QRgb m_blue = qRgb(20, 40, 140);
};

TEST_F(SXButtonTest, TheImageAndTheCaptionFindTheirPlaces)
{
    const struct {
        const char* what;
        QString caption;
        bool isDefault;
        UINT state;
        QPoint iconBody; // where the icon's body starts
    } cases[] = {
        // Without a caption the icon is centred both ways: (40 - 16) / 2, (30 - 16) / 2.
        {"icon alone", QString(), false, 0, QPoint(12 + 4, 7 + 1)},
        {"icon alone, pressed", QString(), false, ODS_SELECTED, QPoint(13 + 4, 8 + 1)},
        // With a caption it sits 4 pixels from the left (5 for the default button).
        {"with a caption", QStringLiteral("Open"), false, 0, QPoint(4 + 4, 7 + 1)},
        {"with a caption, default", QStringLiteral("Open"), true, 0, QPoint(5 + 4, 7 + 1)},
        {"with a caption, pressed", QStringLiteral("Open"), false, ODS_SELECTED, QPoint(5 + 4, 8 + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = button(8500, c.caption, QRect(10, 10, c.caption.isEmpty() ? 40 : 120, 30));
        ASSERT_EQ(b->SetIcon(kPhoneIcon, 16, 16), 1);
        if (c.isDefault)
            b->SetDefaultButton(1);
        const QImage image = face(*b, c.state);
        EXPECT_EQ(boxOf(image, m_blue).topLeft(), c.iconBody);
        EXPECT_EQ(boxOf(image, m_blue).size(), QSize(8, 14));
        if (!c.caption.isEmpty()) {
            // The caption is centred in what the icon leaves free.
            const QRect text = boxOfDark(image, QRect(30, 2, 80, 26));
            const int offset = c.state ? 1 : 0;
            const int width = QFontMetrics(b->widget()->font()).horizontalAdvance(c.caption);
            const int expected = 8 + std::max(0, 120 - 8 - 16 - 4 - width) / 2 + 16 + 4 + offset;
            EXPECT_NEAR(text.left(), expected, 2);
        }
    }
}

TEST_F(SXButtonTest, TheFocusFrameIsInsetAndDrawnByInverting)
{
    const struct {
        QSize size;
        QRect frame;
    } cases[] = {
        {QSize(10, 10), QRect(QPoint(2, 2), QPoint(7, 7))},
        {QSize(40, 20), QRect(QPoint(3, 3), QPoint(36, 16))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        auto b = button(8501, QString(), QRect(QPoint(0, 0), c.size));
        const QImage plain = face(*b, 0);
        const QImage focused = face(*b, ODS_FOCUS);
        EXPECT_EQ(boxOfDifference(plain, focused), c.frame);
        // A focus-only drawing after losing the focus takes the frame away.
        const QImage removed = face(*b, 0, ODA_FOCUS, focused);
        EXPECT_EQ(boxOfDifference(plain, removed), QRect());
        EXPECT_EQ(b->lastAction(), ODA_FOCUS);
        EXPECT_EQ(b->lastState(), 0u);
        // A disabled button shows no focus frame.
        face(*b, ODS_FOCUS);
        EXPECT_EQ(boxOfDifference(face(*b, ODS_DISABLED), face(*b, ODS_DISABLED | ODS_FOCUS)), QRect());
    }
}

TEST_F(SXButtonTest, CornerMarkBitmapsAndMissingImages)
{
    auto b = button(8502, QString(), QRect(0, 0, 30, 24));
    b->SetColorTab(RGB(255, 0, 0));
    const QImage marked = face(*b, 0);
    // Eight rows from (1, 1): row k is 7 - k pixels long.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ((marked.pixel(1 + x, 1 + k) & 0xFFFFFF) == 0xFF0000, x < 7 - k) << x;
    }
    const QImage pressed = face(*b, ODS_SELECTED);
    EXPECT_EQ(boxOf(pressed, qRgb(255, 0, 0)), QRect(2, 2, 7, 7));

    EXPECT_EQ(b->SetIcon(4711, 16, 16), 0);
    EXPECT_EQ(b->HasImage(), 0);
    EXPECT_EQ(b->SetMaskedBitmap(4711, 12, 12, RGB(255, 0, 255)), 0);
    EXPECT_EQ(b->HasImage(), 0);

    // The mask colour becomes the button face, or white when disabled.
    ASSERT_EQ(b->SetMaskedBitmap(kArrowBitmap, 12, 12, RGB(255, 0, 255)), 1);
    EXPECT_EQ(b->HasImage(), 1);
    const QImage normal = face(*b, 0);
    EXPECT_EQ(boxOf(normal, qRgb(255, 0, 255)), QRect());
    EXPECT_FALSE(boxOf(normal, qRgb(0, 140, 0)).isEmpty());
    // The unmasked bitmap keeps its magenta.
    ASSERT_EQ(b->SetBitmap(kArrowBitmap, 12, 12), 1);
    EXPECT_FALSE(boxOf(face(*b, 0), qRgb(255, 0, 255)).isEmpty());
    // An icon takes the bitmaps' place.
    ASSERT_EQ(b->SetIcon(kDiscIcon, 16, 16), 1);
    EXPECT_FALSE(boxOf(face(*b, 0), qRgb(200, 30, 30)).isEmpty());
    EXPECT_EQ(boxOf(face(*b, ODS_DISABLED), qRgb(200, 30, 30)), QRect());
}

TEST_F(SXButtonTest, DefaultButtonAndEnter)
{
    auto open = button(8500, QStringLiteral("Open"), QRect(10, 10, 100, 24));
    auto read = button(8501, QStringLiteral("Read"), QRect(10, 40, 100, 24));
    EXPECT_EQ(read->SetDefaultButton(1), 0);
    EXPECT_EQ(m_dialog.defaultId(), 8501);
    EXPECT_EQ(read->SetDefaultButton(0), 1);
    // The message goes whatever the flag.
    EXPECT_EQ(m_dialog.defaultId(), 8501);

    // Enter on a focused button posts one command with its id to the parent.
    m_dialog.widget()->show();
    open->SetFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(open->widget(), &enter);
    EXPECT_TRUE(m_dialog.commands.empty());
    processMessages();
    EXPECT_EQ(m_dialog.commands, (std::vector<int>{8500}));
    // A click sends its command at once.
    press(*read, QEvent::MouseButtonPress);
    press(*read, QEvent::MouseButtonRelease);
    EXPECT_EQ(m_dialog.commands, (std::vector<int>{8500, 8501}));
}

TEST_F(SXButtonTest, AutoRepeatWhileTheButtonIsHeld)
{
    setNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const UINT redRight = RegisterWindowMessage(QStringLiteral("RedRight"));
    m_dialog.noteMessage(redRight);
    auto b = button(4580, QString(), QRect(0, 0, 20, 30));
    auto silent = button(4581, QString(), QRect(30, 0, 20, 30));
    b->SetMessageNameLeftButtonDown(QStringLiteral("RedRight"));
    EXPECT_EQ(b->isNotifying(), 1);
    const auto received = [&] {
        processMessages();
        return m_dialog.received[redRight];
    };

    press(*b, QEvent::MouseButtonPress);
    EXPECT_EQ(b->registeredMessage(), redRight);
    EXPECT_TRUE(b->isPressed());
    advance(99);
    EXPECT_EQ(received(), 0);
    advance(1);
    EXPECT_EQ(received(), 1);
    advance(250); // at 200 and 300
    EXPECT_EQ(received(), 3);
    // A new interval restarts the running timer.
    b->SetIntervalNotifyLeftButtonDown(40);
    advance(39);
    EXPECT_EQ(received(), 3);
    advance(1);
    EXPECT_EQ(received(), 4);
    press(*b, QEvent::MouseButtonRelease);
    EXPECT_FALSE(b->repeatRunning());
    EXPECT_EQ(m_dialog.commands, (std::vector<int>{4580}));
    advance(1000);
    EXPECT_EQ(received(), 4);

    // Without a name nothing is posted; an empty name switches it off.
    press(*silent, QEvent::MouseButtonPress);
    advance(500);
    press(*silent, QEvent::MouseButtonRelease);
    b->SetMessageNameLeftButtonDown(QString());
    press(*b, QEvent::MouseButtonPress);
    advance(500);
    press(*b, QEvent::MouseButtonRelease);
    EXPECT_EQ(received(), 4);
    EXPECT_EQ(m_dialog.commands, (std::vector<int>{4580, 4581, 4580}));
}

TEST_F(SXButtonTest, FacesAsAPicture)
{
    struct Face {
        const char* label;
        std::function<void(CSXButton&)> setUp;
        UINT state;
        QString caption;
    };
    const std::vector<Face> faces = {
        {"normal", [](CSXButton& b) { b.SetIcon(kPhoneIcon, 16, 16); }, 0, QStringLiteral("Read")},
        {"pressed", [](CSXButton& b) { b.SetIcon(kPhoneIcon, 16, 16); }, ODS_SELECTED,
         QStringLiteral("Read")},
        {"disabled", [](CSXButton& b) { b.SetIcon(kPhoneIcon, 16, 16); }, ODS_DISABLED,
         QStringLiteral("Read")},
        {"default",
         [](CSXButton& b) {
             b.SetIcon(kPhoneIcon, 16, 16);
             b.SetDefaultButton(1);
         },
         0, QStringLiteral("Read")},
        {"focus", [](CSXButton& b) { b.SetIcon(kPhoneIcon, 16, 16); }, ODS_FOCUS, QStringLiteral("Read")},
        {"corner mark",
         [](CSXButton& b) {
             b.SetIcon(kDiscIcon, 16, 16);
             b.SetColorTab(RGB(0, 160, 0));
         },
         0, QString()},
        {"bitmap", [](CSXButton& b) { b.SetMaskedBitmap(kArrowBitmap, 12, 12, RGB(255, 0, 255)); }, 0,
         QStringLiteral("&Black&&White")},
        {"bitmap disabled", [](CSXButton& b) { b.SetMaskedBitmap(kArrowBitmap, 12, 12, RGB(255, 0, 255)); },
         ODS_DISABLED, QStringLiteral("&Black&&White")},
    };
    const int cellW = 150;
    const int cellH = 56;
    QImage sheet(cellW * 4, cellH * 2, QImage::Format_RGB32);
    sheet.fill(toQColor(GetSysColor(COLOR_BTNFACE)));
    QPainter painter(&sheet);
    std::map<std::string, QImage> drawn;
    int i = 0;
    for (const Face& f : faces) {
        auto b = button(9000 + i, f.caption, QRect(0, 0, 130, 28));
        f.setUp(*b);
        QImage cell(b->GetClientRect().size(), QImage::Format_RGB32);
        cell.fill(toQColor(GetSysColor(COLOR_BTNFACE)));
        const QPoint at((i % 4) * cellW + 10, (i / 4) * cellH + 20);
        drawn[f.label] = face(*b, f.state, ODA_DRAWENTIRE, cell);
        painter.drawImage(at, drawn[f.label]);
        painter.drawText(at + QPoint(0, -6), QString::fromLatin1(f.label));
        ++i;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(testsupport::screenshotPath(QStringLiteral("sxbutton_faces"))));

    // What a person sees on the faces, by the colours of the pictures' data:
    // the whole icon on a normal face, pushed in on a pressed one, greyed on
    // a disabled one; the caption dark only while the button is enabled;
    // the corner mark in its colour; never the mask colour of a bitmap.
    const QImage& normal = drawn["normal"];
    const QRect body = boxOf(normal, m_blue);
    EXPECT_EQ(body.size(), QSize(8, 14));
    EXPECT_EQ(boxOf(drawn["pressed"], m_blue), body.translated(1, 1));
    EXPECT_EQ(boxOf(drawn["disabled"], m_blue), QRect());
    const QRect captionArea(24, 4, 100, 20);
    EXPECT_FALSE(boxOfDark(normal, captionArea).isEmpty());
    EXPECT_EQ(boxOfDark(drawn["disabled"], captionArea), QRect());
    EXPECT_NE(drawn["default"], normal);
    EXPECT_NE(drawn["focus"], normal);
    EXPECT_FALSE(boxOf(drawn["corner mark"], qRgb(0, 160, 0)).isEmpty());
    EXPECT_FALSE(boxOf(drawn["corner mark"], qRgb(200, 30, 30)).isEmpty());
    const QRgb magenta = qRgb(255, 0, 255);
    const QRgb green = qRgb(0, 140, 0);
    EXPECT_FALSE(boxOf(drawn["bitmap"], green).isEmpty());
    EXPECT_EQ(boxOf(drawn["bitmap"], magenta), QRect());
    EXPECT_EQ(boxOf(drawn["bitmap disabled"], green), QRect());
    EXPECT_EQ(boxOf(drawn["bitmap disabled"], magenta), QRect());

    // The same buttons in a dialog as Qt paints it.
    auto read = button(8501, QStringLiteral("Read"), QRect(10, 10, 110, 26));
    auto gone = button(8504, QStringLiteral("Delete"), QRect(10, 44, 110, 26));
    auto zoom = button(8512, QString(), QRect(130, 10, 26, 26));
    read->SetIcon(kPhoneIcon, 16, 16);
    read->SetImagePos(QPoint(2, -1));
    read->SetTextOffset(2);
    read->SetDefaultButton(1);
    gone->SetIcon(kDiscIcon, 16, 16);
    gone->EnableWindow(false);
    zoom->SetIcon(kDiscIcon, 16, 16);
    zoom->SetImagePos(QPoint(-1, -1));
    zoom->SetColorTab(RGB(255, 0, 0));
    m_dialog.widget()->show();
    processMessages();
    EXPECT_TRUE(
        m_dialog.widget()->grab().save(testsupport::screenshotPath(QStringLiteral("sxbutton_dialog"))));
    EXPECT_EQ(read->autoPosition(), 1); // SetTextOffset came last
}

} // namespace
