// Any text as a phone vCard: read into a contact row, then written back.

#include "fuzz/fuzz_input.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcard_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh table per input: the runs leave nothing behind.
    adodb::Recordset rows;
    adodb::Recordset* table = &rows;
    PLMADODB::vCardInitRS(rows);
    prog().CurrentVCardVersion = QStringLiteral("1.0");
    const QString text = fuzzInputText(data, size);
    PLMADODB::vCardCreateNewRecord(*table);
    vCard::vCardParsEntryFromMobile(*table, text);
    const QString written = Mobile::vCardText(*table);
    table->CancelUpdate();
    // What the writer made must read again without an error.
    PLMADODB::vCardCreateNewRecord(*table);
    ErrorsCode::clearReports();
    if (!vCard::vCardParsEntryFromMobile(*table, written))
        __builtin_trap();
    table->CancelUpdate();
    ErrorsCode::clearReports();
    return 0;
}
