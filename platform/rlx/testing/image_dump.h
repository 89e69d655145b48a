#pragma once
// Tests compare phone images by their dump; a dump that fails fails the test.

#include "platform/rlx/phoneimage.h"

#include <gtest/gtest.h>

namespace rlx::testing {

inline QString dumpText(const PhoneImage& image)
{
    QString text;
    EXPECT_EQ(image.dump(&text), com::S_OK);
    return text;
}

} // namespace rlx::testing
