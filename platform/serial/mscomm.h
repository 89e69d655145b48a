#pragma once
// The serial-port control of the main window: a port number and an open
// state. Opening probes the device behind the port (COMn is /dev/ttyS<n-1>)
// and fails with the control's error numbers; tests substitute the probe.

#include <QString>

#include <cstdint>
#include <functional>

namespace serial {

// Error numbers of the control.
namespace err {
inline constexpr int32_t PortOpen = 8000;          // operation not valid while the port is open
inline constexpr int32_t InvalidPortNumber = 8002;
inline constexpr int32_t PortAlreadyOpen = 8005;
inline constexpr int32_t HardwareNotAvailable = 8010;
inline constexpr int32_t DeviceNotOpen = 8012;
} // namespace err

// Answers 0 when port n could be opened (and closes it again), else the
// control's error number for it.
using DeviceProbe = std::function<int32_t(int16_t port)>;

// Replaces the probe for tests; an empty function restores the device probe.
void setDeviceProbe(DeviceProbe probe);

// The device behind COMn.
QString devicePath(int16_t port);

class MSComm {
public:
    ~MSComm();

    int16_t CommPort() const { return m_port; }
    // Raises 8000 while the port is open, 8002 for a number below 1.
    void setCommPort(int16_t port);

    bool PortOpen() const { return m_open; }
    // Opening raises the probe's error number; closing a closed port does
    // nothing.
    void setPortOpen(bool open);

private:
    int16_t m_port = 1;
    bool m_open = false;
    int m_fd = -1;
};

} // namespace serial
