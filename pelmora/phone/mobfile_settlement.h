#pragma once
// Allgemein: settling a phone contact and a same-name Outlook contact that
// are no longer counterparts, by the contact snapshot read at the start of
// the automatic sync: when the snapshot shows the two linked last time, the
// sync type decides which side is written over the other; the complete sync
// takes the snapshot as the common ancestor.

#include "platform/adodb/recordset.h"

#include <QString>

namespace Allgemein {

// `outlook` holds the Outlook contact as its current row, `phone` stands on
// the phone row (and returns to it). Nothing happens while the snapshot is
// not usable. Errors are reported ("Allgemein", "MobFileAuswertung").
void MobFileAuswertung(adodb::Recordset& outlook, adodb::Recordset& phone);

// The phone row over the Outlook contact `uid`.
void MobFileWriteOutlook(adodb::Recordset& phone, const QString& uid);
// The Outlook contact over the phone row, which keeps its phone file name.
void MobFileSendMobile(adodb::Recordset& phone, adodb::Recordset& outlook, const QString& mobileID,
                       const QString& entryFile);

} // namespace Allgemein
