// Verwaltung: a view's grid table replaced by a new empty one.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

namespace Verwaltung {

namespace {

void resetView(std::shared_ptr<adodb::Recordset>& table, int16_t view)
{
    ProgramState& p = prog();
    const int16_t infoRead = p.MobileInfoRead;
    SyncViewLink* views = p.SyncViews;
    if (views)
        views->detachGrid(view);
    if (table && table->State() == adodb::adStateOpen)
        table->Close();
    table = std::make_shared<adodb::Recordset>();
    if (view == 0)
        PLMADODB::InitCalendarRS(*table);
    else
        PLMADODB::vCardInitRS(*table);
    if (views)
        views->bindGrid(view, *table);
    if (view == 0) {
        vCalClearMobileStatusArray();
        vCalClearPIMStatusArray();
    } else {
        vCardClearMobileStatusArray();
        vCardClearPIMStatusArray();
    }
    // A reset forgets the entries, not the phone connection.
    p.MobileInfoRead = infoRead;
    Mobile::PhoneWindowLink* link = Mobile::phoneWindowLink();
    if (!link)
        return;
    // The automatic sync writes at once; it is offered only in that mode.
    const bool autoSync = p.SaveTyp == 1 && p.MobileInfoRead != 0;
    link->setToolEnabled(QStringLiteral("PLMOrganizerMenu"), QStringLiteral("PLMAutoSync"), autoSync);
    link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMAutoSync"), autoSync);
}

} // namespace

void vCalReset(std::shared_ptr<adodb::Recordset>& table)
{
    trappedVoid("Verwaltung", "vCalReset", [&] { resetView(table, 0); });
}

void vCardReset(std::shared_ptr<adodb::Recordset>& table)
{
    trappedVoid("Verwaltung", "vCardReset", [&] { resetView(table, 1); });
}

} // namespace Verwaltung
