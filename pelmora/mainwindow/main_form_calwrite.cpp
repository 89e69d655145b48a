// Main_Form: the calendar grid's row write-back. After the grid committed an
// edited row, the change log tells which cells really changed; the fields
// that depend on them are brought up to date, the entry is written to
// Outlook and the phone (at once or queued, as the writers decide), the side
// whose flag was cleared is deleted, series rows are rebuilt, and the table
// is committed.

#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/outlook_state.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_cells.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/mainwindow/row_identity.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "platform/oledate/conversions.h"

using rowaccess::date;
using rowaccess::flag;
using rowaccess::number;
using rowaccess::set;
using rowaccess::text;
using vb::Variant;

namespace {

// The values are the grid's column numbers and also index the marks vector. Loops run from cAlarm
// to cSerie to cover the content columns, so the order and the lack of gaps matter.
enum CalColumn { cPIM = 1, cMobile, cAlarm, cStartDate, cStartTime, cTyp, cText, cSerie, kCalColumns = cSerie };

// This has to run after the grid has stored the row, because each old value from the log is
// compared with what the table holds now.
std::vector<ColumnMark> readCalendarLog(adodb::Recordset& t)
{
    return gridEdit().CellChangeLog.evaluate(kCalColumns, [&](int col, const QString& old) {
        switch (col) {
        case cPIM:
        case cMobile:
        case cAlarm: {
            static const char* names[] = {"", "PIM", "Mobile", "Alarm"};
            return flag(t, names[col]) != gridcells::oldFlag(old);
        }
        case cStartDate: {
            oledate::Date d = 0;
            // An old text that is no date cannot be compared and counts as a change; an empty one
            // stands for date 0.
            if (!old.isEmpty() && !oledate::tryCDate(old, d))
                return true;
            return date(t, "StartDate") != d;
        }
        case cStartTime: return QString::compare(text(t, "StartTime"), old, Qt::CaseSensitive) != 0;
        case cTyp: return text(t, "Typ") != old;
        case cText: return text(t, "Text") != old;
        default: return text(t, "Serie") != old;
        }
    });
}

// This mark selects which derived fields are refreshed and which sides are written.
bool edited(const std::vector<ColumnMark>& m, int col)
{
    return m[std::size_t(col)].edited;
}

// This mark tells whether the stored value differs from the logged one. It decides whether
// anything is written at all and whether a ticked side is new there.
bool changed(const std::vector<ColumnMark>& m, int col)
{
    return m[std::size_t(col)].changed;
}

// The derived fields of the edited row.
void deriveCalendarFields(adodb::Recordset& t, const std::vector<ColumnMark>& m)
{
    set(t, "oldStartDate", Variant::fromDate(oledate::DatePart(date(t, "Start"))));
    // The old start date has to be taken from Start before this block overwrites it. An alarm edit
    // belongs here too, since the alarm dates are copies of the start.
    if (edited(m, cAlarm) || edited(m, cStartDate) || edited(m, cStartTime)) {
        QString startTime = text(t, "StartTime");
        oledate::Date time = 0;
        // A time that cannot be read counts as 0:00, so Start falls back to the bare date.
        if (!Allgemein::CreateTimeFromString(startTime, time))
            time = 0;
        const oledate::Date start = date(t, "StartDate") + time;
        set(t, "Start", Variant::fromDate(start));
        set(t, "DTStart", Variant::fromDate(start));
        set(t, "StartasText", Variant::fromDate(start));
        set(t, "PIMRecPatt", rowaccess::value(t, "StartDate"));
        set(t, "PimRecPattString", rowaccess::value(t, "StartDate"));
        // With the alarm off the alarm dates become 0 rather than keeping an earlier start.
        const bool alarm = flag(t, "Alarm");
        set(t, "DAlarm", alarm ? Variant::fromDate(start) : Variant::fromDate(0));
        set(t, "AAlarm", alarm ? Variant::fromDate(start) : Variant::fromDate(0));
        set(t, "DAlarmFlag", Variant(alarm));
        set(t, "AAlarmFlag", Variant(alarm));
    }
    if (edited(m, cText)) {
        set(t, "Description", rowaccess::value(t, "Text"));
        set(t, "PIMText", rowaccess::value(t, "Text"));
    }
    if (edited(m, cTyp)) {
        // All six flags are cleared first so that exactly one is set afterwards. Kinds other than
        // "1" to "5", an empty one included, end up as MemoStatus.
        static const char* kinds[] = {"MeetingStatus", "AnniversaryStatus", "PhoneCallStatus",
                                      "MemoStatus",    "CelebrateStatus",   "ValentineStatus"};
        for (const char* k : kinds)
            set(t, k, Variant(false));
        const QString kind = text(t, "Typ");
        const char* on = kind == u"1"   ? "MeetingStatus"
                         : kind == u"2" ? "AnniversaryStatus"
                         : kind == u"3" ? "PhoneCallStatus"
                         : kind == u"4" ? "CelebrateStatus"
                         : kind == u"5" ? "ValentineStatus"
                                        : "MemoStatus";
        set(t, on, Variant(true));
    }
    if (edited(m, cSerie)) {
        // The key is read before the clearing calls, which need it to find the rows of the series.
        const QString key = text(t, "EntryID");
        // An emptied series cell turns the entry back into a single one: its occurrence rows and
        // recurrence fields go, and the pattern dates return to the start date.
        if (text(t, "Serie").isEmpty()) {
            Allgemein::CopyonFirstRec(t);
            PLMADODB::vCalClearSerieRecords(t, key);
            PLMADODB::vCalClearRecurrance(t);
            set(t, "PIMRecPatt", rowaccess::value(t, "StartDate"));
            set(t, "PimRecPattString", rowaccess::value(t, "StartDate"));
        } else {
            if (flag(t, "ISRecurring")) {
                // The newly chosen rule is held across the clearing of the old series, because
                // RecurrenceType is taken from Serie right afterwards.
                const Variant kept = rowaccess::value(t, "Serie");
                PLMADODB::vCalClearSerieRecords(t, key);
                PLMADODB::vCalClearRecurrance(t);
                set(t, "Serie", kept);
            }
            set(t, "RecurrenceType", rowaccess::value(t, "Serie"));
            set(t, "ISRecurring", Variant(true));
            set(t, "RecurrenceDuration", Variant(int16_t(0)));
            // The recurrence type, flag and duration have to be in the row before the remaining
            // series fields are filled from it.
            vCal::vCalSetSerieFields(t);
            // A weekly rule without a weekday would never occur, so an empty mask is filled from
            // the pattern date, or from StartDate if that is 0.
            if (text(t, "RecurrenceType") == u"W" && number(t, "Weekdaymask") == 0) {
                const oledate::Date d = date(t, "PIMRecPatt") != 0 ? date(t, "PIMRecPatt") : date(t, "StartDate");
                set(t, "Weekdaymask", Variant(Allgemein::MoveWeekdayMask(0, d, d)));
            }
        }
    }
    // This runs for a series row whichever cell was edited, and after the blocks above, so that it
    // works with the new start and rule.
    if (flag(t, "ISRecurring")) {
        Allgemein::CopyonFirstRec(t);
        const oledate::Date end =
            oledate::DateAdd(QStringLiteral("d"), double(number(t, "StartEndDiff")), date(t, "StartDate"));
        set(t, "EndDate", Variant::fromDate(end));
        set(t, "DTEnd", Variant::fromDate(end + oledate::TimePart(date(t, "EndTime"))));
        const oledate::Date before = date(t, "altesStartDate");
        // When the start or the rule of a weekly series was edited, its weekday mask moves from
        // the old start date to the new one and is handed on to the rows with the same EntryID.
        // Without an old date there is nothing to move from.
        if (text(t, "RecurrenceType") == u"W" && (edited(m, cSerie) || edited(m, cStartDate)) && before != 0) {
            const oledate::Date now = date(t, "PIMRecPatt") != 0 ? date(t, "PIMRecPatt") : date(t, "StartDate");
            int16_t mask = Allgemein::MoveWeekdayMask(int16_t(number(t, "Weekdaymask")), before, now);
            set(t, "Weekdaymask", Variant(mask));
            PLMADODB::SetSerieWeekdaymask(t, rowaccess::value(t, "EntryID"), mask);
        }
    }
}

// Both limits belong to the window: a start equal to either of them is inside.
bool outsideWindow(oledate::Date start)
{
    const auto& p = prog();
    return start > p.SyncWindowEnd || start < p.SyncWindowStart;
}

} // namespace

