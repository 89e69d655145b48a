/*
 * Opens a registry key for the lifetime of an object and turns raw value data into text or
 * numbers. The constructor records whether the open succeeded, and the reads and the destructor go
 * by that flag. The conversions are free functions, so they also work on data obtained elsewhere.
 */
#include "plugins/common/registrykey.h"

#include "platform/system/cp1252.h"

#include <array>
#include <vector>

using namespace registry;

namespace plugins {

RegistryKey::RegistryKey(HKEY root, const QString& path, uint32_t access)
{
    m_open = RegOpenKeyEx(root, path, 0, access, &m_key) == ERROR_SUCCESS;
}

RegistryKey::~RegistryKey()
{
    if (m_open)
        RegCloseKey(m_key);
}

std::optional<QString> RegistryKey::text(const QString& name, uint32_t bufferBytes) const
{
    std::vector<uint8_t> buffer(bufferBytes);
    uint32_t type = REG_NONE;
    uint32_t size = bufferBytes;
    if (!m_open || RegQueryValueEx(m_key, name, &type, buffer.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The query leaves the data's length in size; the smaller of the two keeps textOf inside the
    // buffer.
    return textOf(buffer.data(), std::min(size, bufferBytes));
}

std::optional<int32_t> RegistryKey::number(const QString& name) const
{
    std::array<uint8_t, 4> data{};
    uint32_t type = REG_NONE;
    uint32_t size = 4;
    if (!m_open || RegQueryValueEx(m_key, name, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return numberOf(type, data.data(), size);
}

std::optional<int32_t> numberOf(uint32_t type, const uint8_t* data, uint32_t size)
{
    if (size != 4 || (type != REG_DWORD && type != REG_BINARY))
        return std::nullopt;
    // Each byte is widened to unsigned before its shift, so a high top byte cannot overflow an
    // int: 09 04 00 00 gives 1033, FF FF FF FF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
}

QString textOf(const uint8_t* data, uint32_t size)
{
    uint32_t length = 0;
    // The length is tested before the byte is read, so data without a NUL ends at size.
    while (length < size && data[length] != 0)
        ++length;
    return platform::fromCp1252(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)));
}

} // namespace plugins
