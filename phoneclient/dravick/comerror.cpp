#include "phoneclient/dravick/comerror.h"

#include "platform/com/hresult.h"
#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"
#include "platform/system/lasterror.h"

std::optional<com::ErrorInfo> CComError::CreateErrorObject(int32_t, const QString& text)
{
    // A null text leaves the information without a description.
    return com::ErrorInfo{text, QString()};
}

int32_t CComError::SetErrorObject(int32_t hr, const QString& text)
{
    com::SetErrorInfo(CreateErrorObject(hr, text));
    return hr;
}

int32_t CComError::resultOfWindowsError(uint32_t code)
{
    return com::HResultFromWin32(code);
}

void CComError::ThrowCurrent(int32_t hr)
{
    if (auto info = com::GetErrorInfo())
        throw com::_com_error(hr, std::move(info));
    ThrowError(hr);
}

void CComError::ThrowError(int32_t hr)
{
    const QString text = com::systemMessage(hr);
    throw com::_com_error(hr, CreateErrorObject(hr, text.isEmpty() ? QString() : text));
}

void CComError::ThrowError()
{
    ThrowError(resultOfWindowsError(platform::GetLastError()));
}

QString CComError::errorBoxText(const com::_com_error& error)
{
    const int32_t hr = error.Error();
    QString text = QString::asprintf("Error %d (0x%08x):\n", hr, static_cast<uint32_t>(hr));
    const auto& info = error.errorInfo();
    text += info && !info->description.isNull() ? info->description : error.ErrorMessage();
    return text;
}

int32_t CComError::ReportError(com::_com_error& error)
{
    host::AfxMessageBox(errorBoxText(error), msgbox::vbCritical | msgbox::vbOKOnly);
    return error.Error();
}

int32_t CComError::ReportError(int32_t hr)
{
    com::_com_error error(hr);
    return ReportError(error);
}

int32_t CComError::ReportError()
{
    return ReportError(resultOfWindowsError(platform::GetLastError()));
}

int32_t CComError::ReportError(const QString& text)
{
    if (!text.isEmpty())
        host::AfxMessageBox(text, msgbox::vbCritical | msgbox::vbOKOnly);
    return 0;
}

void CComError::ReportCurrent(int32_t hr)
{
    com::_com_error error = GetErrorObject(hr);
    ReportError(error);
}

com::_com_error CComError::GetErrorObject(int32_t hr)
{
    return com::_com_error(hr, com::GetErrorInfo());
}

int32_t CComError::SetError(int32_t hr)
{
    if (hr >= 0)
        return hr;
    const QString text = com::systemMessage(hr);
    return SetErrorObject(hr, text.isEmpty() ? QString() : text);
}

int32_t CComError::SetError(com::_com_error& error)
{
    if (error.errorInfo()) {
        com::SetErrorInfo(error.errorInfo());
        return error.Error();
    }
    return SetError(error.Error());
}

int32_t CComError::SetError()
{
    return SetError(resultOfWindowsError(platform::GetLastError()));
}

void CComError::TraceComError(com::_com_error&) {}

CConnectMobileException::CConnectMobileException() = default;

CConnectMobileException::CConnectMobileException(ConnectMobileErrors code) : m_eError(code) {}

CConnectMobileException::~CConnectMobileException() = default;
