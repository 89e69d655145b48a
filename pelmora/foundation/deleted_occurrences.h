#pragma once
// The row field DeletedOccurrences of a series: the starts of the
// occurrences taken out of it, as the phone's date-times ("20260305T100000",
// local time), separated by ";".

#include "platform/oledate/oledate.h"

#include <QString>

#include <vector>

namespace Allgemein {

QString deletedOccurrencesText(const std::vector<oledate::Date>& starts);
// The starts a text of that form names; a part of another form is passed over.
std::vector<oledate::Date> deletedOccurrences(const QString& text);

} // namespace Allgemein
