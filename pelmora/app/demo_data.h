#pragma once
// The demo phone and PIM store a first run starts on.

#include <QDate>
#include <QString>

namespace Main_Modul {

// Creates `home`/phone and `home`/pim.sqlite, each only when missing, with
// a few calendar entries (one a weekly series) and contacts around `today`.
// Raises vb::Error when one cannot be made.
void ensureDemoData(const QString& home, const QDate& today);

} // namespace Main_Modul
