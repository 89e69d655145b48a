#pragma once
// The named results of the phone server (0x80042000 upwards, "ATC_E_..."):
// fixed knowledge of the component layer, so that every part of a program
// names them alike, whether or not the server has been registered.

#include "platform/com/hresult.h"

#include <QString>

#include <vector>

namespace com {

struct NamedResult {
    HRESULT code;
    const char* name;
};

// Every named result of the phone server, in code order. 0x80042229 has no
// name of its own: callers show its number.
const std::vector<NamedResult>& phoneResults();

// The name of a phone-server result; empty for a code it does not name.
// Registrations (registerResultName) never change it.
QString phoneResultName(HRESULT r);

} // namespace com
