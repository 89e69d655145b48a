/*
 * Owns a registry handle for as long as an object lives and decodes value bytes into text or
 * 32-bit numbers. Opening or creating a key sets m_open, which the readers test before they query
 * and the destructor tests before it closes. A read fills a local buffer through RegQueryValueEx,
 * then hands the raw bytes to textOf or numberOf, which need no open key.
 */
#include "platform/registry/key.h"

#include "platform/system/cp1252.h"

#include <array>
#include <utility>
#include <vector>

namespace registry {

QString suiteKey(const QString& below)
{
    const QString suite = QString::fromLatin1(kSuiteKey);
    return below.isEmpty() ? suite : suite + u'\\' + below;
}

Key::Key(HKEY root, const QString& path, uint32_t access)
{
    m_open = RegOpenKeyEx(root, path, 0, access, &m_key) == ERROR_SUCCESS;
}

Key Key::create(HKEY root, const QString& path, uint32_t access, const QString& className, bool* madeNew)
{
    Key made;
    uint32_t disposition = 0;
    made.m_open = RegCreateKeyEx(root, path, className, REG_OPTION_NON_VOLATILE, access, &made.m_key,
                                 &disposition)
                  == ERROR_SUCCESS;
    // A failed create reports false too, so false alone does not prove that the key existed.
    if (madeNew)
        *madeNew = made.m_open && disposition == REG_CREATED_NEW_KEY;
    return made;
}

Key::~Key()
{
    if (m_open)
        RegCloseKey(m_key);
}

// The source is left closed, so its destructor cannot close the handle that moved here.
Key::Key(Key&& other) noexcept
    : m_key(std::exchange(other.m_key, 0)), m_open(std::exchange(other.m_open, false))
{
}

Key& Key::operator=(Key&& other) noexcept
{
    // Without this test a self-move would close the handle it is about to keep.
    if (this != &other) {
        if (m_open)
            RegCloseKey(m_key);
        m_key = std::exchange(other.m_key, 0);
        m_open = std::exchange(other.m_open, false);
    }
    return *this;
}

std::optional<QString> Key::text(const QString& name, uint32_t bufferBytes) const
{
    std::vector<uint8_t> buffer(bufferBytes);
    uint32_t type = REG_NONE;
    uint32_t size = bufferBytes;
    if (!m_open || RegQueryValueEx(m_key, name, &type, buffer.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // With `bufferBytes` 0 the buffer pointer may be null, and the query then succeeds with the
    // full size; the cap keeps textOf inside the buffer.
    return textOf(buffer.data(), std::min(size, bufferBytes));
}

std::optional<int32_t> Key::number(const QString& name) const
{
    std::array<uint8_t, 4> data{};
    uint32_t type = REG_NONE;
    // Longer data fails with ERROR_MORE_DATA; shorter data succeeds with a smaller size, which
    // numberOf refuses.
    uint32_t size = 4;
    if (!m_open || RegQueryValueEx(m_key, name, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return numberOf(type, data.data(), size);
}

bool Key::has(const QString& name) const
{
    uint32_t type = REG_NONE;
    uint32_t size = 0;
    return m_open && RegQueryValueEx(m_key, name, &type, nullptr, &size) != ERROR_FILE_NOT_FOUND;
}

std::optional<int32_t> numberOf(uint32_t type, const uint8_t* data, uint32_t size)
{
    if (size != 4 || (type != REG_DWORD && type != REG_BINARY))
        return std::nullopt;
    // Widening to unsigned first keeps the shift by 24 out of a signed int's sign bit. Bytes 01 02
    // 00 00 give 513, FF FF FF FF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
}

QString textOf(const uint8_t* data, uint32_t size)
{
    uint32_t length = 0;
    // The bound is tested first, so data without a NUL is not read past its end.
    while (length < size && data[length] != 0)
        ++length;
    return platform::fromCp1252(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)));
}

} // namespace registry
