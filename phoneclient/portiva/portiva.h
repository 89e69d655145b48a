#pragma once
// Portiva: asks the phone server which serial ports the PC offers. A caller
// loads the library by its name and resolves these plain C names.
//
// The buffer holds, on entry, a folder from which the server program is
// registered for the query ("RLXServer.exe" in it), "+" (the folder of the
// program registered now) or an empty text; on return the port list as the
// server gives it ("COM1;COM3"), or "COM1" when no list can be had. The
// result is the server's count of ports, or 1 for "COM1"; never 0. The
// server's registration is the same afterwards as before.

#include <cstdint>

extern "C" {

// The buffer's size is not known: it must hold the list and its NUL.
int32_t GetCommPorts(char* buffer, int32_t flags);
typedef int32_t (*GetCommPortsFunction)(char* buffer, int32_t flags);

// As GetCommPorts for a buffer of `size` bytes, which is never written past:
// the folder is read within it. A list that does not fit with its NUL is cut
// after the last port that fits, and the result counts the ports written;
// when not even one port fits, the buffer is left as it was and the result
// is the negative of the size the whole list needs.
int32_t GetCommPortsEx(char* buffer, int32_t size, int32_t flags);
typedef int32_t (*GetCommPortsExFunction)(char* buffer, int32_t size, int32_t flags);
}
