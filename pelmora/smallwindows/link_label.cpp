/*
 * Picks the web address of a notice box by the phone model and opens it. Each step of the click
 * has its own guard, so a failed opening still lets the cursor be reset.
 */
#include "pelmora/smallwindows/link_label.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "platform/shell/shell.h"

namespace SmallWindows {

namespace {

bool isKV62(bool ignoreCase)
{
    return prog().MobileModel.compare(QLatin1String("KV62"), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// Runs one step; its failure is ignored.
template <class Step> void ignoringErrors(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

int webAddressTextId(bool ignoreCase)
{
    return isKV62(ignoreCase) ? 948 : 959;
}

void openWebAddressLabel(forms::Form& form, const QString& caption, bool ignoreCase)
{
    ignoringErrors([&] { Allgemein::SwitchMousCursor(form); });
    // The suffix goes on a copy: the caption stays as shown, and a second click does not append it
    // twice.
    QString address = caption;
    ignoringErrors([&] {
        if (isKV62(ignoreCase))
            address += QStringLiteral(".html");
    });
    ignoringErrors([&] { shell::openWebAddress(address); });
    ignoringErrors([&] { Allgemein::ResetMousCursor(form); });
}

} // namespace SmallWindows
