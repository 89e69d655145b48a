// MOSOutlook: the appointments of the sync window read into a calendar
// table, one row per series (its first occurrence in the window), each
// merged into its phone counterpart or appended.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_item_row.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/sync/autosync.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/oledate/conversions.h"
#include "platform/errors/numbers.h"
#include "platform/oledate/format.h"

#include <QSet>

using adodb::Recordset;

namespace MOSOutlook {

namespace {

using namespace detail;

// Thrown out of the walk when the user cancels during an automatic sync.
class CalendarRead {
public:
    CalendarRead(Recordset& table, bool silent) : m_table(table), m_silent(silent)
    {
        // An appointment whose phone entry the run could not read is neither
        // written to the phone anew nor compared: the pair stays as it is.
        const ProgramState& p = prog();
        if (p.AutoSyncRunning)
            for (const QString& id : p.HeldStoreAppointments)
                m_held.insert(id);
    }

    // Walks the search; false when the user cancelled during an automatic
    // sync (the caller then returns at once).
    bool walk(const AppPtr& application)
    {
        ProgramState& p = prog();
        p.AppointmentsBeyondRoom = 0;
        auto folder = mapi(application)->GetDefaultFolder(outlook::olFolderCalendar);
        auto items = folder->Items();
        items->setIncludeRecurrences(true);
        items->Sort(QStringLiteral("[Start]"), 0);
        if (!m_silent)
            progressSetText(lt(466));
        const bool skipRepeats = !m_silent || p.AutoSyncRunning;
        for (auto item = items->Find(filter()); item;) {
            auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(item);
            if (!appointment)
                vb::Raise(vb::err::TypeMismatch, kModul);
            const bool repeated = (skipRepeats && m_readIds.contains(appointment->EntryID())) ||
                                  (!m_held.isEmpty() && m_held.contains(appointment->EntryID()));
            progressSetLine([&] {
                const QString day = oledate::shortDateText(oledate::DatePart(appointment->Start()));
                if (p.AutoSyncRunning || m_silent)
                    return searchLine(QString::number(m_read) + u'/' + QString::number(m_visited)) + QStringLiteral("\r\n") + day;
                return searchLine(QString::number(m_read + 1)) + QStringLiteral("\r\n") + day;
            });
            bool stop = false;
            if (repeated) {
                ++m_visited;
                item = items->FindNext();
                stop = m_silent && nextEntriesReached();
            } else {
                readOne(*appointment);
                if (!m_silent)
                    item = items->FindNext();
                ++m_read;
                ++m_visited;
                if (AutoSync::EntryTypeCheck(p.SyncTermine, m_table))
                    ++m_allowedRead;
                stop = stopRulesHold();
            }
            if (!progressGetState()) {
                if (p.AutoSyncRunning)
                    return false;
                break;
            }
            if (stop) {
                if (roomTaken())
                    countBeyondRoom(*items, m_silent && !repeated ? items->FindNext() : item);
                break;
            }
            if (m_silent && !repeated)
                item = items->FindNext();
        }
        return true;
    }

    const std::vector<QString>& readIds() const { return m_readOrder; }
    int32_t readCount() const { return m_read; }

private:
    QString filter() const
    {
        const ProgramState& p = prog();
        const QString q = QStringLiteral("\"");
        if (m_silent)
            return QStringLiteral("[Start]>=") + q + oledate::Format(p.SyncWindowStart, p.DateTimeFormat) + q
                   + QStringLiteral(" and [Start] <=") + q + oledate::Format(p.SyncWindowEnd, p.DateTimeFormat) + q;
        return QStringLiteral("[Start]>=") + q + oledate::Format(p.SyncWindowStart, p.ShortDateFormat) + u' '
               + oledate::Format(QStringLiteral("00:00"), p.TimeFormatName) + q + QStringLiteral(" and [Start] <=")
               + q + oledate::Format(p.SyncWindowEnd, p.ShortDateFormat) + u' '
               + oledate::Format(p.SyncWindowEnd, p.TimeFormatName) + q;
    }

