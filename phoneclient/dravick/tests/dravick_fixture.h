#pragma once
// Dravick's tests: a phone image of the test's own served by the phone
// server, the suite key's values, and the boxes Dravick shows.

#include "phoneclient/dravick/dravick.h"
#include "platform/host/services.h"
#include "platform/registry/key.h"
#include "platform/registry/testing/registry_values.h"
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
        registrytesting::setRegistryText(registry::suiteKey(), name, text);
    }
    static void setNumber(const QString& name, uint32_t value)
    {
        registrytesting::setRegistryNumber(registry::suiteKey(), name, value);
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
