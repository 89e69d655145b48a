/*
 * Decides from UseRLX whether phone work may start, and finds serial ports by trying to open each
 * number on one control, taking success or certain error numbers as the sign of a port.
 */
#include "pelmora/phone/comdrvcode.h"

#include "pelmora/foundation/program_state.h"
#include "platform/errors/vberror.h"
#include "platform/serial/mscomm.h"

#include <algorithm>
#include <array>

namespace ComDrvCode {

bool InitComm()
{
    return prog().UseRLX != 0;
}

void DeinitComm() {}

bool GetCommPort(serial::MSComm& control, QStringList& list)
{
    // Numbers with which the port exists although it could not be opened.
    static constexpr std::array<int32_t, 8> present = {0, 8000, 8003, 8005, 8010, 8013, 8015, 8019};
    for (int16_t port = 1; port <= 32; ++port) {
        int32_t number = 0;
        try {
            control.setCommPort(port);
            control.setPortOpen(true);
        } catch (const vb::Error& e) {
            number = e.Number;
        } catch (...) {
            // -1 is not in `present`, so a failure of any other kind counts as no port.
            number = -1;
        }
        if (std::find(present.begin(), present.end(), number) != present.end()) {
            list.append(QStringLiteral("COM%1").arg(port));
            try {
                // Also runs after a failed open, so an error from closing is dropped.
                control.setPortOpen(false);
            } catch (...) {
            }
        }
    }
    return true;
}

} // namespace ComDrvCode
