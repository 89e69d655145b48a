#pragma once
// Verwaltung: the rules that decide whether two entry rows are counterparts,
// the free phone index, the withdrawal of the phone's side from a grid after
// a failed phone access, and the resets of a view's load state and table.

#include "platform/adodb/recordset.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Verwaltung {

// --- Counterpart rules (EntryMatchRules) --------------------------------------
// Both look in `table` for the counterpart of the current row of `row`, first
// match in table order among the rows with the same key (calendar: the start,
// or a series' pattern start; contacts: the last name). True: `table` stands
// on it. False: `table` is back where it was; after a reported error it stays
// where the error left it.
//
// A series row without a pattern start gets the date of its StartDate there.
//
// Among many rows with one key the search goes only to those that may hold
// the counterpart (the same text, the same names and numbers). With
// `watches`, it adds watches on those rows: while none sees a change (and
// the row sought is the same), the same search finds the same. It adds none
// when the search had no such rows to name (a small group), nor (calendar)
// when it found a row without PIM: its caller links that row, and the
// watches would go unused.
//
// `keyRows` (may be null): the rows of the key as vCalMayFindUnlinked counted
// them; their count stands for the search's own while the table is as it
// was then.
struct CalendarKeyRows;
bool vCalFindCompare(adodb::Recordset& table, adodb::Recordset& row);
bool vCalFindCompare(adodb::Recordset& table, adodb::Recordset& row, std::vector<adodb::KeyWatch>* watches,
                     const CalendarKeyRows* keyRows = nullptr);
// What the calendar search draws on of a row before the row is filled: its
// key (StartAsText, or PimRecPattString for a series), its Typ and its Text.
struct CalendarSought {
    bool series = false;
    QString key, typ, text;
};
// What the calendar search reads of a row that InsertEntry filled from an
// appointment that is no series: its start's text (the key), its Typ, its
// Text, its StartTime and its entry id (the row's UID and EntryID alike).
// Such a row holds no phone side, no series fields and EntryType 1.
struct CalendarSingle {
    QString startText, typ, text, startTime, id;
};
// vCalFindCompare for such a row, without the row: the same search, the same
// result, the same position of `table` after it and the same error report.
// `keyRows` (may be null) carries the count of a start's rows from one call to
// the next: a walk of many entries of one start counts them once while the
// table stays as it was.
bool vCalFindCompare(adodb::Recordset& table, const CalendarSingle& entry, CalendarKeyRows* keyRows = nullptr);
// How many rows hold one key and, when they are few, the kind and text of
// those without PIM, as vCalMayFindUnlinked counted and read them at a change
// count of the table: the tests of one look-up's candidates count and read
// them once while the table stays as it was. Filled and read by
// vCalMayFindUnlinked, and the count alone by vCalFindCompare for a
// CalendarSingle.
struct CalendarKeyRows {
    bool counted = false;
    bool read = false;
    uint64_t changes = 0;
    int field = -1;
    QString key;
    int count = 0;
    std::vector<std::pair<QString, QString>> unlinked;
};
// A cheap first test for a row that holds these values: False when
// vCalFindCompare would surely find no counterpart for it, or one whose PIM
// is set (already linked): no row of its key with PIM unset holds a text it
// accepts; `watches` then gets what that search would add. True when it may
// find one without PIM, and the full search decides. `table` keeps its
// position. `keyRows` (may be null) carries what was read of a key's rows
// from one call to the next.
bool vCalMayFindUnlinked(adodb::Recordset& table, const CalendarSought& sought,
                         std::vector<adodb::KeyWatch>* watches, CalendarKeyRows* keyRows = nullptr);
// While an automatic sync runs, a contact row that is empty where the other
// is filled is compared as if it held the other's value, and an accepted
// pair is merged and written out (Allgemein::vCardMergePair).
bool vCardFindCompare(adodb::Recordset& table, adodb::Recordset& row);
bool vCardFindCompare(adodb::Recordset& table, adodb::Recordset& row, std::vector<adodb::KeyWatch>* watches);
// For tests: a group of rows of one key of at least `rows` rows is searched
// by the keys that tell its rows apart, a smaller one row by row (1: every
// group, a number beyond any table: none); prog().reset() sets the program's
// choice again. Both find the same.
void setKeyedSearchFrom(int rows);
// Moves `table` forward from its current row, that row included, to the first
// row whose LastName is `name` letter for letter and case for case (a Null
// never is); past the last row when none is. Traps nothing.
void FindLastNameScan(adodb::Recordset& table, const QString& name);

// --- Free phone index ----------------------------------------------------------
// The lowest index of MobileIndexRange that no row of `table` uses as EntryID
// (compared as numbers; an EntryID that is no number uses none), True; -1 and
// False when the range has none left. The table keeps its position. The
// indexes in `alsoUsed` are in use too: a pending list's run knows of
// entries whose grid rows may have gone.
bool GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>* alsoUsed = nullptr);
// For a caller about to write a new phone entry: the free index, or the
// phone's "memory full" error raised into the caller's own error handling
// when there is none (or when the search failed), so that nothing is written
// at index -1.
int16_t TakeFreeMobileEntryID(adodb::Recordset& table);

// --- Clean-up after a phone error ------------------------------------------------
// Rows that exist only because of the phone leave CalendarGridRecordset, the
// others become Outlook-only rows; the phone-side state is cleared, the
// Outlook rows are counted again and the grid rebinds.
void vCalClearAfterMobileError();
// The same for ContactGridRecordset. `dropLinked` also removes the rows held
// on both sides and counts the Outlook contacts again; `keepGrid` leaves the
// grid without a rebind.
void vCardClearAfterMobileError(bool keepGrid, bool dropLinked);

// --- Load state and resets -------------------------------------------------------
void vCalClearMobileStatusArray();
void vCardClearMobileStatusArray();
void vCalClearPIMStatusArray();
void vCardClearPIMStatusArray();
// Replace the view's grid table (the variable passed) by a new empty one
// bound to the same grid; the phone connection is kept.
void vCalReset(std::shared_ptr<adodb::Recordset>& table);
void vCardReset(std::shared_ptr<adodb::Recordset>& table);

} // namespace Verwaltung
