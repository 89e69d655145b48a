#pragma once
// Allgemein: discarding a pending list after one side was read, and reading
// the other side again when the list held a change bound for it.

#include "platform/adodb/recordset.h"

namespace Allgemein {

// After Outlook was read: empties the pending list of the table's kind and
// reads the phone again when the list held a change bound for the phone.
void reReadMobile(adodb::Recordset& pending);
// After the phone was read: the same with Outlook.
void reReadPIM(adodb::Recordset& pending);

} // namespace Allgemein
