#pragma once
// The suite's key, and an open registry key that is closed when it goes,
// with the reading of its values as the suite's programs read them: a text
// up to its first NUL that must fit a buffer of a given size, or a number.

#include "platform/registry/registry.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace registry {

// Where the suite keeps its settings (under HKEY_LOCAL_MACHINE).
inline constexpr const char* kSuiteKey = "Software\\Orvanta\\Corvina 5.0";
// The language of the suite's programs and of the phone server, a DWORD in
// the suite's key.
inline constexpr const char* kLanguageValue = "Language";
// The suite's key, or a key below it (`below` without a leading "\").
QString suiteKey(const QString& below = {});

class Key {
public:
    Key() = default;
    // Opens an existing key.
    Key(HKEY root, const QString& path, uint32_t access);
    // Opens the key, made first when it is missing; `madeNew` tells which.
    static Key create(HKEY root, const QString& path, uint32_t access, const QString& className = {},
                      bool* madeNew = nullptr);
    ~Key();
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    explicit operator bool() const { return m_open; }
    HKEY key() const { return m_key; }

    // The value as Windows-1252 text up to its first NUL or the data's end;
    // none when it is missing or its data does not fit `bufferBytes`.
    std::optional<QString> text(const QString& name, uint32_t bufferBytes) const;
    // The value as a 32-bit number; none when it is missing or does not hold
    // one (see numberOf).
    std::optional<int32_t> number(const QString& name) const;
    // Whether the key has a value of that name.
    bool has(const QString& name) const;

private:
    HKEY m_key = 0;
    bool m_open = false;
};

// A value's data as a number: four bytes of REG_DWORD or REG_BINARY, least
// significant first. A text, or data of another size, is not a number.
std::optional<int32_t> numberOf(uint32_t type, const uint8_t* data, uint32_t size);
// Data as text: up to its first NUL, never past `size`.
QString textOf(const uint8_t* data, uint32_t size);

} // namespace registry
