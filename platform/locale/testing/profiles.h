#pragma once
// Locale profiles in tests: select one by name, failing the test on an
// unknown name, and leave the profile and fault plan as the next suite
// expects them.

#include "platform/locale/localeinfo.h"

#include <gtest/gtest.h>

namespace locale::test {

// The profile suites run on unless they pick another, and go back to.
inline constexpr const char* kDefaultProfile = "de-DE";

// ASSERT_TRUE(useProfile("en-US")).
inline ::testing::AssertionResult useProfile(const char* name)
{
    if (setProfile(QString::fromUtf8(name)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no locale profile \"" << name << '"';
}

// Drops a fault plan and selects the default profile; for TearDown.
inline void restoreProfile()
{
    clearFaults();
    setProfile(QString::fromUtf8(kDefaultProfile));
}

} // namespace locale::test
