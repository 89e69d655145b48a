#pragma once
// ComDrvCode: the gate of phone access and the serial-port probe.

#include <QStringList>

namespace serial {
class MSComm;
}

namespace ComDrvCode {

// True when phone access is allowed (UseRLX is not 0).
bool InitComm();
// Nothing to release; the readers call it after their phone work.
void DeinitComm();

// Appends "COMn" for every port 1 to 32 that the serial control can open
// (or that fails with a number that still shows the port is there), leaving
// each probed port closed. Always True.
bool GetCommPort(serial::MSComm& control, QStringList& list);

} // namespace ComDrvCode
