#pragma once
// The kinds of a calendar entry as the phone's CATEGORIES line names them,
// shared by the calendar reader and writer.

#include <cstddef>

namespace vCal {

struct Category {
    const char* word; // the CATEGORIES value
    const char* typ;  // the row's Typ
    const char* flag; // the row's flag field of the kind
};

// The first is the kind of an entry that is marked as no other.
inline constexpr Category kCategories[] = {
    {"MISCELLANEOUS", "", "MemoStatus"},       {"MEETING", "1", "MeetingStatus"},
    {"ANNIVERSARY", "2", "AnniversaryStatus"}, {"PHONE CALL", "3", "PhoneCallStatus"},
    {"TCELEBRATE", "4", "CelebrateStatus"},    {"VALENTINE", "5", "ValentineStatus"},
};
inline constexpr std::size_t kCategoryCount = sizeof(kCategories) / sizeof(kCategories[0]);

} // namespace vCal
