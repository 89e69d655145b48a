#pragma once
// Program-wide state of the entry editors (MobileEntry, shared flags with
// the contact editor). ProgramState inherits it; prog().reset() clears it.

#include "platform/oledate/oledate.h"

#include <QString>

#include <array>
#include <cstdint>

struct EntryEditorState {
    // Element 0 calendar, 1 contacts: -1 a new entry is edited, 0 an existing one.
    std::array<int16_t, 2> NewEntryFlags{0, 0};
    // A failed editor load (the delete confirmation's answer is DeleteCancelFlag).
    int16_t EditorLoadFailed = 0;
    // The calendar editor: load running, grid row position at load, start
    // date text the weekday boxes measure from, the mouse-pick and
    // mask-rewrite guards of the date events.
    int16_t EntryEditorLoading = 0;
    int16_t EntryGridPosition = 0;
    QString EntryStartDateText;
    int16_t DatePickedByMouse = 0;
    int16_t WeekdayMaskUpdating = 0;
    // Typ codes of the kinds (0..5) and period codes of the list (0..3).
    std::array<QString, 6> EntryKindCodes;
    std::array<QString, 4> RecurrenceCodes;
    // The saved calendar row is to leave the grid table (outside the sync window).
    int16_t OutsideSyncWindowFlag = 0;
    // Outlook entries in the calendar grid table and occupied phone places,
    // each with its validity mark.
    int32_t OutlookEntryCount = 0;
    int16_t OutlookEntryCountValid = 0;
    int16_t MobileEntryCountValid = 0;
};
