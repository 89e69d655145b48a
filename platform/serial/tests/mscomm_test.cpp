/*
 * Checks the serial control's state changes and error numbers, first with a substituted probe that
 * accepts port 2 alone, then against the device files. The probe outlives a test, so the first
 * test clears it at its end and the second before it starts.
 */
#include "platform/errors/vberror.h"
#include "platform/serial/mscomm.h"

#include <gtest/gtest.h>

namespace {

int32_t errorOfOpen(serial::MSComm& port)
{
    try {
        port.setPortOpen(true);
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

TEST(MSComm, OpeningReportsTheProbesNumberAndClosingReleases)
{
    serial::setDeviceProbe([](int16_t n) { return n == 2 ? 0 : serial::err::InvalidPortNumber; });
    serial::MSComm port;
    port.setCommPort(3);
    EXPECT_EQ(errorOfOpen(port), serial::err::InvalidPortNumber);
    EXPECT_FALSE(port.PortOpen());

    port.setCommPort(2);
    EXPECT_EQ(errorOfOpen(port), 0);
    EXPECT_TRUE(port.PortOpen());
    // The number can't change while open, and a second open is refused.
    EXPECT_THROW(port.setCommPort(4), vb::Error);
    EXPECT_EQ(errorOfOpen(port), serial::err::PortAlreadyOpen);
    port.setPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_THROW(port.setCommPort(0), vb::Error);
    serial::setDeviceProbe({});
}

TEST(MSComm, TheDeviceProbeMapsAMissingDevice)
{
    serial::setDeviceProbe({});
    EXPECT_EQ(serial::devicePath(1), QStringLiteral("/dev/ttyS0"));
    serial::MSComm port;
    // Port 32000 maps to /dev/ttyS31999; where that node is absent, open fails with ENOENT, which
    // becomes 8002.
    port.setCommPort(32000);
    EXPECT_EQ(errorOfOpen(port), serial::err::InvalidPortNumber);
}

} // namespace
