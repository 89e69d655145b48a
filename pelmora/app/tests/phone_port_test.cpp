// The mobile's port as the user meets it: a port stored that the PC does
// not have is named, with where the port is set, at the start and at Test
// mobile; put right, the phone answers again.

#include "running_program.h"

#include "pelmora/foundation/registry_funktions.h"

#include <gtest/gtest.h>

namespace {

class PhonePort : public RunningProgram {
protected:
    static void storePort(const QString& port)
    {
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SuiteKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SuiteKey, QStringLiteral("Port"),
                                       reg::RegVariant(port)));
    }
};

TEST_F(PhonePort, APortThePCDoesNotHaveIsNamedWithWhereToChangeIt)
{
    storePort(QStringLiteral("COM7"));
    const QString where = QStringLiteral("HKEY_LOCAL_MACHINE\\") + Registry_funktions::SuiteKey;
    struct Step {
        const char* command; // nullptr: the start
        const char* picture;
    } const steps[] = {{nullptr, "phone_port_missing_start_box"}, {"PLMTestMobile", "phone_port_missing_test_box"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        expectBox(QStringLiteral("Description:"));
        const size_t before = boxes.shown().size();
        if (step.command)
            run(step.command);
        else
            start();
        ASSERT_EQ(boxes.shown().size(), before + 1);
        const QString told = boxes.shown()[before].prompt;
        // The box's own text, then the port that cannot be used, the ports
        // the PC has, and where the port is set.
        EXPECT_TRUE(told.startsWith(QStringLiteral("Description:"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("This PC has no port COM7; its ports are COM1"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("The mobile's port COM7 cannot be used."))) << told.toStdString();
        EXPECT_TRUE(told.contains(where + QStringLiteral(": set it to the port the mobile is on")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("The parameter is incorrect"))) << told.toStdString();
        EXPECT_FALSE(forms::drive::grabBox(boxes.shown()[before], QString::fromLatin1(step.picture)).isEmpty());
        EXPECT_EQ(panel("MobileStatus").trimmed(), QStringLiteral("Offline"));
    }
    // The port put right: Test mobile finds the phone without a box.
    storePort(QStringLiteral("COM1"));
    const size_t before = boxes.shown().size();
    run("PLMTestMobile");
    EXPECT_EQ(boxes.shown().size(), before);
    EXPECT_TRUE(panel("MobileStatus").contains(QStringLiteral("Connected"))) << panel("MobileStatus").toStdString();
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
