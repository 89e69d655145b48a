#pragma once
// An open registry key of the plug-in libraries, closed when it goes, and
// the reading of its values as the libraries read them: a text up to its
// first NUL that must fit a buffer of a given size, or a number.

#include "platform/registry/registry.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plugins {

class RegistryKey {
public:
    RegistryKey(registry::HKEY root, const QString& path, uint32_t access);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    explicit operator bool() const { return m_open; }
    registry::HKEY key() const { return m_key; }

    // The value as Windows-1252 text up to its first NUL or the data's end;
    // none when it is missing or its data does not fit `bufferBytes`.
    std::optional<QString> text(const QString& name, uint32_t bufferBytes) const;
    // The value as a 32-bit number; none when it is missing or does not hold
    // one (see numberOf).
    std::optional<int32_t> number(const QString& name) const;

private:
    registry::HKEY m_key = 0;
    bool m_open = false;
};

// A value's data as a number: four bytes of REG_DWORD or REG_BINARY, least
// significant first. A text, or data of another size, is not a number.
std::optional<int32_t> numberOf(uint32_t type, const uint8_t* data, uint32_t size);
// Data as text: up to its first NUL, never past `size`.
QString textOf(const uint8_t* data, uint32_t size);

} // namespace plugins
