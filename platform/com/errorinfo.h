#pragma once
// Per-thread error information, set by a failing object and read by its
// caller, and the client-side error object built from a result.

#include "platform/com/hresult.h"

#include <QString>

#include <optional>

namespace com {

// A null description is none at all; an empty one is a description.
struct ErrorInfo {
    QString description;
    QString source;
};

// Replaces this thread's error information (an empty optional clears it).
void SetErrorInfo(std::optional<ErrorInfo> info);
// Takes this thread's error information; afterwards none is set.
std::optional<ErrorInfo> GetErrorInfo();

// The client's error object for a failed result.
class _com_error {
public:
    explicit _com_error(HRESULT r, std::optional<ErrorInfo> info = std::nullopt);

    HRESULT Error() const { return m_hr; }
    // The error information's description; empty without one.
    QString Description() const;
    QString Source() const;
    // The error information it carries, when it carries any.
    const std::optional<ErrorInfo>& errorInfo() const { return m_info; }
    // 0x80040201..0x8004FFFF give their code minus 0x80040200, else 0.
    uint16_t WCode() const;
    // The system text for the result without trailing CR LF; "IDispatch error
    // #<WCode>" for 0x80040201..0x8004FFFF; else "Unknown error 0x<HEX>".
    QString ErrorMessage() const;

private:
    HRESULT m_hr;
    std::optional<ErrorInfo> m_info;
};

// Throws _com_error for the result, with this thread's error information.
[[noreturn]] void _com_issue_error(HRESULT r);

} // namespace com
