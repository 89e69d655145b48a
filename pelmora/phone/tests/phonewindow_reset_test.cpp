// prog().reset() clears the main window's link of the phone layer.
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/phone_window.h"

#include <gtest/gtest.h>

namespace {

// The overrides stay empty because the test compares only the address of the window and never
// looks at a call to it.
struct NoWindow : Mobile::PhoneWindowLink {
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString&, const QString&, bool) override {}
    void SetMenus_Click() override {}
};

TEST(PhoneWindowReset, AResetClearsTheWindowLink)
{
    NoWindow window;
    Mobile::setPhoneWindowLink(&window);
    // Checked before the reset, so that the null found afterwards comes from reset() and not from
    // a link that was never set.
    ASSERT_EQ(Mobile::phoneWindowLink(), &window);
    prog().reset();
    EXPECT_EQ(Mobile::phoneWindowLink(), nullptr);
}

} // namespace