// Whatever fails in the write-back ends here. The log is emptied because its records would
// otherwise be evaluated together with those of the next edited row.
void Main_Form::GridEXCal_AfterUpdate()
{
    auto& g = gridEdit();
    if (!trappedVoid("Main_Form", "GridEXCal_AfterUpdate", [&] { calendarRowWriteBack(); })) {
        // The failed row leaves no records behind; the grid shows the table
        // again. The queued transfers of other rows stay queued.
        g.CellChangeLog.clear();
        GridEXCal.ReBind(true);
        GridEXCal.Refetch();
    }
}

// Reads the calendar from Outlook again after a failed Outlook write.
void Main_Form::rereadOutlookCalendar(adodb::Recordset& t)
{
    auto& p = prog();
    // The Outlook part is cleared before it is read in again. The current row may be gone
    // afterwards, so callers test for the end of the table before they use it.
    MOSOutlook::ClearOutlookFromGrid(t, 0);
    MOSOutlook::vCalReadOutlook(-1, p.OutlookApp, t, 0);
    GridEXCal.ReBind(true);
}

// The steps build on each other: the log is evaluated, derived fields are set, both sides are
// written, and then the table is committed and the row shown again. The log is cleared last, since
// endSteps still looks at it.
void Main_Form::calendarRowWriteBack()
{
    auto& p = prog();
    auto& g = gridEdit();
    adodb::Recordset& t = *p.CalendarGridRecordset;
    auto always = [&] {
        g.CellChangeLog.clear();
        p.DeleteCancelFlag = 0;
        g.CalCommitAfterDelete = 0;
    };
    // The block for the next edit is set only if the row had records and was not left by key. That
    // test must precede always(), which empties the log.
    auto endSteps = [&] {
        if (!g.CellChangeLog.isEmpty() && g.CalRowLeftByKey == 0)
            g.CalBlockNextEdit = -1;
        g.CalRowLeftByKey = 0;
        SetProgressStatus(p.OutlookName, false);
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
        OnOffActiveBarButton();
        always();
    };
    if (t.RecordCount() == 0)
        return always();
    // With both flags off no side keeps the entry, so it is deleted as a whole and no derived
    // field or writer is needed. The flags of a series are cleared on its other rows first.
    if (!flag(t, "PIM") && !flag(t, "Mobile")) {
        if (flag(t, "ISRecurring")) {
            PLMADODB::SetSeriePIMFalse(t, text(t, "EntryID"));
            PLMADODB::SetSerieMobileFalse(t, text(t, "EntryID"));
        }
        mainOperations().EntryDelete(t, 1, 0, -1);
        return endSteps();
    }

    const auto m = readCalendarLog(t);
    // Content edits mark the row as changed, but an edited side flag resets the mark. The side
    // test therefore has to come second: text and phone flag edited together leave IsChanged
    // false.
    for (int k = cAlarm; k <= cSerie; ++k)
        if (edited(m, k))
            set(t, "IsChanged", Variant(true));
    if (edited(m, cPIM) || edited(m, cMobile))
        set(t, "IsChanged", Variant(false));
    // If every edited cell ended at its old value, deriving and writing are skipped and only the
    // commit and the closing steps run.
    bool anyChanged = false;
    for (int k = 1; k <= kCalColumns; ++k)
        anyChanged = anyChanged || changed(m, k);
    bool contentEdited = false;
    bool rowRemoved = false;
    if (anyChanged) {
        deriveCalendarFields(t, m);
        for (int k = cAlarm; k <= cSerie; ++k)
            contentEdited = contentEdited || edited(m, k);
        const WriteEnd end = writeOutCalendarRow(t, m, contentEdited, rowRemoved);
        // A stopped write has already emptied the log and done its own cleanup, so neither the
        // commit nor the closing steps follow.
        if (end == WriteEnd::Stopped)
            return;
    }

    // Commit, and show the changed row again.
    if (!rowRemoved && !t.isEOF()) {
        t.UpdateBatch();
        if (flag(t, "IsChanged") || contentEdited) {
            // Rebinding can move the current row, so its identity is taken before and looked up
            // again after.
            const RowIdentity row(t);
            GridEXCal.ReBind(true);
            row.restore(t);
            GridEXCal.Refresh();
            GridEXCal.MakeRowVisible(t.AbsolutePosition());
        }
    } else if (rowRemoved) {
        // The row is gone, so only its removal is committed and nothing is scrolled into view.
        t.UpdateBatch();
    }
    endSteps();
}

