#pragma once
// The entry editors' program-wide values: whether the editor holds a new
// entry (element 0 calendar, 1 contacts; -1 new, 0 existing), a failed load,
// and the answer and marks of the contact comparison dialog.

#include <QStringList>

#include <array>
#include <cstdint>

struct EditorState {
    std::array<int16_t, 2> NewEntryFlags{0, 0};
    int16_t EditorLoadFailed = 0;
    // 0 while the comparison is open; 1 phone over Outlook, 2 Outlook over
    // phone, 3 both unchanged.
    int16_t EntryShowChoice = 0;
    int16_t EntryShowFilled = 0;
    // Row positions (1-based) of the differing rows of the comparison.
    QStringList FoundRowPositions;
};
