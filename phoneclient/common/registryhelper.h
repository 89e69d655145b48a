#pragma once
// CRegistryHelper: single registry values and a subkey test, read only.

#include "platform/registry/registry.h"

#include <QString>

#include <cstdint>

class CRegistryHelper {
public:
    virtual ~CRegistryHelper();

    // The value as a text: the data up to its first NUL, in Windows-1252. TRUE
    // with out set; FALSE and out unchanged for a missing key or value, or
    // data longer than 400 bytes.
    int ReadString(QString& out, const QString& valueName, registry::HKEY root, const char* subkey);
    // The value of exactly that name (case counts) found by enumerating the
    // key's values, as a 32-bit number. TRUE with out set; FALSE and out
    // unchanged when no value has that name or it does not hold a number (a
    // REG_DWORD, or four bytes of REG_BINARY).
    int ReadDword(int32_t& out, const QString& valueName, registry::HKEY root, const char* subkey);
    // TRUE when the key path under HKEY_LOCAL_MACHINE has a direct subkey of
    // that name, compared without regard to case.
    static int HasSubKey(const QString& name, const QString& keyPath);
};
