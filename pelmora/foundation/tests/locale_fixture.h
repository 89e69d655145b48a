#pragma once
// Fixture of the date and time helper tests: manual time at 2026-12-12
// 10:00, and the program's formats read from a chosen locale profile.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_locale.h"
#include "platform/locale/localeinfo.h"
#include "platform/testsupport/testenv.h"

class LocaleFixture : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        ErrorsCode::clearReports();
        use("de-DE");
    }
    void TearDown() override
    {
        locale::setProfile(QStringLiteral("de-DE"));
        prog().reset();
        TestEnv::TearDown();
    }
    // The program's formats as the start-up reads them for a profile.
    void use(const char* profile)
    {
        ASSERT_TRUE(locale::setProfile(QString::fromUtf8(profile)));
        prog().reset();
        Registry_funktions::RegDateTimeFormatGet();
    }
};
