#pragma once
// Result codes of the component layer, their names, the system's texts for
// them and the run-time error numbers callers see for them.

#include <QString>

#include <cstdint>
#include <optional>

namespace com {

using HRESULT = int32_t;

constexpr HRESULT hr(uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = hr(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT RPC_E_DISCONNECTED = hr(0x80010108);
inline constexpr HRESULT RPC_E_WRONG_THREAD = hr(0x8001010E);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
inline constexpr HRESULT DISP_E_BADINDEX = hr(0x8002000B);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = hr(0x800401F3);
// The server process has gone away: callers see error 462.
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = hr(0x800706BA);

// A Windows error code n as a result: 0x80070000 | (n & 0xFFFF).
constexpr HRESULT HResultFromWin32(uint32_t code)
{
    return code == 0 ? S_OK : hr(0x80070000u | (code & 0xFFFFu));
}
inline constexpr HRESULT HRESULT_FILE_NOT_FOUND = HResultFromWin32(2); // 0x80070002

constexpr bool Failed(HRESULT r) { return r < 0; }
constexpr bool Succeeded(HRESULT r) { return r >= 0; }

// The symbolic name of a result ("E_INVALIDARG"); the phone server's
// (phone_results.h) and codes registered with registerResultName included.
// Unknown codes give "0x%08X".
QString resultName(HRESULT r);
void registerResultName(HRESULT r, const QString& name);
// The result a name stands for (any letter case, registered names included).
std::optional<HRESULT> resultFromName(const QString& name);

// The system's text for a result without trailing CR LF; empty when the
// small table has none.
QString systemMessage(HRESULT r);

// The run-time error number a caller sees for a failed call:
// 462 when the server has gone away, 429 for a class that can't be created,
// 430 for a missing interface; any other result is the number itself (the
// error routine knows several of them, 0x8007000E among them, by number).
int32_t vbErrorNumber(HRESULT r);

// Raises the failure as vb::Error: the number as vbErrorNumber gives it, the
// description from this thread's error information when set (it is then
// cleared), else the system text, else "Automation error". `source` names the
// raising object.
[[noreturn]] void raise(HRESULT r, const QString& source = {});

// raise() when the result is a failure.
inline void check(HRESULT r, const QString& source = {})
{
    if (Failed(r))
        raise(r, source);
}

} // namespace com