    void readOne(outlook::AppointmentItem& appointment)
    {
        ProgramState& p = prog();
        const bool merge = p.MobileCalendarRead && p.MobileEntryCount > 0;
        // Nothing to merge with: the new row is filled in place of the staged
        // copy it would receive.
        Recordset& work = merge ? *p.CalendarWorkRecordset : m_table;
        PLMADODB::vCalCreateNewRecord(work);
        const int staged = work.AbsolutePosition();
        Verwaltung::InsertEntry(appointment, work, &m_startTexts);
        const QString uid = rowaccess::text(work, m_uid.in(work)[0]);
        m_readIds.insert(uid);
        m_readOrder.push_back(uid);
        if (!merge) {
            if (AutoSync::EntryTypeCheck(p.SyncTermine, m_table))
                ++m_newAllowed;
            return;
        }
        if (Verwaltung::vCalFindCompare(m_table, work)) {
            vCal::vCalSyncOutlookEntry(m_table, work);
            m_table.Update();
        } else {
            PLMADODB::vCalCreateNewRecord(m_table, work);
            PLMADODB::CopyFromRecordset(m_table, work);
            if (AutoSync::EntryTypeCheck(p.SyncTermine, m_table))
                ++m_newAllowed;
        }
        // Only the staged copy goes: a row being edited in the working table
        // while Outlook is read again stays as it is.
        work.setAbsolutePosition(staged);
        work.Delete();
    }

    bool nextEntriesReached() const
    {
        const ProgramState& p = prog();
        return p.AutoSyncRunning && p.SyncZeitraum == 1 && m_newAllowed >= p.SyncAlarmAnzahl;
    }

    // Whether the entries read take every place the phone has left.
    bool roomTaken() const
    {
        const ProgramState& p = prog();
        if (!p.AutoSyncRunning)
            return false;
        if (p.SyncTyp == 1)
            return m_allowedRead >= p.GlobalMaxMobileEntries;
        return m_newAllowed >= vb::sub16(p.GlobalMaxMobileEntries, p.MobileEntryCount);
    }

    bool stopRulesHold() const
    {
        const ProgramState& p = prog();
        if (!p.AutoSyncRunning)
            return false;
        return roomTaken() || ((m_silent || p.SyncTyp != 3) && nextEntriesReached());
    }

    // The read stops where the phone has no room left; the appointments of
    // the window after `item` that the phone does not hold are counted for
    // the run's summary (a series once), so that the run can say how many
    // did not fit.
    void countBeyondRoom(outlook::ItemList& items, com::ComPtr<outlook::ItemBase> item)
    {
        ProgramState& p = prog();
        if (p.SyncTyp == 3)
            return;
        const bool phoneRows = p.MobileCalendarRead && p.MobileEntryCount > 0;
        Recordset& work = *p.CalendarWorkRecordset;
        QSet<QString> seen;
        // The appointments come by start: the rows of a start are counted
        // once while the table stays as it is.
        Verwaltung::CalendarKeyRows keyRows;
        for (; item; item = items.FindNext()) {
            auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(item);
            if (!appointment)
                continue;
            const QString id = appointment->EntryID();
            if (m_readIds.contains(id) || seen.contains(id))
                continue;
            seen.insert(id);
            // An appointment that is no series is counted from what its row
            // would hold, without the row.
            if (const auto entry = single(*appointment)) {
                if (AutoSync::EntryTypeCheck(p.SyncTermine, entry->typ) &&
                    !(phoneRows && Verwaltung::vCalFindCompare(m_table, *entry, &keyRows)))
                    ++p.AppointmentsBeyondRoom;
                continue;
            }
            PLMADODB::vCalCreateNewRecord(work);
            const int staged = work.AbsolutePosition();
            Verwaltung::InsertEntry(*appointment, work, &m_startTexts);
            if (AutoSync::EntryTypeCheck(p.SyncTermine, work) && !(phoneRows && Verwaltung::vCalFindCompare(m_table, work)))
                ++p.AppointmentsBeyondRoom;
            work.setAbsolutePosition(staged);
            work.Delete();
        }
    }

    // What the row of an appointment that is no series would hold for the
    // count; none for a series, or where reading the appointment failed (the
    // row's fill then meets the failure and reports it).
    std::optional<Verwaltung::CalendarSingle> single(outlook::AppointmentItem& appointment)
    {
        try {
            return Verwaltung::calendarSingle(appointment, m_startTexts);
        } catch (...) {
            return std::nullopt;
        }
    }

