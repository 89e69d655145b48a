/*
 * Keeps a port number and an open state, and reports a refused change by raising the control's
 * error number with its text. Opening asks the probe that setDeviceProbe stored or, when none is
 * set, opens the device itself; the port counts as open only after a result of 0. The probe is
 * shared by every MSComm object and is read and replaced under one mutex.
 */
#include "platform/serial/mscomm.h"

#include "platform/errors/vberror.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace serial {
namespace {

std::mutex g_mutex;
DeviceProbe g_probe;

int32_t errorFor(int error)
{
    switch (error) {
    case EBUSY: return err::PortAlreadyOpen;
    case EACCES:
    case EPERM: return err::HardwareNotAvailable;
    case ENOENT:
    case ENODEV:
    case ENXIO: return err::InvalidPortNumber;
    default: return err::DeviceNotOpen;
    }
}

QString describe(int32_t number)
{
    switch (number) {
    case err::PortOpen: return QStringLiteral("Operation not valid while the port is opened");
    case err::InvalidPortNumber: return QStringLiteral("Invalid port number");
    case err::PortAlreadyOpen: return QStringLiteral("Port already open");
    case err::HardwareNotAvailable: return QStringLiteral("The device is not available");
    default: return QStringLiteral("The device could not be opened");
    }
}

} // namespace

void setDeviceProbe(DeviceProbe probe)
{
    std::lock_guard lock(g_mutex);
    g_probe = std::move(probe);
}

QString devicePath(int16_t port)
{
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

MSComm::~MSComm()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void MSComm::setCommPort(int16_t port)
{
    if (m_open)
        vb::Raise(err::PortOpen, QStringLiteral("MSComm"), describe(err::PortOpen));
    if (port < 1)
        vb::Raise(err::InvalidPortNumber, QStringLiteral("MSComm"), describe(err::InvalidPortNumber));
    m_port = port;
}

void MSComm::setPortOpen(bool open)
{
    if (!open) {
        // A port opened through a probe has no descriptor, so only a device opened here is closed.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_open = false;
        return;
    }
    if (m_open)
        vb::Raise(err::PortAlreadyOpen, QStringLiteral("MSComm"), describe(err::PortAlreadyOpen));
    // Copied under the mutex but called after it is released: a probe may then call setDeviceProbe
    // without a deadlock.
    DeviceProbe probe;
    {
        std::lock_guard lock(g_mutex);
        probe = g_probe;
    }
    int32_t number = 0;
    if (probe) {
        number = probe(m_port);
    } else {
        const QByteArray path = devicePath(m_port).toLocal8Bit();
        // O_NOCTTY keeps the device from becoming the process's controlling terminal; O_NONBLOCK
        // keeps the open from waiting for a carrier.
        m_fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            number = errorFor(errno);
    }
    if (number != 0)
        vb::Raise(number, QStringLiteral("MSComm"), describe(number));
    m_open = true;
}

} // namespace serial
