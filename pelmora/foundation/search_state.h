#pragma once
// The grid search dialog's program-wide search histories: one list per view
// (index 0 calendar, 1 contacts, as ContactsViewFlag), newest first, at most
// ten texts each. They live for the run and are stored nowhere.

#include <QStringList>

#include <array>

struct SearchState {
    std::array<QStringList, 2> SearchHistory;
};
