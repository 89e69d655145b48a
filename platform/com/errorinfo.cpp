/*
 * Keeps one slot of error information per thread and attaches it to the error thrown for a failed
 * result. _com_issue_error empties the slot as it throws, so the information is not reported again
 * with a later error.
 */
#include "platform/com/errorinfo.h"

namespace com {

namespace {

thread_local std::optional<ErrorInfo> currentErrorInfo;

constexpr uint32_t kDispatchBase = 0x80040200u;
constexpr uint32_t kDispatchLast = 0x8004FFFFu;

} // namespace

void SetErrorInfo(std::optional<ErrorInfo> info)
{
    currentErrorInfo = std::move(info);
}

std::optional<ErrorInfo> GetErrorInfo()
{
    // Swapping with an empty optional clears the slot; a plain move would leave it engaged with a
    // moved-from value.
    std::optional<ErrorInfo> taken;
    taken.swap(currentErrorInfo);
    return taken;
}

_com_error::_com_error(HRESULT r, std::optional<ErrorInfo> info) : m_hr(r), m_info(std::move(info)) {}

QString _com_error::Description() const
{
    return m_info ? m_info->description : QString();
}

QString _com_error::Source() const
{
    return m_info ? m_info->source : QString();
}

uint16_t _com_error::WCode() const
{
    const auto bits = static_cast<uint32_t>(m_hr);
    // The difference is at most 0xFDFF and so fits 16 bits; 0x80040205 gives 5.
    return bits > kDispatchBase && bits <= kDispatchLast ? static_cast<uint16_t>(bits - kDispatchBase) : 0;
}

QString _com_error::ErrorMessage() const
{
    const QString text = systemMessage(m_hr);
    if (!text.isEmpty())
        return text;
    if (const uint16_t code = WCode())
        return QStringLiteral("IDispatch error #%1").arg(code);
    return QStringLiteral("Unknown error 0x") + QString::number(static_cast<uint32_t>(m_hr), 16).toUpper();
}

void _com_issue_error(HRESULT r)
{
    throw _com_error(r, GetErrorInfo());
}

} // namespace com
