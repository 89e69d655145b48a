#pragma once
// ATC: Pelmora's phone-command link. One phone-command object of the phone
// server serves the whole run; it is switched to the current port before
// every phone command.

#include "platform/rlx/rlx.h"

namespace ATC {

// The program's phone-command object (ATCObject), created when it is empty;
// a new object also gets a file-store reference when none is held. A failure
// to create it is raised.
com::ComPtr<rlx::IATC> ATCObject();

// Creates a phone-command object into `reference`. A failure is reported
// (error -1990 with the texts that the server is missing) and empties the
// reference.
bool ATCTest(com::ComPtr<rlx::IATC>& reference);

// The start-up steps of the link: ATCTest on ATCObject, then the port given
// to the object, errors of both ignored. False when the test failed (the
// program then does not start).
bool InitPhoneLink();

// Brings ATCObject onto the port of the settings; sends it only when it
// changed. False when an error was reported.
bool SetATCPort();

// Manufacturer, model and calendar range of the phone into the phone state.
bool ATCInfo();

} // namespace ATC
