/*
 * Forwards the calls of the pending-list transfers to the phone deletion and the sync functions of
 * the same names, keeping no state of its own.
 */
#include "pelmora/links/phone_services.h"

#include "pelmora/phoneread/mobile_remove.h"
#include "pelmora/sync/verwaltung.h"

namespace Links {

bool MobileRemover::RemoveEntryFromMobile(int16_t /*flag*/, adodb::Recordset& table)
{
    return Mobile::RemoveEntryFromMobile(table);
}

bool VerwaltungEngine::GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>& alsoUsed)
{
    return Verwaltung::GetFreeMobileEntryID(table, index, &alsoUsed);
}

void VerwaltungEngine::vCalClearAfterMobileError()
{
    Verwaltung::vCalClearAfterMobileError();
}

void VerwaltungEngine::vCardClearAfterMobileError(int16_t& noGridRefresh, int16_t& dropAll)
{
    // Any nonzero number counts as set, -1 included. The functions get plain truth values, so the
    // caller's two variables keep what they held.
    Verwaltung::vCardClearAfterMobileError(noGridRefresh != 0, dropAll != 0);
}

bool VerwaltungEngine::vCardFindCompare(adodb::Recordset& search, adodb::Recordset& row)
{
    return Verwaltung::vCardFindCompare(search, row);
}

} // namespace Links
