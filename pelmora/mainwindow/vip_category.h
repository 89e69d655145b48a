#pragma once
// The VIP mark of a contact in its Outlook category list ("Friends; VIP").

#include <QString>

namespace VipCategory {

// The list with "VIP" added as a category of its own (unchanged when it
// already holds one).
QString add(const QString& categories);
// The list without its "VIP" category and the separator behind it.
QString remove(const QString& categories);

} // namespace VipCategory