    Recordset& m_table;
    bool m_silent;
    const rowaccess::FieldList<1> m_uid{{"UID"}};
    QSet<QString> m_readIds;
    QSet<QString> m_held;
    std::vector<QString> m_readOrder;
    int32_t m_read = 0;
    int32_t m_visited = 0;
    int32_t m_allowedRead = 0;
    int32_t m_newAllowed = 0;
    // The appointments come in the order of their starts: the text of a
    // start that several share is made once.
    Verwaltung::StartTexts m_startTexts;
};

// The window end drawn back to the day of the last appointment read (the
// next entries of an automatic sync). False when a series' rows could not
// be cleared.
bool moveWindowEnd(Recordset& table, const std::vector<QString>& readIds)
{
    ProgramState& p = prog();
    const int position = table.AbsolutePosition();
    const auto f = rowaccess::FieldList<4>({"UID", "StartDate", "IsRecurring", "EntryID"}).in(table);
    QSet<QString> recurringRead;
    bool endSet = false;
    const QSet<QString> read(readIds.begin(), readIds.end());
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        const QString uid = rowaccess::text(table, f[0]);
        if (!endSet && uid == readIds.back()) {
            p.SyncWindowEnd = rowaccess::date(table, f[1]) + oledate::TimeSerial(23, 59, 59);
            if (OutlookWindowLink* link = windowLink())
                link->setEndDatePicker(p.SyncWindowEnd);
            endSet = true;
        }
        if (read.contains(uid) && rowaccess::flag(table, f[2]) && !recurringRead.contains(uid)) {
            recurringRead.insert(uid);
            const QString key = rowaccess::text(table, f[3]);
            const int here = table.AbsolutePosition();
            if (!PLMADODB::vCalClearSerieRecords(table, key))
                return false;
            table.setAbsolutePosition(here);
        }
    }
    if (position > 0)
        table.setAbsolutePosition(position);
    return true;
}

} // namespace

bool vCalReadOutlook(int16_t quiet, const AppPtr& application, Recordset& table, int16_t keepGrid)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return false;
    try {
        if (p.PIMCalendarCount > 0 && !p.AutoSyncRunning) {
            ClearOutlookFromGrid(table, -1);
            if (!keepGrid && !p.GlobalCommandSilent)
                rebindGrid(0);
        }
        progressStart(quiet);
        CalendarRead read(table, false);
        if (application && !read.walk(application))
            return false;
        p.PIMCalendarCount = Allgemein::CountPIMEntries(table);
        p.PIMCalendarRead = -1;
        if (p.AutoSyncRunning && p.SyncZeitraum == 1 && p.SyncTyp != 3 && table.RecordCount() > 0
            && !read.readIds().empty() && !moveWindowEnd(table, read.readIds()))
            return false;
        showProgressStatus();
        table.UpdateBatch(adodb::adAffectAll);
        if (!keepGrid)
            rebindGrid(0);
        if (OutlookWindowLink* link = windowLink())
            link->gridToFirstRow(0, p.PIMCalendarCount != 0);
        progressQuit();
        return true;
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul, QStringLiteral("vCalReadOutlook"));
        progressQuit();
        return false;
    }
}

bool SilentvCalReadOutlook(const AppPtr& application, Recordset& table)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return false;
    return trapped("MOSOutlook", "SilentvCalReadOutlook", false, [&] {
        CalendarRead read(table, true);
        if (application && !read.walk(application))
            return false;
        p.PIMCalendarCount = read.readCount();
        p.PIMCalendarRead = -1;
        table.UpdateBatch(adodb::adAffectAll);
        return true;
    });
}

bool TestOLCalFolder(const QString& storeFailure)
{
    com::ComPtr<outlook::MAPIFolder> folder;
    // Why the folder did not open, told under the text that it did not: the
    // store in use by another program, damaged or no store at all. Without
    // the PIM there is no folder, and nothing more to tell.
    QString cause = storeFailure;
    try {
        if (cause.isEmpty() && prog().OutlookApp)
            folder = mapi()->GetDefaultFolder(outlook::olFolderCalendar);
    } catch (...) {
        cause = vb::toError(std::current_exception()).Description;
    }
    try {
        if (!folder)
            vb::Raise(ErrorsCode::AppErrorCode::OutlookNotOpened, QStringLiteral("Allgemein:TestOLCalFolder"),
                      cause.isEmpty() ? lt(925) : lt(925) + QStringLiteral("\r\n") + cause);
        try {
            (void)folder->Name();
        } catch (...) {
            const vb::Error e = vb::toError(std::current_exception());
            vb::Raise(ErrorsCode::AppErrorCode::OutlookNotOpened, QStringLiteral("Allgemein:TestOLCalFolder"),
                      e.Description + QStringLiteral("\r\n") + lt(926));
        }
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), QStringLiteral("Main_Modul"),
                                 QStringLiteral("TestOLCalFolder"));
        return false;
    }
    return true;
}

} // namespace MOSOutlook
