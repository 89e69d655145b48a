#pragma once
// Test helper: a series saved in a calendar folder of the PIM store.

#include "platform/oledate/oledate.h"
#include "platform/outlook/outlook.h"

namespace outlooktesting {

// A series of `items` from `start` (its first occurrence, `minutes` long) of
// `type` every `interval`, on the mask's weekdays or the day of the month
// when given; saved, with its end left open.
inline com::ComPtr<outlook::AppointmentItem> addSeries(outlook::ItemList& items, const QString& subject,
                                                       double start, int32_t type, int32_t interval,
                                                       int32_t mask = 0, int32_t day = 0, int minutes = 60)
{
    auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(items.Add());
    item->setSubject(subject);
    item->setStart(start);
    item->setEnd(start + minutes / 1440.0);
    auto pattern = item->GetRecurrencePattern();
    pattern->setRecurrenceType(type);
    pattern->setInterval(interval);
    if (mask)
        pattern->setDayOfWeekMask(mask);
    if (day)
        pattern->setDayOfMonth(day);
    pattern->setPatternStartDate(oledate::DatePart(start));
    pattern->setStartTime(oledate::TimePart(start));
    pattern->setDuration(minutes);
    item->Save();
    return item;
}

} // namespace outlooktesting
