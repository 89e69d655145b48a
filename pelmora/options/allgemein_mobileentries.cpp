#include "pelmora/options/allgemein_mobileentries.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/phone/mobile_status.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"

namespace Allgemein {

void MobileEntriesPruefung()
{
    trappedVoid("Allgemein", "MobileEntriesPruefung", [] {
        ProgramState& p = prog();
        if (p.GlobalMaxMobileEntries >= p.MobileEntryCount)
            return;
        // The places still free on the phone; never below none, even when
        // the phone holds more entries than its capacity allows for.
        int16_t left = vb::sub16(vb::add16(p.GlobalMaxMobileEntries, p.freeMobileEntries), p.MobileEntryCount);
        if (left < 0)
            left = 0;
        const auto& t = p.LanguageTexts;
        // The text asks whether to reset, so the user may decline.
        const int answer = msgbox::MsgBox(t[450] + QLatin1Char(' ') + t[512] + QLatin1Char(' ') + t[451]
                                              + QLatin1Char(' ') + QString::number(left) + QLatin1Char(' ') + t[452],
                                          msgbox::vbExclamation | msgbox::vbYesNo, QStringLiteral("Pelmora"));
        if (answer == msgbox::vbNo)
            return;
        p.freeMobileEntries = left;
        Einstellungen::instance().Puffer_Anzahl.setText(QString::number(left));
        p.GlobalMaxMobileEntries = vb::sub16(p.MobileCapacity, left);
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
    });
}

} // namespace Allgemein
