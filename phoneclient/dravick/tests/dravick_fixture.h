#pragma once
// Dravick's tests: a phone image of the test's own served by the phone
// server, the suite key's values, and the boxes Dravick shows.

#include "phoneclient/dravick/dravick.h"
#include "platform/host/services.h"
#include "platform/registry/registry.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"

#include <memory>

namespace dravicktest {

class DravickTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        host::setAppName(QStringLiteral("CVN 5.0"));
        m_dir = home() + QStringLiteral("/phone");
        rlx::PhoneImage::create(m_dir);
        rlx::registerServer(m_dir);
        rlx::clearCallLog();
    }
    void TearDown() override
    {
        com::failAccessData(com::S_OK, 0);
        rlx::unregisterServer();
        host::setAppName({});
        TestEnv::TearDown();
    }

    static void setText(const QString& name, const QString& text)
    {
        const QByteArray bytes = text.toLatin1() + '\0';
        set(name, registry::REG_SZ, bytes);
    }
    static void setNumber(const QString& name, uint32_t value)
    {
        set(name, registry::REG_DWORD, QByteArray(reinterpret_cast<const char*>(&value), 4));
    }
    static void set(const QString& name, uint32_t type, const QByteArray& data)
    {
        registry::HKEY h = 0;
        ASSERT_EQ(registry::RegCreateKeyEx(registry::HKEY_LOCAL_MACHINE,
                                           QStringLiteral("Software\\Orvanta\\Corvina 5.0"), {}, 0,
                                           registry::KEY_ALL_ACCESS, &h, nullptr),
                  registry::ERROR_SUCCESS);
        registry::RegSetValueEx(h, name, type, reinterpret_cast<const uint8_t*>(data.constData()),
                                static_cast<uint32_t>(data.size()));
        registry::RegCloseKey(h);
    }
    // The suite's usual settings: the phone's port, SMS options and language.
    static void usualSettings()
    {
        setNumber(QStringLiteral("Language"), 0x0407);
        setNumber(QStringLiteral("SMSVP"), 1);
        setNumber(QStringLiteral("UseSMSC"), 2);
        setText(QStringLiteral("SMSCNr"), QStringLiteral("+491710760000"));
        setText(QStringLiteral("PORT"), QStringLiteral("COM1"));
    }
    void addFault(const QString& rule) const
    {
        rlx::PhoneImage image(m_dir);
        ASSERT_TRUE(image.addFaultRules({rule}));
    }

    QString m_dir;
};

} // namespace dravicktest
