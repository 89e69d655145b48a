/*
 * Gives each Outlook test a program state with a new PIM store behind it, and records what the
 * code under test tells its windows. SetUp builds the tables and settings, then hands one Windows
 * object to three links. A test seeds items through the store and rows through addRow, runs the
 * code, and reads the store, the tables or the recorded calls. The program holds the store's own
 * application object, so seeded items and the code's access meet in the same store. The helpers
 * work only after SetUp, which makes the store and tables they dereference.
 */
#pragma once
// Shared set-up of the Outlook access tests: a PIM store made for each test
// (the pimstore tool's store), the program's tables and Outlook state over
// it, items seeded through the store's object model, and the windows' side
// recorded.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/foundation/testing/reports.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/outlook/testing/store_series.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/locale/localeinfo.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace oltest {

using adodb::Recordset;
using vb::Variant;
using Values = std::vector<std::pair<const char*, Variant>>;

// An OLE date is whole days plus the time as a fraction of a day: at(2026, 3, 2, 8) is the day
// number of 2 March 2026 plus 8/24.
inline double at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return oledate::DateSerial(y, mo, d) + oledate::TimeSerial(h, mi, 0);
}

// One object serves three window interfaces, so what is recorded from them shares one list in the
// order it came. The methods with empty bodies leave no trace, so their absence from `calls`
// proves nothing.
struct Windows : SyncViewLink, Mobile::PhoneWindowLink, MOSOutlook::OutlookWindowLink {
    std::vector<QString> calls;
    std::vector<QString> texts;
    std::map<QString, bool> tools;
    int cancelAfter = -1; // GetState answers False on this call (0-based)
    int states = 0;
    double endDate = 0;

    void rebindGrid(int16_t view) override { calls.push_back(QStringLiteral("rebind %1").arg(view)); }
    void SetProgressStatus() override { calls.push_back(QStringLiteral("status")); }
    void detachGrid(int16_t) override {}
    void bindGrid(int16_t, Recordset&) override {}
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override
    {
        // The key is band and tool joined by a slash, as in "PLMTools/PLMSave", and only the last
        // state is kept. Reading an unknown key with [] gives false, so a check for false cannot
        // tell "switched off" from "not touched".
        tools[band + u'/' + tool] = enabled;
    }
    void SetMenus_Click() override {}
    void progressStart(const QString& caption, int16_t quiet) override
    {
        calls.push_back(QStringLiteral("start %1 %2").arg(caption).arg(quiet));
    }
    // Progress texts go to a list of their own, so their order against the entries of `calls` is
    // not kept.
    void progressSetText(const QString& text) override { texts.push_back(text); }
    // The count is compared before it is raised: with cancelAfter = 2 the answers are True, True,
    // False, then True again. The default -1 is not met by a count that starts at 0, so nothing is
    // cancelled.
    bool progressGetState() override { return states++ != cancelAfter; }
    void progressQuit() override { calls.push_back(QStringLiteral("quit")); }
    void gridToFirstRow(int16_t view, bool textColumn) override
    {
        calls.push_back(QStringLiteral("first %1 %2").arg(view).arg(textColumn));
    }
    void setEndDatePicker(double date) override { endDate = date; }
};

class OutlookTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        // The profile is German but the texts are English: tests compare logged words such as
        // "deleted" and "No".
        locale::setProfile(QStringLiteral("de-DE"));
        auto& p = prog();
        LanguageTexts::useEnglish(p.LanguageTexts);
        p.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        // "nn" stands for the minutes here, because "mm" is the month.
        p.DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn");
        p.TimeFormatName = QStringLiteral("hh:nn");
        // Each pointer needs a table of its own before the Init calls below dereference it; the
        // three log tables are included for logModulInit.
        for (auto* t : {&p.CalendarGridRecordset, &p.CalendarWorkRecordset, &p.CalendarPendingRecordset,
                        &p.ContactGridRecordset, &p.ContactWorkRecordset, &p.ContactPendingRecordset,
                        &p.CalendarLogRecordset, &p.ContactLogRecordset, &p.ErrorLogRecordset})
            *t = std::make_shared<Recordset>();
        PLMADODB::InitCalendarRS(*p.CalendarGridRecordset);
        PLMADODB::InitCalendarRS(*p.CalendarWorkRecordset);
        PLMADODB::InitCalendarRS(*p.CalendarPendingRecordset);
        PLMADODB::vCardInitRS(*p.ContactGridRecordset);
        PLMADODB::vCardInitRS(*p.ContactWorkRecordset);
        PLMADODB::vCardInitRS(*p.ContactPendingRecordset);
        logModulInit();
        // The store must exist before OutlookApp is taken from it, and the fixture keeps owning
        // it.
        store = std::make_unique<outlook::PimStore>(home() + QStringLiteral("/pim.sqlite"), true);
        p.OutlookApp = store->application();
        // -1 is True in the program's integer flags; a test sets 0 to play Outlook not being in
        // use.
        p.OutlookAvailable = -1;
        p.OutlookName = QStringLiteral("Outlook");
        // With 1 a deletion is carried out at once; tests set 2 to have it queued.
        p.SaveTyp = 1;
        p.SyncTermine = 64;
        // The window spans the whole of 2026, so items seeded with dates of that year lie inside
        // it.
        p.SyncWindowStart = at(2026, 1, 1);
        p.SyncWindowEnd = at(2026, 12, 31, 23, 59);
        p.SyncViews = &windows;
        Mobile::setPhoneWindowLink(&windows);
        MOSOutlook::setWindowLink(&windows);
    }
    void TearDown() override
    {
        Mobile::setPhoneWindowLink(nullptr);
        // Reports are looked at before the base class tears down. A test that provokes a report on
        // purpose must set expectNoReports to false, otherwise the report fails it and its text is
        // printed.
        if (expectNoReports) {
            EXPECT_TRUE(ErrorsCode::reports().empty()) << reportText().toStdString();
        }
        FreshProgram::TearDown();
    }
    static void logModulInit()
    {
        auto& p = prog();
        logModul::LogInit(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);
    }

    static QString reportText() { return testsupport::reportText(); }

    // This is the program's own table, not a copy: moving its row here also moves it for the code
    // under test.
    Recordset& calendar() { return *prog().CalendarGridRecordset; }
    Recordset& contacts() { return *prog().ContactGridRecordset; }

    com::ComPtr<outlook::NameSpace> ns() { return store->application()->GetNamespace(QStringLiteral("MAPI")); }
    com::ComPtr<outlook::ItemList> calendarItems()
    {
        return ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
    }
    com::ComPtr<outlook::ItemList> contactItems() { return ns()->GetDefaultFolder(outlook::olFolderContacts)->Items(); }

    // The item is left unsaved so that a test can set more properties first. A day has 1440
    // minutes, so the default of 60 adds 1/24 to the start.
    com::ComPtr<outlook::AppointmentItem> newAppointment(const QString& subject, double start, int minutes = 60)
    {
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(calendarItems()->Add());
        item->setSubject(subject);
        item->setStart(start);
        item->setEnd(start + minutes / 1440.0);
        return item;
    }
    // Saves the item and returns its id, which tests put into a row's UID to link row and item.
    QString addAppointment(const QString& subject, double start, int minutes = 60)
    {
        auto item = newAppointment(subject, start, minutes);
        item->Save();
        return item->EntryID();
    }
    // A series from `start` (its first occurrence) of `type` every `interval`.
    QString addSeries(const QString& subject, double start, int32_t type, int32_t interval, int32_t mask = 0,
                      int32_t day = 0)
    {
        return outlooktesting::addSeries(*calendarItems(), subject, start, type, interval, mask, day)->EntryID();
    }
    // Unsaved as well: the caller saves it before using its EntryID.
    com::ComPtr<outlook::ContactItem> newContact(const QString& last, const QString& first)
    {
        auto item = std::dynamic_pointer_cast<outlook::ContactItem>(contactItems()->Add());
        item->setLastName(last);
        item->setFirstName(first);
        return item;
    }
    com::ComPtr<outlook::ItemBase> item(const QString& id) { return ns()->GetItemFromID(id); }

    static void addRow(Recordset& t, const Values& values)
    {
        // A StartDate field tells a calendar table from a contact table and picks the routine that
        // begins the row.
        if (t.Fields().indexOf(QStringLiteral("StartDate")) >= 0)
            PLMADODB::vCalCreateNewRecord(t);
        else
            PLMADODB::vCardCreateNewRecord(t);
        // The given values are set after the row is begun, so they replace what it started with; a
        // field listed twice ends with its later value.
        for (const auto& [f, v] : values)
            t.Fields(f).setValue(v);
        t.Update();
    }
    static QString text(const Recordset& t, const char* field) { return rowaccess::text(t, field); }
    static int64_t number(const Recordset& t, const char* field) { return rowaccess::number(t, field); }
    static bool flag(const Recordset& t, const char* field) { return rowaccess::flag(t, field); }
    static double date(const Recordset& t, const char* field) { return rowaccess::date(t, field); }
    // Every field of the current row as text, but the item links.
    static std::map<QString, QString> rowValues(const Recordset& t)
    {
        // CreationDate is left out along with the two ids, so rows made at different times can
        // still compare equal.
        std::map<QString, QString> out;
        for (int i = 0; i < t.Fields().Count(); ++i) {
            const QString name = t.Fields(i).Name();
            if (name != u"UID" && name != u"EntryID" && name != u"CreationDate")
                out[name] = rowaccess::text(t, i);
        }
        return out;
    }
    // Moves to the first row whose `field` is `value`; false when none is.
    static bool seek(Recordset& t, const char* field, const QString& value)
    {
        // The comparison is on the field's text and is case-sensitive. After a match the table
        // stays on that row; without one it stands at the end, with no current row to read.
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            if (text(t, field) == value)
                return true;
        return false;
    }

    std::unique_ptr<outlook::PimStore> store;
    Windows windows;
    bool expectNoReports = true;
};

} // namespace oltest
