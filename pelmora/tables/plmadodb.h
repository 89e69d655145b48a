#pragma once
// PLMADODB: the entry tables of Pelmora. Two schemas (RSCalendar, RSContacts),
// the nine tables made at start-up (held in ProgramState), new rows with their
// defaults, copying a row by field position, and the operations that act on
// every row of a series (the rows that share one EntryID).

#include "platform/adodb/recordset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace PLMADODB {

// --- Schemas -----------------------------------------------------------------
void InitCalendarRS(adodb::Recordset& table);
void vCardInitRS(adodb::Recordset& table);

// --- Set-up and lifetime -------------------------------------------------------
bool Test4ADO();
bool CreateInitAndSetAllRS();
void ClearRecordSet(adodb::Recordset& table);
// A table of the program; a table never made raises error 91 (object not
// set) with `source` as the error's source.
adodb::Recordset& existing(const std::shared_ptr<adodb::Recordset>& table, const QString& source = {});
bool CopyFromRecordset(adodb::Recordset& target, adodb::Recordset& source);
// CopyFromRecordset, and where the copy is made the source's current row is
// then deleted (its values move rather than being copied); where the tables'
// fields differ in number, only the copy.
bool MoveFromRecordset(adodb::Recordset& target, adodb::Recordset& source);

// What the set-up asks of the windows that show the tables. The main window
// and the log window provide it at start-up; without it (tests, runs without
// windows) those steps are left out.
class TableViews {
public:
    virtual ~TableViews() = default;
    // Empties the main window's CellChangeLog.
    virtual void clearCellChangeLog() = 0;
    // Binds the calendar table to GridEXCal and the contact table to
    // GridEXCard, and gives each grid its format style "Found".
    virtual void bindEntryGrids(adodb::Recordset& calendar, adodb::Recordset& contacts) = 0;
    // Binds the log tables to logAuflistung, logContact and GridEXPLMFehler
    // of log_Form (which loads the window hidden).
    virtual void bindLogGrids(adodb::Recordset& calendarLog, adodb::Recordset& contactLog,
                              adodb::Recordset& errorLog) = 0;
};
void setTableViews(TableViews* views);
TableViews* tableViews();

// --- New rows --------------------------------------------------------------------
void vCalCreateNewRecord(adodb::Recordset& table);
// The same row left uncommitted, for a caller that fills and commits it;
// false when its defaults were not written (the error is reported).
bool vCalAddNewRecord(adodb::Recordset& table);
// A new calendar row that receives a copy of `source`'s current row next
// (PLMADODB::CopyFromRecordset): the defaults are left out where the copy
// covers every field of `table`.
void vCalCreateNewRecord(adodb::Recordset& table, adodb::Recordset& source);
void vCalClearRecurrance(adodb::Recordset& table);
void vCardCreateNewRecord(adodb::Recordset& table);
// A new contact row that receives a copy of `source`'s current row next: the
// defaults are left out where the copy covers every field of `table`.
void vCardCreateNewRecord(adodb::Recordset& table, adodb::Recordset& source);

// --- Series rows -------------------------------------------------------------------
// The members pass their errors to the caller; see each for its guard.
void SetSerieMobileFalse(adodb::Recordset& table, const QString& key);
void SetSeriePIMFalse(adodb::Recordset& table, const QString& key);
void SetSerieMobilePIMFalse(adodb::Recordset& table, const QString& key);
void SetSeriePIMTrue(adodb::Recordset& table, const QString& key);
void SetSerieTyp(adodb::Recordset& table, const QString& key, QString& kind);
void SetSerieEntryID(adodb::Recordset& table, const QString& key, const QString& newId);
void SetSerieSubType(adodb::Recordset& table, const QString& key, const QString& index);
// These four do nothing while the table stands past its last row.
void SetSerieUID(adodb::Recordset& table, const QString& key, const QString& uid);
void SetSerieMobileID(adodb::Recordset& table, const QString& key, const QString& mobileId);
void SetSerieEntryType(adodb::Recordset& table, const QString& key, int16_t entryType);
void SetSerieUIDAndEntryID(adodb::Recordset& table, const QString& key, const QString& value,
                           int16_t& byUID);
void SetSerieWeekdaymask(adodb::Recordset& table, const vb::Variant& key, int16_t& mask);
// Also guarded.
void SetSerieAlarm(adodb::Recordset& table, const vb::Variant& key, bool alarm);

void FindSerieRecord(adodb::Recordset& table, const vb::Variant& key);
void vCalPrepareSerieRecords(adodb::Recordset& table, const QString& key);
bool vCalClearSerieRecords(adodb::Recordset& table, const QString& key);
void vCalCreateMobileSerieRecords(adodb::Recordset& table);
void vCalCreatePIMSerieRecords(adodb::Recordset& table);

// The step that moves the current series row to its first occurrence in the
// sync window: Allgemein::calcNextOccurrence, unless a test puts another in
// its place (an empty step restores it).
using NextOccurrenceStep = std::function<void(adodb::Recordset&)>;
void setNextOccurrenceStep(NextOccurrenceStep step);

} // namespace PLMADODB
