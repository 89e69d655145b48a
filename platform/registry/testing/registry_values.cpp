/*
 * Puts keys and values into the registry through its ordinary calls, so that a test can prepare
 * what the code under test reads. The number and text setters build their bytes with dwordBytes
 * and textBytes and pass through setRegistryValue, which opens or creates the key first. A failure
 * is recorded as a test failure and also returned as false, so the test runs on unless the caller
 * stops it.
 */
#include "platform/registry/testing/registry_values.h"

#include "platform/registry/key.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace registrytesting {

namespace {

// The key opened (made when missing) for writing; a closed one after a
// failure, which fails the test.
registry::Key openForWriting(const QString& key, registry::HKEY root)
{
    registry::Key k = registry::Key::create(root, key, registry::KEY_ALL_ACCESS);
    if (!k)
        ADD_FAILURE() << "the registry key " << key.toStdString() << " could not be made";
    return k;
}

} // namespace

bool makeRegistryKey(const QString& key, registry::HKEY root)
{
    return static_cast<bool>(openForWriting(key, root));
}

bool setRegistryValue(const QString& key, const QString& name, uint32_t type, const QByteArray& data,
                      registry::HKEY root)
{
    const registry::Key k = openForWriting(key, root);
    // openForWriting has already recorded the failure, so it is not reported twice.
    if (!k)
        return false;
    const int32_t r = registry::RegSetValueEx(k.key(), name, type, reinterpret_cast<const uint8_t*>(data.constData()),
                                              static_cast<uint32_t>(data.size()));
    if (r != registry::ERROR_SUCCESS)
        ADD_FAILURE() << "the registry value " << key.toStdString() << "\\" << name.toStdString()
                      << " could not be written: error " << r;
    return r == registry::ERROR_SUCCESS;
}

bool setRegistryNumber(const QString& key, const QString& name, uint32_t value)
{
    return setRegistryValue(key, name, registry::REG_DWORD, dwordBytes(value));
}

bool setRegistryText(const QString& key, const QString& name, const QString& text)
{
    return setRegistryValue(key, name, registry::REG_SZ, textBytes(text));
}

QByteArray dwordBytes(uint32_t value)
{
    QByteArray bytes(4, '\0');
    // The byte order is fixed whatever the machine: 123456 is 0x0001E240 and gives 40 E2 01 00.
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray textBytes(const QString& text)
{
    return text.toLatin1() + '\0';
}

} // namespace registrytesting
