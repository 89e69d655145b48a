// Any text as a phone vCalendar: read into a calendar row, then written back.

#include "fuzz/fuzz_input.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh table per input: the runs leave nothing behind.
    adodb::Recordset rows;
    adodb::Recordset* table = &rows;
    PLMADODB::InitCalendarRS(rows);
    static int formatErrors = 0;
    vCal::setFormatErrorLog([](adodb::Recordset&, const vb::Error&) { ++formatErrors; });
    const QString text = fuzzInputText(data, size);
    PLMADODB::vCalCreateNewRecord(*table);
    vCal::ParsEntryFromMobile(*table, text);
    vCal::vCalSetSerieFields(*table);
    const QString written = Mobile::vCalendarText(*table);
    table->CancelUpdate();
    // What the writer made must read again without a format error.
    formatErrors = 0;
    PLMADODB::vCalCreateNewRecord(*table);
    if (!vCal::ParsEntryFromMobile(*table, written) || formatErrors != 0)
        __builtin_trap();
    table->CancelUpdate();
    ErrorsCode::clearReports();
    return 0;
}
