#pragma once
// The series tools of the calendar entry editor (module Allgemein): the
// weekday boxes as a mask and back, the start date moved onto a ticked
// weekday, and the check that a series entry fits into its period. They act
// on the editor window (MobileEntry).

#include <QString>

#include <cstdint>

namespace adodb {
class Recordset;
}

namespace Allgemein {

// The mask of the ticked weekday boxes (Sunday 1 ... Saturday 64).
int16_t CheckBoxToBinär();
// Ticks the seven boxes from the mask, keeping the end date as it was.
void BinärtoCheckbox(int16_t mask);
// Moves the start date onto the next ticked weekday (weekly period only).
// An empty reference becomes today's date text.
void startDate_act(QString& reference);
// Whether the entry's duration fits into the period of its series.
bool SerieControl(adodb::Recordset& table, const QString& startDate, const QString& endDate,
                  const QString& startTime, const QString& endTime, bool check);

} // namespace Allgemein