// Outlook is written before the phone, and occurrence rows that neither step rebuilt follow at the
// end. The current row is tested again after calls that can reload or delete rows. Stopped means
// the caller must not commit; rowRemoved is set only when the row left the table by the window
// check.
Main_Form::WriteEnd Main_Form::writeOutCalendarRow(adodb::Recordset& t, const std::vector<ColumnMark>& m,
                                                  bool contentEdited, bool& rowRemoved)
{
    auto& p = prog();
    auto& g = gridEdit();
    // In immediate mode a series is read back from Outlook after writing; otherwise its occurrence
    // rows are built from the table alone.
    const bool immediate = p.SaveTyp == 1 || p.TransferRunning != 0;
    // These remember which side still lacks occurrence rows once the old ones are cleared below. A
    // step that rebuilds them resets its flag, so they are not created twice.
    bool phoneSeriesPending = false;
    bool outlookSeriesPending = false;
    auto key = [&] { return text(t, "EntryID"); };

    // Series preparation.
    if (flag(t, "PIM") && flag(t, "Mobile") && flag(t, "ISRecurring")) {
        PLMADODB::vCalClearSerieRecords(t, key());
        set(t, "EntryType", Variant(int16_t(3)));
        phoneSeriesPending = outlookSeriesPending = true;
    } else if (flag(t, "ISRecurring")) {
        phoneSeriesPending = flag(t, "Mobile");
        outlookSeriesPending = flag(t, "PIM");
        PLMADODB::vCalClearSerieRecords(t, key());
    }
    {
        // The grid is rebound here because occurrence rows may just have been removed beneath it.
        const RowIdentity row(t);
        GridEXCal.ReBind(true);
        row.restore(t);
    }

    // Outlook side.
    if (flag(t, "PIM")) {
        if (edited(m, cPIM) || contentEdited) {
            // The flag is known to be set at this point, so a change means it was just ticked and
            // Outlook has no such entry yet.
            int16_t isNew = changed(m, cPIM) ? -1 : 0;
            if (MOSOutlook::WriteOutlookEntry(t, isNew)) {
                if (flag(t, "ISRecurring")) {
                    PLMADODB::SetSerieUID(t, key(), text(t, "UID"));
                    // Rebuilding the series can alter the row's phone flag, so it is noted here
                    // and set again afterwards; the phone step below depends on it.
                    const bool savedMobile = flag(t, "Mobile");
                    if (immediate) {
                        QString keptTyp = text(t, "Typ");
                        const QString keptId = key();
                        if (MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, t)) {
                            // The reading ended without a row or on another entry. Going on would
                            // write the wrong row to the phone, so the count is lowered and the
                            // write stops.
                            if (t.isEOF() || key() != keptId) {
                                GridEXCal.ReBind(true);
                                p.PIMCalendarCount -= 1;
                                SetProgressStatus(p.OutlookName, false);
                                g.CellChangeLog.clear();
                                p.DeleteCancelFlag = 0;
                                return WriteEnd::Stopped;
                            }
                            // The kind and alarm are handed to the whole series, the kind from
                            // before the reading.
                            PLMADODB::SetSerieTyp(t, key(), keptTyp);
                            PLMADODB::SetSerieAlarm(t, rowaccess::value(t, "EntryID"), flag(t, "Alarm"));
                            outlookSeriesPending = false;
                        } else {
                            rereadOutlookCalendar(t);
                        }
                    } else {
                        PLMADODB::vCalCreatePIMSerieRecords(t);
                        outlookSeriesPending = false;
                    }
                    if (!t.isEOF()) {
                        set(t, "ISRecurring", Variant(true));
                        if (savedMobile)
                            set(t, "Mobile", Variant(true));
                    }
                }
            } else {
                rereadOutlookCalendar(t);
            }
        }
        // A fresh reading of the calendar can leave no current row, and then there is nothing to
        // send to the phone.
        if (t.isEOF())
            return WriteEnd::Done;
        const int64_t type = number(t, "EntryType");
        // Types 2 and 3 mean the phone held the entry. With the phone flag cleared that copy is
        // removed; with it still set a type 2 row becomes 3, as Outlook has now been added. Type 1
        // needs nothing here.
        if (type == 3 || type == 2) {
            if (!flag(t, "Mobile")) {
                if (flag(t, "ISRecurring"))
                    PLMADODB::SetSerieMobileFalse(t, key());
                const RowIdentity row(t);
                mainOperations().EntryDelete(t, 1, -1, -1);
                row.restore(t);
            } else {
                set(t, "EntryType", Variant(int16_t(3)));
            }
        }
    }

    // Phone side.
    if (!t.isEOF() && flag(t, "Mobile")) {
        if (edited(m, cMobile) || contentEdited) {
            bool write = true;
            // A newly ticked entry needs a place on the phone before it is sent; one that was
            // already there keeps its number.
            if (changed(m, cMobile)) {
                int16_t index = -1;
                Verwaltung::GetFreeMobileEntryID(t, index);
                if (index < 0) {
                    // No free place: the entry stays off the phone.
                    if (flag(t, "ISRecurring"))
                        PLMADODB::SetSerieMobileFalse(t, key());
                    set(t, "Mobile", Variant(false));
                    write = false;
                } else {
                    // The rows of the series are renumbered first, because key() reads EntryID
                    // from the current row. Once that is overwritten, the old number that finds
                    // them is lost.
                    const QString id = QString::number(index);
                    if (flag(t, "ISRecurring"))
                        PLMADODB::SetSerieEntryID(t, key(), id);
                    set(t, "EntryID", Variant(id));
                    set(t, "SubType", Variant(index));
                    // The new number is stored before the entry is sent.
                    if (!t.isEOF())
                        t.Update();
                    // BeforeColEdit compares this count with the limit, so it has to grow with
                    // each place taken.
                    p.MobileEntryCount = int16_t(p.MobileEntryCount + 1);
                    p.MobileCalendarRead = p.MobileEntryCount >= 0 ? -1 : 0;
                }
            }
            if (write) {
                // After a failed transfer the phone state is cleared and the write stops, so the
                // Outlook copy is not removed on the strength of a phone entry that was never
                // sent.
                if (!Mobile::SendSingleEntry(t)) {
                    Verwaltung::vCalClearAfterMobileError();
                    g.CellChangeLog.clear();
                    return WriteEnd::Stopped;
                }
                if (flag(t, "ISRecurring")) {
                    // The old occurrence rows are cleared only for a phone-only series. With
                    // Outlook set they may be the ones the Outlook step has just created.
                    if (!flag(t, "PIM"))
                        PLMADODB::vCalClearSerieRecords(t, key());
                    PLMADODB::vCalCreateMobileSerieRecords(t);
                    QString kind = text(t, "Typ");
                    PLMADODB::SetSerieTyp(t, key(), kind);
                    phoneSeriesPending = false;
                }
            }
        }
        const int64_t type = number(t, "EntryType");
        // The phone flag is read again because it was cleared if no place was free. In that case
        // the Outlook copy must stay, being the only one.
        if (flag(t, "Mobile") && (type == 3 || type == 1)) {
            if (!flag(t, "PIM")) {
                if (flag(t, "ISRecurring"))
                    PLMADODB::SetSeriePIMFalse(t, key());
                const RowIdentity row(t);
                // The row was Outlook only and now goes to the phone alone. It counts as held by
                // both sides while the Outlook copy is deleted, and becomes type 2 afterwards.
                if (type == 1) {
                    set(t, "EntryType", Variant(int16_t(3)));
                    mainOperations().EntryDelete(t, 1, 0, -1);
                    row.restore(t);
                    if (!t.isEOF())
                        set(t, "EntryType", Variant(int16_t(2)));
                } else {
                    mainOperations().EntryDelete(t, 1, -1, -1);
                    row.restore(t);
                }
                // The other rows of the series become phone only as well.
                if (!t.isEOF())
                    PLMADODB::SetSerieEntryType(t, key(), 2);
            } else {
                set(t, "EntryType", Variant(int16_t(3)));
            }
        }
    }
    if (t.isEOF())
        return WriteEnd::Done;

    // Occurrence rows.
    if (flag(t, "ISRecurring") && !edited(m, cMobile) && flag(t, "Mobile") && phoneSeriesPending)
        PLMADODB::vCalCreateMobileSerieRecords(t);
    // This serves a series whose Outlook side was not written above. Ticking only the phone flag,
    // for example, clears the occurrence rows at the start, and the Outlook ones have to come back
    // here.
    if (flag(t, "ISRecurring") && flag(t, "PIM") && !edited(m, cPIM) && !contentEdited && outlookSeriesPending) {
        if (immediate) {
            QString keptTyp = text(t, "Typ");
            if (MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, t)) {
                PLMADODB::SetSerieTyp(t, key(), keptTyp);
                PLMADODB::SetSerieAlarm(t, rowaccess::value(t, "EntryID"), flag(t, "Alarm"));
            } else {
                // If the single entry cannot be read, the whole Outlook part is loaded again.
                MOSOutlook::ClearOutlookFromGrid(t, 0);
                GridEXCal.ReBind(true);
                MOSOutlook::vCalReadOutlook(-1, p.OutlookApp, t, 0);
            }
        } else {
            PLMADODB::vCalCreatePIMSerieRecords(t);
        }
    }
    if (t.isEOF())
        return WriteEnd::Done;

    // An Outlook-only entry moved out of the sync window leaves the table
    // (the appointment stays in Outlook).
    PLMADODB::FindSerieRecord(t, rowaccess::value(t, "EntryID"));
    // Only type 1 may leave the table; an entry that the phone also holds stays, even outside the
    // window.
    if (!t.isEOF() && outsideWindow(date(t, "StartDate")) && number(t, "EntryType") == 1) {
        t.Delete();
        p.PIMCalendarCount -= 1;
        p.PIMCalendarRead = p.PIMCalendarCount >= 0 ? -1 : 0;
        GridEXCal.ReBind(true);
        rowRemoved = true;
    } else if (!t.isEOF()) {
        t.Update();
    }
    return WriteEnd::Done;
}
