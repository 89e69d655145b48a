/*
 * Gives each test a fresh program state with four empty tables, calendar and contacts, each as a
 * grid and a working table. SetUp hangs them into prog() and points both window links at one
 * recorder, so a test can run engine code and then read the tables and the recorded calls.
 * TearDown fails a test that leaves an error report behind.
 */
#pragma once
// Shared set-up of the sync engine's tests: the grid and working tables with
// their schemas, rows built from a few named values, and the windows' side
// recorded.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/tables/plmadodb.h"

#include "platform/testsupport/testenv.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace synctest {

using adodb::Recordset;
using vb::Variant;
using Values = std::vector<std::pair<const char*, Variant>>;

// The base values with some changed (later values win).
inline Values with(Values base, const Values& changes)
{
    // A changed field stays in the list twice and the row builders write in list order: Typ "1"
    // followed by Typ "3" ends as "3".
    base.insert(base.end(), changes.begin(), changes.end());
    return base;
}

// What the windows were asked to do, one line per call.
struct Windows : SyncViewLink, Mobile::PhoneWindowLink {
    std::vector<QString> calls;
    // Holds just the last state set for each tool; these calls do not appear in `calls`.
    std::map<QString, bool> tools; // "band/tool" -> enabled

    void rebindGrid(int16_t view) override { calls.push_back(QStringLiteral("rebind %1").arg(view)); }
    void SetProgressStatus() override { calls.push_back(QStringLiteral("progress")); }
    void detachGrid(int16_t view) override { calls.push_back(QStringLiteral("detach %1").arg(view)); }
    void bindGrid(int16_t view, Recordset&) override { calls.push_back(QStringLiteral("bind %1").arg(view)); }
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override
    {
        tools[band + u'/' + tool] = enabled;
    }
    void SetMenus_Click() override {}
};

class SyncTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the lines below fill the program state it prepares.
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        auto& p = prog();
        p.CalendarGridRecordset = std::make_shared<Recordset>();
        p.CalendarWorkRecordset = std::make_shared<Recordset>();
        p.ContactGridRecordset = std::make_shared<Recordset>();
        p.ContactWorkRecordset = std::make_shared<Recordset>();
        PLMADODB::InitCalendarRS(*p.CalendarGridRecordset);
        PLMADODB::InitCalendarRS(*p.CalendarWorkRecordset);
        PLMADODB::vCardInitRS(*p.ContactGridRecordset);
        PLMADODB::vCardInitRS(*p.ContactWorkRecordset);
        p.SyncViews = &windows;
        Mobile::setPhoneWindowLink(&windows);
    }
    void TearDown() override
    {
        // The link points into this fixture, so it is taken back before `windows` is destroyed.
        Mobile::setPhoneWindowLink(nullptr);
        // A test that provokes an error must check and clear the reports itself before it ends.
        EXPECT_TRUE(ErrorsCode::reports().empty());
        FreshProgram::TearDown();
    }

    // The table is looked up at each call, so the accessor follows a grid table that has been
    // replaced; a reference kept from before does not.
    Recordset& calendar() { return *prog().CalendarGridRecordset; }
    Recordset& calendarWork() { return *prog().CalendarWorkRecordset; }
    Recordset& contacts() { return *prog().ContactGridRecordset; }
    Recordset& contactWork() { return *prog().ContactWorkRecordset; }

    // A calendar row with the defaults, then the given values.
    static void addCalendar(Recordset& t, const Values& values)
    {
        PLMADODB::vCalCreateNewRecord(t);
        for (const auto& [f, v] : values)
            t.Fields(f).setValue(v);
        t.Update();
    }
    static void addContact(Recordset& t, const Values& values)
    {
        PLMADODB::vCardCreateNewRecord(t);
        for (const auto& [f, v] : values)
            t.Fields(f).setValue(v);
        t.Update();
    }
    // The working table holds only the staged row.
    static void stage(Recordset& work, const Values& values, bool contact)
    {
        while (work.RecordCount() > 0) {
            // Each pass returns to the first row, so that Delete has a current row whatever the
            // last one left.
            work.MoveFirst();
            work.Delete();
        }
        contact ? addContact(work, values) : addCalendar(work, values);
    }
    static QString text(const Recordset& t, const char* field)
    {
        // Null and an empty text both come back as an empty string; a test that must tell them
        // apart has to read the field itself.
        const Variant v = t.Fields(field).Value();
        return v.isNull() ? QString() : v.toString();
    }

    Windows windows;
};

} // namespace synctest
