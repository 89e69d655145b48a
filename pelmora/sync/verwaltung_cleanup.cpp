// Verwaltung: the phone's side withdrawn from a grid after a failed phone
// access, and the clears of a view's load state.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

namespace Verwaltung {

namespace {

enum CleanField { Mobile, PIM, EntryType, kCleanFields };
using CleanFields = rowaccess::FieldList<kCleanFields>;
const std::array<const char*, kCleanFields> kCleanNames{"Mobile", "PIM", "EntryType"};

// Visits every row once: a row that is Outlook-only stays, a row `drop`
// chooses leaves the table, any other becomes Outlook-only.
template <class Drop> void withdrawPhoneSide(adodb::Recordset& table, const CleanFields& fields, Drop&& drop)
{
    if (table.RecordCount() == 0)
        return;
    const auto f = fields.in(table);
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        const bool mobile = rowaccess::flag(table, f[Mobile]);
        if (rowaccess::number(table, f[EntryType]) == 1 && !mobile)
            continue;
        if (drop(f)) {
            table.Delete();
            continue;
        }
        rowaccess::set(table, f[Mobile], vb::Variant(false));
        rowaccess::set(table, f[EntryType], vb::Variant(int32_t(1)));
        table.Update();
    }
    if (table.RecordCount() > 0)
        table.MoveFirst();
}

// A grid table that was never made raises the runtime's "object not set".
adodb::Recordset& gridTable(const std::shared_ptr<adodb::Recordset>& table)
{
    return PLMADODB::existing(table, QStringLiteral("Verwaltung"));
}

void rebind(int16_t view)
{
    if (SyncViewLink* views = prog().SyncViews)
        views->rebindGrid(view);
}

void showProgressStatus()
{
    if (SyncViewLink* views = prog().SyncViews)
        views->SetProgressStatus();
}

// The phone tools need the phone's state; they go off with it.
void disablePhoneTools()
{
    Mobile::PhoneWindowLink* link = Mobile::phoneWindowLink();
    if (!link)
        return;
    link->setToolEnabled(QStringLiteral("PLMOrganizerMenu"), QStringLiteral("PLMAutoSync"), false);
    link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMAutoSync"), false);
    link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMClearMobileCal"), false);
}

// The variables go first: they stay cleared when the tools cannot be reached.
void clearMobileStatus(int16_t& read, int16_t& count)
{
    read = 0;
    count = 0;
    prog().MobileInfoRead = 0;
    disablePhoneTools();
}

} // namespace

void vCalClearAfterMobileError()
{
    static const CleanFields fields{kCleanNames};
    static const rowaccess::FieldList<1> createdFromMobile{{"creafromMob"}};
    trappedVoid("Verwaltung", "vCalClearAfterMobileError", [&] {
        ProgramState& p = prog();
        adodb::Recordset& table = gridTable(p.CalendarGridRecordset);
        // A row whose Outlook twin was found for a phone entry goes with it.
        const int created = createdFromMobile.in(table)[0];
        withdrawPhoneSide(table, fields, [&](const CleanFields::Ordinals& f) {
            return rowaccess::flag(table, created) || !rowaccess::flag(table, f[PIM]);
        });
        table.UpdateBatch();
        vCalClearMobileStatusArray();
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
        p.PIMCalendarCount = Allgemein::CountPIMEntries(table);
        p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
        showProgressStatus();
        rebind(0);
    });
}

void vCardClearAfterMobileError(bool keepGrid, bool dropLinked)
{
    static const CleanFields fields{kCleanNames};
    trappedVoid("Verwaltung", "vCardClearAfterMobileError", [&] {
        ProgramState& p = prog();
        adodb::Recordset& table = gridTable(p.ContactGridRecordset);
        withdrawPhoneSide(table, fields, [&](const CleanFields::Ordinals& f) {
            return dropLinked || !rowaccess::flag(table, f[PIM]);
        });
        vCardClearMobileStatusArray();
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
        if (dropLinked) {
            p.PIMContactCount = Allgemein::CountPIMEntries(table);
            p.PIMContactsRead = p.PIMContactCount > 0 ? -1 : 0;
            showProgressStatus();
        }
        if (!keepGrid)
            rebind(1);
    });
}

void vCalClearMobileStatusArray()
{
    trappedVoid("Verwaltung", "vCalClearMobileStatusArray",
                [] { clearMobileStatus(prog().MobileCalendarRead, prog().MobileEntryCount); });
}

void vCardClearMobileStatusArray()
{
    trappedVoid("Verwaltung", "vCardClearMobileStatusArray",
                [] { clearMobileStatus(prog().MobileContactsRead, prog().MobileContactCount); });
}

void vCalClearPIMStatusArray()
{
    trappedVoid("Verwaltung", "vCalClearPIMStatusArray", [] {
        prog().PIMCalendarRead = 0;
        prog().PIMCalendarCount = 0;
    });
}

void vCardClearPIMStatusArray()
{
    trappedVoid("Verwaltung", "vCardClearPIMStatusArray", [] {
        prog().PIMContactsRead = 0;
        prog().PIMContactCount = 0;
    });
}

} // namespace Verwaltung
