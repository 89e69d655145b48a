#pragma once
// Registry values a test puts in place before the code under test reads
// them (in the test's own state folder).

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace registrytesting {

// Makes `key` below `root` when it is missing; a failure fails the test.
bool makeRegistryKey(const QString& key, registry::HKEY root = registry::HKEY_LOCAL_MACHINE);
// Writes the value `name` of `key` below `root` as `type` with `data`, making
// the key when it is missing; a failure fails the test.
bool setRegistryValue(const QString& key, const QString& name, uint32_t type, const QByteArray& data,
                      registry::HKEY root = registry::HKEY_LOCAL_MACHINE);
// The two usual kinds below HKEY_LOCAL_MACHINE: a REG_DWORD number and a
// REG_SZ text (Latin-1, closed by a 0 byte).
bool setRegistryNumber(const QString& key, const QString& name, uint32_t value);
bool setRegistryText(const QString& key, const QString& name, const QString& text);
// Their bytes, for values written with setRegistryValue.
QByteArray dwordBytes(uint32_t value);
QByteArray textBytes(const QString& text);

} // namespace registrytesting
