/*
 * Keeps the main window's phone display in step with the program's phone state. SetPhoneConnected
 * takes the result of a phone call; on a change it sets MobileInfoRead, switches the tools and
 * redraws the panels. The flag must be set before the redraw, which reads it to choose between the
 * connected and the offline texts. All output goes through one stored window link; without it the
 * state still changes but nothing is shown.
 */
#include "pelmora/phone/mobile_status.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/phone_window.h"

namespace Mobile {

namespace {
PhoneWindowLink* g_link = nullptr;
}

void setPhoneWindowLink(PhoneWindowLink* link)
{
    // Being static, it is made on the first call only, so the clearing is registered once however
    // often the link is set.
    static const ClearOnReset clear([] { g_link = nullptr; });
    g_link = link;
}

PhoneWindowLink* phoneWindowLink()
{
    return g_link;
}

void SetStatusBarMobile(int16_t view)
{
    trappedVoid("Mobile", "SetStatusBarMobile", [view] {
        const ProgramState& p = prog();
        if (p.GlobalCommandSilent)
            return;
        const auto& t = p.LanguageTexts;
        const QString blank = QStringLiteral(" ");
        QString mobile, picture, status, counter;
        if (p.MobileInfoRead) {
            picture = QStringLiteral("ImageKV62");
            mobile = p.MobileManufacturer + blank + p.MobileModel;
            status = t[890];
            const bool calendar = view == 0;
            // A list not read yet shows "?" for its count but still its places: 12 entries of 100
            // give "12/100", an unread list "?/100".
            const bool read = calendar ? p.MobileCalendarRead : p.MobileContactsRead;
            const int16_t count = calendar ? p.MobileEntryCount : p.MobileContactCount;
            const int16_t places = calendar ? p.GlobalMaxMobileEntries : p.MobileContactCapacity;
            counter = t[470] + QStringLiteral(": ") + (read ? QString::number(count) : QStringLiteral("?")) +
                      QStringLiteral("/") + QString::number(places);
        } else {
            picture = QStringLiteral("ImageKV62grau");
            mobile = t[891];
            status = t[892];
            counter = t[470] + QStringLiteral(": ?");
        }
        if (!g_link)
            return;
        g_link->setStatusPanel(QStringLiteral("Mobile"), mobile + blank, picture);
        g_link->setStatusPanel(QStringLiteral("MobileStatus"), status + blank, {});
        g_link->setStatusPanel(QStringLiteral("EntryCounter"), counter + blank, {});
        g_link->SetMenus_Click();
    });
}

void SetPhoneConnected(bool connected)
{
    ProgramState& p = prog();
    // The flag holds -1 for True, so it is turned into a bool first; comparing -1 with true
    // directly would find them unequal.
    if ((p.MobileInfoRead != 0) == connected)
        return;
    p.MobileInfoRead = connected ? -1 : 0;
    // SaveTyp 2 keeps auto-sync off even with the phone connected, and the clearing tool also
    // needs at least one calendar entry.
    SetAutoSyncTools(connected && p.SaveTyp != 2);
    SetClearMobileCalTool(connected && p.MobileEntryCount > 0);
    SetStatusBarMobile(p.ContactsViewFlag);
}

void SetAutoSyncTools(bool enabled)
{
    if (!g_link)
        return;
    g_link->setToolEnabled(QStringLiteral("PLMOrganizerMenu"), QStringLiteral("PLMAutoSync"), enabled);
    g_link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMAutoSync"), enabled);
}

void SetClearMobileCalTool(bool enabled)
{
    if (g_link)
        g_link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMClearMobileCal"), enabled);
}

} // namespace Mobile
