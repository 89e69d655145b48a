// The phone panels of the status bar, on a window drawn headless.
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/phone_window.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screen.h"
#include "platform/forms/statusbar.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A main-window stand-in: the three phone panels of the status bar.
class StatusWindow : public forms::Form, public Mobile::PhoneWindowLink {
public:
    StatusWindow() : Form(QStringLiteral("StatusWindow")) {}
    void design() override
    {
        // The panels below add up to 8800 of the 9000 units of width, so they fit side by side.
        Move(0, 0, 9000, 1500);
        Status.AddPanel(QStringLiteral("Mobile"), 3000);
        Status.AddPanel(QStringLiteral("MobileStatus"), 1800);
        Status.AddPanel(QStringLiteral("EntryCounter"), 4000);
    }
    // Keeps the bar at the bottom edge: its top is the inner height less its own height, and it
    // spans the inner width.
    void Form_Resize() override { Status.Move(0, ScaleHeight() - Status.Height(), ScaleWidth(), Status.Height()); }

    // The text is replaced on each call, but an empty picture name leaves the panel's earlier
    // picture in place.
    void setStatusPanel(const QString& key, const QString& text, const QString& picture) override
    {
        auto& panel = Status.Panels(key);
        panel.setText(text);
        if (!picture.isEmpty())
            panel.setPicture(forms::pictures::LoadResPicture(picture));
    }
    void setToolEnabled(const QString&, const QString&, bool) override {}
    // Counts the calls, so a test can check that one status update refreshes the menus once.
    void SetMenus_Click() override { ++menus; }

    QString text(const char* key) { return Status.Panels(QString::fromLatin1(key)).Text(); }

    forms::StatusBar Status{this, QStringLiteral("MOSStatusBar")};
    int menus = 0;
};

QImage phonePicture(Qt::GlobalColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without this fill the area around the phone shape would
    // be random.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(colour);
    p.drawRoundedRect(4, 1, 8, 14, 2, 2);
    return image;
}

class PhoneStatusBar : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        // The expected panel texts are English, so the language is fixed before a status is
        // composed.
        LanguageTexts::useEnglish(prog().LanguageTexts);
        // Both pictures are registered up front because setStatusPanel looks them up by name
        // through LoadResPicture.
        forms::pictures::add(QStringLiteral("ImageKV62"), phonePicture(Qt::darkGreen));
        forms::pictures::add(QStringLiteral("ImageKV62grau"), phonePicture(Qt::gray));
        Mobile::setPhoneWindowLink(&window);
    }
    void TearDown() override
    {
        // The link is a plain pointer to a member of this fixture, so it is cleared before the
        // window is unloaded and destroyed.
        Mobile::setPhoneWindowLink(nullptr);
        window.Unload();
        FreshProgram::TearDown();
    }
    StatusWindow window;
};

TEST_F(PhoneStatusBar, PanelTextsForEachState)
{
    // The flags use -1 for true and 0 for false. View 0 shows the calendar's count, 12 of 100, and
    // view 1 the contacts' count, 7 of 250. An unread table shows "?" in place of its count;
    // without a phone the maximum goes too, even with both read flags set.
    struct Case {
        const char* name;
        int16_t infoRead, view, calendarRead, contactsRead;
        const char* mobile;
        const char* status;
        const char* counter;
    } cases[] = {
        {"calendar read", -1, 0, -1, 0, "Acme T10 ", "Connected ", "Mobile entries occupied: 12/100 "},
        {"calendar not read", -1, 0, 0, 0, "Acme T10 ", "Connected ", "Mobile entries occupied: ?/100 "},
        {"contacts read", -1, 1, 0, -1, "Acme T10 ", "Connected ", "Mobile entries occupied: 7/250 "},
        {"contacts not read", -1, 1, -1, 0, "Acme T10 ", "Connected ", "Mobile entries occupied: ?/250 "},
        {"no phone", 0, 0, -1, -1, "No mobile ", "Offline ", "Mobile entries occupied: ? "},
    };
    ProgramState& p = prog();
    p.MobileManufacturer = QStringLiteral("Acme");
    p.MobileModel = QStringLiteral("T10");
    p.MobileEntryCount = 12;
    p.GlobalMaxMobileEntries = 100;
    p.MobileContactCount = 7;
    p.MobileContactCapacity = 250;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.MobileInfoRead = c.infoRead;
        p.MobileCalendarRead = c.calendarRead;
        p.MobileContactsRead = c.contactsRead;
        // The window serves all rows, so the menu calls are compared with the count before this
        // row: one more each time.
        const int menus = window.menus;
        Mobile::SetStatusBarMobile(c.view);
        EXPECT_EQ(window.text("Mobile"), QString::fromLatin1(c.mobile));
        EXPECT_EQ(window.text("MobileStatus"), QString::fromLatin1(c.status));
        EXPECT_EQ(window.text("EntryCounter"), QString::fromLatin1(c.counter));
        EXPECT_EQ(window.menus, menus + 1);
    }
}

TEST_F(PhoneStatusBar, ASilentRunLeavesTheBarAlone)
{
    // With the silent flag set, the update must write no panel text and make no menu call.
    prog().GlobalCommandSilent = -1;
    Mobile::SetStatusBarMobile(0);
    EXPECT_TRUE(window.text("MobileStatus").isEmpty());
    EXPECT_EQ(window.menus, 0);
}

TEST_F(PhoneStatusBar, ConnectedPhoneDrawn)
{
    ProgramState& p = prog();
    p.MobileInfoRead = -1;
    p.MobileCalendarRead = -1;
    p.MobileManufacturer = QStringLiteral("Orvanta");
    p.MobileModel = QStringLiteral("M62");
    p.MobileEntryCount = 12;
    p.GlobalMaxMobileEntries = 100;
    window.setCaption(QStringLiteral("Pelmora"));
    window.Show();
    Mobile::SetStatusBarMobile(0);
    // Lets pending events, such as painting, run before the window is grabbed.
    forms::DoEvents();
    // A picture is set just where setStatusPanel gets a picture name, so this also proves that a
    // connected phone sends one.
    EXPECT_FALSE(window.Status.Panels(QStringLiteral("Mobile")).Picture().isNull());
    // The grab returns the path of an image file; an image that can't be loaded from there is null
    // and fails the test.
    const QString path = forms::drive::grabWindow(window, QStringLiteral("PhoneStatusBar_ConnectedPhoneDrawn"));
    EXPECT_FALSE(QImage(path).isNull());
}

} // namespace
