/*
 * Looks up single registry values and tests for a subkey, opening the key anew for each call.
 * ReadString asks for its value directly, while ReadDword and HasSubKey walk through the key's
 * entries by index. An out parameter is written only on success, so a caller can preset a default.
 */
#include "phoneclient/common/registryhelper.h"

#include "platform/registry/key.h"

#include <array>

using namespace registry;

namespace {
// Limits the data of a value in both readers, and in ReadDword the length of a value name as well.
constexpr uint32_t kBufferBytes = 400;
}

CRegistryHelper::~CRegistryHelper() = default;

int CRegistryHelper::ReadString(QString& out, const QString& valueName, HKEY root, const char* subkey)
{
    const registry::Key key(root, QString::fromLatin1(subkey ? subkey : ""), KEY_QUERY_VALUE);
    const std::optional<QString> text = key.text(valueName, kBufferBytes);
    if (!text)
        return 0;
    out = *text;
    return 1;
}

int CRegistryHelper::ReadDword(int32_t& out, const QString& valueName, HKEY root, const char* subkey)
{
    const registry::Key key(root, QString::fromLatin1(subkey ? subkey : ""), KEY_READ);
    if (!key)
        return 0;
    std::optional<int32_t> found;
    std::array<uint8_t, kBufferBytes> data{};
    for (uint32_t index = 0;; ++index) {
        QString name;
        // RegEnumValue takes the sizes in and overwrites them with the actual ones, so they must
        // be set afresh for each index.
        uint32_t nameChars = kBufferBytes;
        uint32_t type = REG_NONE;
        uint32_t size = kBufferBytes;
        const int32_t r = RegEnumValue(key.key(), index, &name, &nameChars, &type, data.data(), &size);
        if (r == ERROR_MORE_DATA)
            continue; // too big for the buffers: skipped
        // Any other failure ends the enumeration as its end does, so that a
        // damaged key cannot keep it going.
        if (r != ERROR_SUCCESS)
            break;
        // A value of the right name that holds no number leaves found empty, which ends in 0.
        if (name == valueName)
            if (const auto number = registry::numberOf(type, data.data(), size))
                found = number;
    }
    if (found)
        out = *found;
    return found ? 1 : 0;
}

int CRegistryHelper::HasSubKey(const QString& name, const QString& keyPath)
{
    const registry::Key key(HKEY_LOCAL_MACHINE, keyPath, KEY_ENUMERATE_SUB_KEYS);
    if (!key)
        return 0;
    QString subkey;
    // Any failure ends the walk, not just the end of the list, and then counts as no such subkey.
    for (uint32_t index = 0; RegEnumKey(key.key(), index, &subkey) == ERROR_SUCCESS; ++index)
        if (subkey.compare(name, Qt::CaseInsensitive) == 0)
            return 1;
    return 0;
}
