#pragma once
// The contact comparison dialog's program-wide values: its answer, whether
// its grid is filled, and the rows it marks.

#include <QStringList>

#include <cstdint>

struct ContactCompareState {
    // 0 while the comparison is open; 1 phone over Outlook, 2 Outlook over
    // phone, 3 both unchanged.
    int16_t EntryShowChoice = 0;
    int16_t EntryShowFilled = 0;
    // Row positions (1-based) of the differing rows of the comparison.
    QStringList FoundRowPositions;
};
