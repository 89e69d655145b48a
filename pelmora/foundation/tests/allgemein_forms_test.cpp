/*
 * Checks that Check4Form answers from the forms noted as loaded, by exact name and case:
 * "Main_Form" is found until the same address is noted as unloaded, "main_form" is not.
 */
#include "pelmora/foundation/allgemein_forms.h"
#include "platform/forms/loaded_forms.h"

#include <gtest/gtest.h>

TEST(Check4Form, FindsOnlyTheExactName)
{
    const int form = 0;
    forms::loaded::noteLoaded(&form, QStringLiteral("Main_Form"));
    EXPECT_TRUE(Allgemein::Check4Form(QStringLiteral("Main_Form")));
    EXPECT_FALSE(Allgemein::Check4Form(QStringLiteral("main_form")));
    EXPECT_FALSE(Allgemein::Check4Form(QStringLiteral("Einstellungen")));
    forms::loaded::noteUnloaded(&form);
    EXPECT_FALSE(Allgemein::Check4Form(QStringLiteral("Main_Form")));
}
