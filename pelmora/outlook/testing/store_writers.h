#pragma once
// The Outlook writers the pending lists carry queued Outlook changes out
// through, over the store in use.

#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/transfer_links.h"

struct StoreWriters : Mobile::OutlookWriters {
    bool WriteOutlookEntry(adodb::Recordset& table, bool& PIMNew) override
    {
        int16_t n = PIMNew ? -1 : 0;
        return MOSOutlook::WriteOutlookEntry(table, n);
    }
    bool vCardWriteOutookEntry(adodb::Recordset& table, bool& PIMNew) override
    {
        int16_t n = PIMNew ? -1 : 0;
        return MOSOutlook::vCardWriteOutookEntry(table, n, prog().OLContactFolder);
    }
    bool RemoveEntryFromOutlook(adodb::Recordset& table) override
    {
        return MOSOutlook::RemoveEntryFromOutlook(table, prog().OLContactFolder);
    }
};
