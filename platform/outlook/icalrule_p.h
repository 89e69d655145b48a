#pragma once
// RRULE values and the store's recurrence patterns.
//
// A rule is read part by part; the store takes it when its pattern means the
// same series, and refuses it with the part and the reason otherwise: a
// count or interval beyond what the store holds, a fifth weekday of a month
// (the store's fifth is the month's last), a position other than the 1st to
// 4th or the last, a month or month day that doesn't exist, rules more often
// than daily or by hours, year days or week numbers, and weekly rules whose
// weeks would begin on another day than the store's Sunday. Where the store
// knowingly differs (a monthly day 31 in a shorter month, see recurrence.h)
// the store's rule holds.

#include "platform/outlook/icaltime_p.h"
#include "platform/outlook/outlook.h"

#include <optional>

namespace outlook::detail {

// The pattern of the rule for a series starting at `start` and lasting
// `minutes`; none with the reason.
std::optional<PatternData> patternOfRule(const QString& rule, Date start, int32_t minutes, const Zones& zones,
                                         QString* why);
// The rule of a pattern; an end date is written as the day's last start
// (a date for an all-day series).
QString ruleText(const PatternData& p, bool allDay);

} // namespace outlook::detail
