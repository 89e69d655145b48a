// Any text as a phone vCard: read into a contact row, then written back.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/msgbox/msgbox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silent = [] {
        msgbox::setSilent(true, [](const msgbox::Request&) {});
        return true;
    }();
    (void)silent;
    // A fresh table per input: the runs leave nothing behind.
    adodb::Recordset rows;
    adodb::Recordset* table = &rows;
    PLMADODB::vCardInitRS(rows);
    prog().CurrentVCardVersion = QStringLiteral("1.0");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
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
