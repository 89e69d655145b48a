#pragma once
// Test helpers: a simulated phone served as the connected one, and the port
// setting the phone link opens.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/rlx_link.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <gtest/gtest.h>

namespace phonetesting {

// Writes the port into the suite's registry key (call through
// ASSERT_NO_FATAL_FAILURE to stop a set-up where it fails).
inline void setPort(const QString& port = QStringLiteral("COM1"))
{
    using namespace Registry_funktions;
    ASSERT_TRUE(RegKeyEnsure(HKEY_LOCAL_MACHINE, SuiteKey, QString()));
    ASSERT_TRUE(RegValueWrite(HKEY_LOCAL_MACHINE, SuiteKey, QStringLiteral("Port"), RegVariant(port)));
}

// A phone whose calendar places run from `first` to `last`.
inline rlx::PhoneDescription calendarPlaces(int first, int last)
{
    rlx::PhoneDescription d;
    d.calendarFirst = first;
    d.calendarLast = last;
    return d;
}

// Serves the phone image in `dir` and points the program's phone paths at
// its folders.
inline void servePhone(const QString& dir)
{
    rlx::registerServer(dir);
    RLX::SetMobilePaths(prog().MobilePaths);
}

// A new phone image in `dir`, served as the connected phone.
inline rlx::PhoneImage makePhone(const QString& dir, const rlx::PhoneDescription& description = {})
{
    rlx::PhoneImage image = rlx::PhoneImage::create(dir, description);
    servePhone(dir);
    return image;
}

// A new phone image in `dir` as the connected phone on COM1, its information
// read as at start-up (call through ASSERT_NO_FATAL_FAILURE).
inline void connectPhone(const QString& dir, const rlx::PhoneDescription& description)
{
    makePhone(dir, description);
    ASSERT_NO_FATAL_FAILURE(setPort());
    ASSERT_TRUE(ATC::ATCInfo());
    prog().MobileInfoRead = -1;
}

} // namespace phonetesting
