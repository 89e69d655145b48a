/*
 * Test classes derive from PhoneWriteTest, whose SetUp builds a phone image on disk, opens the
 * port, creates the recordsets and hands the addresses of five member objects to the phone layer.
 * Calls of the code under test then land in those members, which count them, record them or give
 * an answer the test has chosen. A test fills rows with addAppointment and addContact, runs a
 * writer, and compares recordsets, counters and the dumped image. TearDown has to undo the links
 * before the members die.
 */
#pragma once
// Test fixture of the phone writers and the pending-list transfers: a fresh
// simulated phone, the nine tables, and stand-ins for the areas beside the
// phone layer (the main window's tools, the windows of a transfer, the sync
// engine, the Outlook writers and the single phone delete).

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/oledate/oledate.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace phonewrite {

using adodb::Recordset;
using vb::Variant;
using Fields = std::vector<std::pair<const char*, Variant>>;

// Writes to the current record, so the caller has to create or find the row first. Fields are set
// in list order, so the later of two entries with the same name wins; one Update at the end stores
// them together.
inline void put(Recordset& rs, const Fields& fields)
{
    for (const auto& [name, value] : fields)
        rs.Fields(QString::fromLatin1(name)).setValue(value);
    rs.Update();
}

inline QString textOf(const Recordset& rs, const char* field)
{
    return rowaccess::text(rs, field);
}

inline void expectGolden(const QString& name, const QString& text)
{
    testsupport::expectGolden(testsupport::sourcePath(QStringLiteral(PLM_GOLDEN_DIR "/")) + name, text);
}

struct Tools : Mobile::PhoneWindowLink {
    // Keyed by band and tool joined with a dot, as in "PLMTools.PLMSave". Only the last state of a
    // tool is kept, not the number of switches.
    std::map<QString, bool> tools;
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override
    {
        tools[band + u'.' + tool] = enabled;
    }
    void SetMenus_Click() override {}
    // Also false when the tool was never switched, so a test that expects false can't tell
    // "disabled" from "not touched".
    bool saveEnabled() const
    {
        const auto it = tools.find(QStringLiteral("PLMTools.PLMSave"));
        return it != tools.end() && it->second;
    }
};

struct Windows : Mobile::TransferWindows {
    QStringList progressTexts;
    int cancelAfter = -1; // GetState answers False on this call (counted from 1)
    int states = 0;
    int cursorOn = 0, cursorOff = 0, starts = 0, quits = 0, clearGrids = 0, rebinds = 0, summaries = 0;
    void SwitchMousCursor() override { ++cursorOn; }
    void ResetMousCursor() override { ++cursorOff; }
    void showCancel() override {}
    void progressStart(const QString&) override { ++starts; }
    void progressSetText(const QString& text) override { progressTexts << text; }
    // The count goes up before the comparison: with cancelAfter = 3 the calls 1 and 2 answer true,
    // the third false and a fourth true again. The default -1 is never reached by a count that
    // starts at 1.
    bool progressGetState() override { return ++states != cancelAfter; }
    void progressQuit() override { ++quits; }
    void ClearGrid() override { ++clearGrids; }
    void rebindContactGrid() override { ++rebinds; }
    void showSyncSummary() override { ++summaries; }
    int16_t choice = 0; // the answer of the contact comparison window
    int comparisons = 0;
    int16_t compareContacts(Recordset&, Recordset&) override
    {
        ++comparisons;
        return choice;
    }
};

// The free index as the sync engine defines it, and counters of its clean-ups.
struct Sync : Mobile::SyncEngine {
    int calendarCleanUps = 0, contactCleanUps = 0;
    // Marks the numbers in use and returns the lowest unmarked one of the range. With a range of 1
    // to 9, rows holding 1 and 2, and alsoUsed holding 3, index becomes 4. When the range is full
    // the result is false and index stays -1.
    bool GetFreeMobileEntryID(Recordset& table, int16_t& index, const QSet<int>& alsoUsed) override
    {
        index = -1;
        const auto& range = prog().MobileIndexRange;
        std::vector<bool> used(size_t(range.Last + 2), false);
        // The walk below moves the cursor of the caller's table, so its place is kept here and put
        // back afterwards.
        const int position = table.AbsolutePosition();
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
            // An empty EntryID converts to 0 with ok false. Without the ok test, a row that has no
            // number yet would block index 0.
            bool ok = false;
            const int n = textOf(table, "EntryID").toInt(&ok);
            if (ok && n >= 0 && n <= range.Last)
                used[size_t(n)] = true;
        }
        table.setAbsolutePosition(position);
        for (const int n : alsoUsed)
            if (n >= 0 && n <= range.Last)
                used[size_t(n)] = true;
        for (int i = range.First; i <= range.Last; ++i)
            if (!used[size_t(i)]) {
                index = int16_t(i);
                return true;
            }
        return false;
    }
    void vCalClearAfterMobileError() override { ++calendarCleanUps; }
    void vCardClearAfterMobileError(int16_t&, int16_t&) override { ++contactCleanUps; }
    // Counterparts here: the same names and home number.
    bool vCardFindCompare(Recordset& search, Recordset& row) override
    {
        // MoveFirst needs a record, so an empty table is answered before the walk.
        if (search.RecordCount() == 0)
            return false;
        // On a match the cursor of search stays on the row found; without one it ends at EOF.
        // Unlike GetFreeMobileEntryID, nothing puts the old position back.
        for (search.MoveFirst(); !search.isEOF(); search.MoveNext())
            if (textOf(search, "LastName") == textOf(row, "LastName") &&
                textOf(search, "FirstName") == textOf(row, "FirstName") &&
                textOf(search, "Phone") == textOf(row, "Phone"))
                return true;
        return false;
    }
};

