#pragma once
// COM error reporting: CComError turns results into thrown COM errors with
// error information, sets the thread's error information and shows errors
// in a message box; CConnectMobileException is what a connection's
// constructor throws when the phone object cannot be made.

#include "phoneclient/dravick/export.h"
#include "platform/com/errorinfo.h"

#include <QString>

#include <cstdint>
#include <optional>

class DRAVICK_EXPORT CComError {
public:
    // Throws _com_error with hr and the thread's current error information
    // when there is any; otherwise ThrowError(hr).
    [[noreturn]] static void ThrowCurrent(int32_t hr);
    // Throws _com_error with hr and new error information whose description
    // is the system's text for hr (none when the system has no text).
    [[noreturn]] static void ThrowError(int32_t hr);
    // ThrowError with the result of the thread's last Windows error.
    [[noreturn]] static void ThrowError();

    // The error box: "Error %d (0x%08x):" and the description (or the
    // error's message), stop icon, titled with the host application's name;
    // the error's result.
    static int32_t ReportError(com::_com_error& error);
    static int32_t ReportError(int32_t hr);
    static int32_t ReportError();
    // A non-empty text in a box with the stop icon; 0.
    static int32_t ReportError(const QString& text);
    static void ReportCurrent(int32_t hr);
    static com::_com_error GetErrorObject(int32_t hr);
    // A failure's error information made current; a success code untouched.
    static int32_t SetError(int32_t hr);
    static int32_t SetError(com::_com_error& error);
    static int32_t SetError();
    // Drops an error without a trace the user sees.
    static void TraceComError(com::_com_error& error);

    // The result of a Windows error number: 0 for 0, else 0x80070000 | n.
    static int32_t resultOfWindowsError(uint32_t code);
    // The box's text for an error.
    static QString errorBoxText(const com::_com_error& error);

private:
    static std::optional<com::ErrorInfo> CreateErrorObject(int32_t hr, const QString& text);
    static int32_t SetErrorObject(int32_t hr, const QString& text);

    [[maybe_unused]] int32_t m_nReserved = 0;
};

enum ConnectMobileErrors { OutOfMemory = 0, CreateFailed = 1 };

class DRAVICK_EXPORT CConnectMobileException {
public:
    CConnectMobileException();
    explicit CConnectMobileException(ConnectMobileErrors code);
    CConnectMobileException(const CConnectMobileException&) = default;
    CConnectMobileException& operator=(const CConnectMobileException&) = default;
    virtual ~CConnectMobileException();

    ConnectMobileErrors GetError() const { return m_eError; }

private:
    ConnectMobileErrors m_eError = CreateFailed;
};
