#pragma once
// The demo phone and PIM store a first run starts on.

#include <QDate>
#include <QString>

namespace Main_Modul {

// Creates `home`/phone and `home`/pim.sqlite, each only when missing, with
// calendar entries (some of them series, some with alarms) and contacts
// around `today`: about fifteen entries and twenty contacts on the phone,
// about thirty appointments and fifty contacts in the store.
// Raises vb::Error when one cannot be made.
void ensureDemoData(const QString& home, const QDate& today);

} // namespace Main_Modul