// Deletes the calendar place or the phone-book file of the row at once, and logs it.
struct Deleter : Mobile::PhoneDeleter {
    bool RemoveEntryFromMobile(int16_t, Recordset& table) override
    {
        com::HRESULT result;
        // The table is told by its fields: one with a StartDate is taken as calendar and deleted
        // by the place in SubType, any other as contacts and deleted by the file name in MobileID.
        if (table.Fields().indexOf(QStringLiteral("StartDate")) >= 0)
            result = ATC::ATCObject()->DeleteCalendarEntry(int32_t(rowaccess::number(table, "SubType")));
        else
            result =
                prog().RLXFileStore->DeleteFile(prog().MobilePaths.ContactFolder + textOf(table, "MobileID"));
        // Logged whether or not the delete succeeded, with a default error object; a failure shows
        // only in the return value.
        Mobile::LogPhoneTransfer(table, vb::Error(), 531, QStringLiteral("RemoveEntryFromMobile"));
        return com::Succeeded(result);
    }
};

// Gives each written item an id "OL<n>" and records what it was asked.
struct Outlook : Mobile::OutlookWriters {
    QStringList calls;
    int next = 1;
    bool throwOnWrite = false;
    bool write(Recordset& table, bool& pimNew, const char* kind)
    {
        // Raised before anything is recorded, so calls, next and the UID of the row stay as they
        // were.
        if (throwOnWrite)
            vb::Raise(vb::err::Overflow);
        // Has to come before the UID is replaced, as the entry shows the id the row arrived with.
        // A calendar row with UID "A7" and pimNew false gives "cal A7 0" and then carries "OL1" if
        // it is the first one written.
        calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(kind), textOf(table, "UID")).arg(pimNew);
        rowaccess::set(table, "UID", QStringLiteral("OL%1").arg(next++));
        table.Update();
        return true;
    }
    bool WriteOutlookEntry(Recordset& table, bool& pimNew) override { return write(table, pimNew, "cal"); }
    bool vCardWriteOutookEntry(Recordset& table, bool& pimNew) override
    {
        return write(table, pimNew, "card");
    }
    bool RemoveEntryFromOutlook(Recordset& table) override
    {
        // The row itself is left as it is, and throwOnWrite has no effect here.
        calls << QStringLiteral("delete ") + textOf(table, "UID");
        return true;
    }
};

class PhoneWriteTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        imageDir = home() + QStringLiteral("/phone");
        // The image must exist before the port is set and the phone is queried below.
        // description() is virtual and called from SetUp, not from a constructor, so the version
        // of a derived test class is used.
        phonetesting::makePhone(imageDir, description());
        ASSERT_NO_FATAL_FAILURE(phonetesting::setPort());
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        ASSERT_TRUE(ATC::ATCInfo());
        prog().MobileInfoRead = -1;
        prog().SaveTyp = 1;
        prog().HomeDir = QStringLiteral("c:\\pelmora");
        // The links are plain addresses of members of this fixture, so they are valid only as long
        // as the test object lives.
        Mobile::setPhoneWindowLink(&tools);
        Mobile::setTransferWindows(&windows);
        Mobile::setSyncEngine(&sync);
        Mobile::setPhoneDeleter(&deleter);
        Mobile::setOutlookWriters(&outlook);
        // Comes last, so that reports raised during the set-up don't count as those of the test.
        ErrorsCode::clearReports();
    }
    void TearDown() override
    {
        // Runs while the members still exist; otherwise the window link, which reset() clears,
        // would point at a destroyed object.
        prog().reset();
        rlx::unregisterServer();
        FreshProgram::TearDown();
    }
    // Override this to start a test with a different phone.
    virtual rlx::PhoneDescription description() const
    {
        return phonetesting::calendarPlaces(1, 9);
    }

    rlx::PhoneImage image() const { return rlx::PhoneImage(imageDir); }
    QString dumpImage() const { return rlx::testing::dumpText(image()); }
    // A failed assertion leaves only this helper; the test body goes on unless the call is wrapped
    // in ASSERT_NO_FATAL_FAILURE.
    void faults(const QStringList& rules) { ASSERT_TRUE(image().setFaultPlan(rules)); }

    // These accessors dereference the pointers in prog(), so they can be used only after SetUp has
    // created the recordsets.
    Recordset& calGrid() { return *prog().CalendarGridRecordset; }
    Recordset& cardGrid() { return *prog().ContactGridRecordset; }
    Recordset& calPending() { return *prog().CalendarPendingRecordset; }
    Recordset& cardPending() { return *prog().ContactPendingRecordset; }
    Recordset& calLog() { return *prog().CalendarLogRecordset; }
    Recordset& cardLog() { return *prog().ContactLogRecordset; }

    // A phone-only meeting of 18 March 2002, 15:03 to 15:33, on the grid.
    void addAppointment(const QString& text, const Fields& more = {})
    {
        PLMADODB::vCalCreateNewRecord(calGrid());
        // As an OLE date this day is 37333, and 15:03 adds about 0.627. Start holds the sum,
        // StartDate only the whole day, and EndTime only a fraction, about 0.648 for 15:33.
        const double day = oledate::DateSerial(2002, 3, 18);
        Fields fields{{"Text", Variant(text)},
                      {"Description", Variant(text)},
                      {"Typ", Variant(QStringLiteral("1"))},
                      {"MeetingStatus", Variant(true)},
                      {"Start", Variant::fromDate(day + oledate::TimeSerial(15, 3, 0))},
                      {"StartDate", Variant::fromDate(day)},
                      {"StartTime", Variant(QStringLiteral("15:03"))},
                      {"EndTime", Variant::fromDate(oledate::TimeSerial(15, 33, 0))},
                      {"StartEndDiff", Variant(0)},
                      {"Mobile", Variant(true)},
                      {"PIM", Variant(false)},
                      {"EntryType", Variant(2)},
                      {"IsChanged", Variant(false)}};
        // Appended behind the defaults, so an entry of more overrides the default of the same
        // name. Start, StartDate and StartTime don't follow each other: a test that moves the
        // meeting has to pass all that change.
        fields.insert(fields.end(), more.begin(), more.end());
        put(calGrid(), fields);
    }

    void addContact(const QString& last, const QString& first, const Fields& more = {})
    {
        PLMADODB::vCardCreateNewRecord(cardGrid());
        // The home number is the same for every contact unless more replaces it, so
        // vCardFindCompare tells them apart by name. With its empty EntryID a new contact takes up
        // no index in GetFreeMobileEntryID.
        Fields fields{{"LastName", Variant(last)},
                      {"FirstName", Variant(first)},
                      {"Phone", Variant(QStringLiteral("+49 30 1234"))},
                      {"Mobile", Variant(true)},
                      {"PIM", Variant(false)},
                      {"EntryType", Variant(2)},
                      {"IsChanged", Variant(false)},
                      {"EntryID", Variant(QString())},
                      {"MobileID", Variant(QString())}};
        fields.insert(fields.end(), more.begin(), more.end());
        put(cardGrid(), fields);
    }

    // Values come in row order, and the cursor of rs is left at EOF, so a test has to position it
    // again before reading a current row.
    std::vector<QString> column(Recordset& rs, const char* field)
    {
        std::vector<QString> values;
        if (rs.RecordCount() == 0)
            return values;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            values.push_back(textOf(rs, field));
        return values;
    }

    QString imageDir;
    // GoogleTest builds a new fixture object for each test, so counters, recorded calls and chosen
    // answers start from their defaults.
    Tools tools;
    Windows windows;
    Sync sync;
    Deleter deleter;
    Outlook outlook;
};

} // namespace phonewrite
