#pragma once
// Mobile: what the pending-list transfers share: the action a queued row
// asks for, and the walk over a list with its progress window and exits.

#include "platform/adodb/recordset.h"

#include <cstdint>
#include <functional>

namespace Mobile {

enum class TransferAction { Nothing, PhoneWrite, PhoneDelete, OutlookWrite, OutlookDelete };

// The action of a queued row from its side flags (Null: no action), its
// EntryType (where both flags are equal), TransferMode and, for an entry on
// both sides or on none, TransferNew.
TransferAction DispatchTransfer(const vb::Variant& mobile, const vb::Variant& pim, int64_t entryType,
                                int64_t transferMode, int64_t transferNew);
// The same for the current row of a list.
TransferAction DispatchTransfer(const adodb::Recordset& pending);

// What became of one row.
enum class RowOutcome {
    Done,       // carried out: the row leaves the list
    Kept,       // not carried out (no one to do it): the row stays, the walk goes on
    Failed,     // a failed phone write: the row stays, the walk ends
    DoneFailed, // carried out, but the walk ends as after a failed phone write
    Stopped,    // not carried out, the walk ends without the phone clean-up
};

enum class ListExit { Normal, Empty, Failed, Stopped, Cancelled, Error };

// Walks `pending` from its first row with TransferRunning -1: progress text
// language text `heading`, CR LF, "Transfer change:" n " / " total; `row`
// for each row; the progress window asked after each. At the normal end the
// Save tool follows the rows left. An error is reported ("Mobile", `proc`)
// and keeps the list. TransferRunning is 0 afterwards; the cursor is reset
// after the normal and the empty end only.
// A phone marked offline by an earlier failure is asked for its state first
// when the list holds a phone action.
ListExit RunPendingList(adodb::Recordset& pending, int heading, const char* proc,
                        const std::function<RowOutcome(adodb::Recordset&)>& row);

// After a failed phone write of a list: the grids keep their rows, the phone
// side they know of included, and the counts that make a later phone read
// withdraw that side first; the failed change and the rest stay queued for
// the next Save. The phone is shown offline until a phone call answers.
void KeepGridsAfterFailedWrite();

} // namespace Mobile
