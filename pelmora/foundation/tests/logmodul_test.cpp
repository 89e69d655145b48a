/*
 * Checks the logs the program keeps about transfers and errors. A test hands a calendar or contact
 * row and an error to LogEntryTransfer, which adds a row to the matching log table in prog(),
 * updates the pending flag, the error counter and the time texts there, and has the registered
 * views rebound; LogErrorRecord does the like for the error log. The result is then read back from
 * the last row of the table. The base fixture resets the program state during its set-up, so
 * language texts and log tables have to be put in place after it.
 */
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/testing/log_tables.h"
#include "pelmora/foundation/tests/locale_fixture.h"
#include "platform/oledate/conversions.h"

#include <memory>

namespace {

using adodb::Recordset;
using vb::Variant;

// Counts the calls that ask for a rebind, so a test can tell that the views were told about a new
// row; the tables passed in are not looked at.
struct CountingViews : logModul::LogViews {
    int transfer = 0;
    int errors = 0;
    void rebindTransferLogs(Recordset&, Recordset&) override { ++transfer; }
    void rebindErrorLog(Recordset&) override { ++errors; }
};

// Provides one calendar row and one contact row as sources, both left current so that log() can
// read them, and fresh log tables as targets.
class RunLog : public LocaleFixture {
protected:
    void SetUp() override
    {
        LocaleFixture::SetUp();
        auto& p = prog();
        // The expected words "Yes", "Meeting" or "An error in:" are the English texts, although
        // the locale profile is de-DE. The base set-up above resets prog(), so this must follow
        // it.
        LanguageTexts::useEnglish(p.LanguageTexts);
        testsupport::useNewLogTables();
        logModul::setLogViews(&views);

        // The fourth field tells a calendar row from a contact row.
        for (const char* f : {"Text", "Typ", "EntryID", "StartDate", "StartTime"})
            calendar.Fields().Append(f, QString(f) == "StartDate" ? adodb::adDate : adodb::adBSTR);
        // A recordset built in memory takes its fields before it is opened; appending them
        // afterwards fails.
        calendar.Open();
        calendar.AddNew();
        calendar.Fields("Text").setValue("Dentist");
        calendar.Fields("Typ").setValue("1");
        calendar.Fields("StartDate").setValue(Variant::fromDate(oledate::DateSerial(2026, 12, 24)));
        // The start time is stored as text, while the log is expected to hold a time value made
        // from it.
        calendar.Fields("StartTime").setValue("14:30");
        calendar.Update();
        for (const char* f : {"PIM", "Mobile", "LastName", "FirstName", "Company", "Phone", "PhoneWork", "PhoneMobile"})
            contacts.Fields().Append(f, adodb::adBSTR);
        contacts.Open();
        // Fields without a value here, such as Company and PhoneWork, stay Null; the choice of the
        // logged number depends on that.
        contacts.AddNew();
        contacts.Fields("LastName").setValue("Brandt");
        contacts.Fields("Phone").setValue("0301234");
        contacts.Update();
    }
    void TearDown() override
    {
        // views is a member of this test object, so the pointer has to be withdrawn before the
        // object goes away.
        logModul::setLogViews(nullptr);
        LocaleFixture::TearDown();
    }

    // Flag, counter and the three time texts are the program's own fields, which the call updates
    // in place; successive calls in a test therefore build on one another.
    void log(Recordset& table, const vb::Error& error)
    {
        auto& p = prog();
        logModul::LogEntryTransfer(table, error, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                                   p.TransferStartText, p.TransferEndText, "created", "Mobile", "Mobile",
                                   "SendSingleEntry");
    }

    // Reads the newest row: rows count from 1, so RecordCount() is the last one, while columns
    // count from 0. LogInitFields lists the columns, for example 7 for Error and 8 for ErrorDesc.
    Variant calendarLog(int ordinal)
    {
        auto& t = *prog().CalendarLogRecordset;
        return t.valueAt(t.RecordCount(), ordinal);
    }
    // The contact log has two columns fewer than the calendar log, so the error columns are 5 and
    // 6 here.
    Variant contactLog(int ordinal)
    {
        auto& t = *prog().ContactLogRecordset;
        return t.valueAt(t.RecordCount(), ordinal);
    }

    Recordset calendar;
    Recordset contacts;
    CountingViews views;
};

// Rules behind the table: a failure sets the flag to -1 in whatever state the run is; a success
// clears it only when neither a list transfer nor an automatic sync is running. The box appears
// only for a failure with all three run states at 0.
TEST_F(RunLog, PendingFlagCountersAndBoxForEachRunState)
{
    const vb::Error failure(-2147212778, "Phone busy", "ATC");
    // An error built without arguments stands for success.
    const vb::Error success;
    struct Case {
        int16_t transferRunning;
        int16_t autoSync;
        int16_t silent;
        bool failed;
        int16_t flagBefore;
        int16_t flagAfter;
        bool box;
    };
    const Case cases[] = {
        {0, 0, 0, false, -1, 0, false},   // an error-free single transfer clears the flag
        {-1, 0, 0, false, -1, -1, false}, // a pending-list transfer leaves it
        {0, -1, 0, false, -1, -1, false}, // so does an automatic sync
        {-1, -1, 0, false, -1, -1, false}, {0, 0, 0, true, 0, -1, true}, // a single failed transfer warns
        {-1, 0, 0, true, 0, -1, false},    {0, -1, 0, true, 0, -1, false},
        {-1, -1, 0, true, 0, -1, false},   {0, 0, -1, true, 0, -1, false}, // a silent run never warns
        {0, 0, -1, false, -1, 0, false},
    };
    // Kept outside the loop because TransferErrorCount is not reset between cases. Five failing
    // cases with two tables each bring it to 10.
    int16_t errors = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.transferRunning << " auto " << c.autoSync
                                        << " silent " << c.silent << " failed " << c.failed);
        auto& p = prog();
        p.TransferRunning = c.transferRunning;
        p.AutoSyncRunning = c.autoSync;
        p.GlobalCommandSilent = c.silent;
        // Set before both tables are logged, so flagAfter is the state after two calls, not one.
        p.LogPendingFlag = c.flagBefore;
        if (c.box)
            expectBox(
                "Number:-2147212778\r\nDescription:Phone busy\r\nLocation:Pelmora:Mobile:SendSingleEntry");
        const size_t boxesBefore = boxes.shown().size();
        for (Recordset* table : {&calendar, &contacts}) {
            log(*table, c.failed ? failure : success);
            // The box comes once per logged row. After the calendar's box has been checked, the
            // contact's is announced, here by the beginning of its text alone.
            if (c.box && table == &calendar) {
                ASSERT_EQ(boxes.shown().size(), boxesBefore + 1);
                EXPECT_EQ(boxes.shown().back().title, "An error in:ATC:Mobile");
                EXPECT_EQ(boxes.shown().back().style, msgbox::vbOKCancel | msgbox::vbExclamation);
                expectBox("Number:");
            }
        }
        EXPECT_EQ(p.LogPendingFlag, c.flagAfter);
        errors += c.failed ? 2 : 0;
        EXPECT_EQ(p.TransferErrorCount, errors);
        EXPECT_EQ(calendarLog(7).toString(), c.failed ? "Yes" : "No");
        EXPECT_EQ(contactLog(5).toString(), c.failed ? "Yes" : "No");
        EXPECT_EQ(calendarLog(8).toString(), c.failed ? "-2147212778: Phone busy" : "");
        EXPECT_EQ(contactLog(6).toString(), c.failed ? "-2147212778: Phone busy" : "");
    }
    // Transfer failures go to this log only: no error-log row.
    EXPECT_EQ(prog().ProgramErrorCount, 0);
    EXPECT_EQ(prog().ErrorLogRecordset->RecordCount(), 0);
    // Views are rebound for a success as for a failure: ten cases with two tables make 20 calls.
    EXPECT_EQ(views.transfer, static_cast<int>(2 * std::size(cases)));
}

// Start, end and date texts are followed over several calls: the first call sets the start text,
// which later calls leave alone, while the end text moves on.
TEST_F(RunLog, RowValuesAndTimeTexts)
{
    log(calendar, {});
    EXPECT_EQ(calendarLog(0).toString(), "Mobile");
    EXPECT_EQ(calendarLog(1).toString(), "created");
    EXPECT_EQ(calendarLog(2).toDate(), oledate::Now());
    EXPECT_EQ(calendarLog(3).toDate(), oledate::DateSerial(2026, 12, 24));
    EXPECT_EQ(calendarLog(4).toDate(), oledate::TimeSerial(14, 30, 0));
    EXPECT_EQ(calendarLog(5).toString(), "Dentist");
    EXPECT_EQ(calendarLog(6).toString(), "Meeting");
    const QString first = prog().TransferStartText;
    EXPECT_EQ(first, oledate::longTimeText(oledate::Now()));

    // Ninety minutes in milliseconds, which takes the manual clock from 10:00 to 11:30 and makes
    // start and end texts differ.
    advance(90 * 60 * 1000);
    log(contacts, {});
    EXPECT_EQ(contactLog(2).toDate(), oledate::Now());
    EXPECT_EQ(contactLog(3).toString(), "Brandt");
    EXPECT_EQ(contactLog(4).toString(), "0301234");
    EXPECT_EQ(prog().TransferStartText, first);
    EXPECT_EQ(prog().TransferEndText, oledate::longTimeText(oledate::Now()));
    EXPECT_EQ(prog().TransferDateText, oledate::shortDateText(oledate::Now()));
    EXPECT_NE(prog().TransferEndText, first);

    // A company contact is logged with its work phone; without one, with
    // the number its phone column shows, as a contact without a home number
    // is (most contacts from a phone carry only a mobile number).
    contacts.Fields("Company").setValue("Acme");
    log(contacts, {});
    EXPECT_EQ(contactLog(4).toString(), "0301234");
    contacts.Fields("PhoneWork").setValue("0409");
    log(contacts, {});
    EXPECT_EQ(contactLog(4).toString(), "0409");
    // A contact with a mobile number alone.
    for (const char* f : {"Company", "Phone", "PhoneWork"})
        contacts.Fields(f).setValue("");
    // Emptied fields must count as missing just as the Null ones did before, so the search goes on
    // to the mobile number.
    contacts.Fields("PhoneMobile").setValue("0170 5550100");
    log(contacts, {});
    EXPECT_EQ(contactLog(4).toString(), "0170 5550100");
}

// The kind is stored as a code in text form. An empty code is a memo, while an unknown one such as
// "9" is logged with an empty name and is no error.
TEST_F(RunLog, KindNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "Memo"},         {"1", "Meeting"},       {"2", "Birthday"}, {"3", "Call"},
        {"4", "anniversary"}, {"5", "important day"}, {"9", ""},
    };
    for (const auto& [typ, name] : cases) {
        SCOPED_TRACE(typ);
        calendar.Fields("Typ").setValue(typ);
        log(calendar, {});
        EXPECT_EQ(calendarLog(6).toString(), name);
    }
}

// Two ways to fail: the target log table is gone, then the source table has no fields to tell its
// kind by. Both calls return normally and leave one report each, so a broken log cannot stop a
// transfer.
TEST_F(RunLog, AFailureOfTheLogItselfIsReportedNotThrown)
{
    prog().CalendarLogRecordset.reset();
    Recordset unopened;
    EXPECT_NO_THROW(log(calendar, {}));
    EXPECT_NO_THROW(log(unopened, {}));
    ASSERT_EQ(ErrorsCode::reports().size(), 2u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, "logModul");
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "LogEntryTransfer");
}

// Text and description are joined by " : " and end with a blank; a line break of two characters
// becomes one blank. If one part is empty the separator is dropped, and with both empty nothing is
// left.
TEST_F(RunLog, ErrorLogRows)
{
    auto& p = prog();
    auto& errors = *p.ErrorLogRecordset;
    struct Case {
        QString text;
        QString description;
        QString stored;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\nthree", "desc", "one two three : desc "},
        {"", "desc", "desc "},
        {"text", "", "text "},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        logModul::LogErrorRecord(vb::Error(-1988, c.description), c.text, p.ProgramErrorCount, "Mobile",
                                 "SendSinglevCardEntry");
        const int row = errors.RecordCount();
        EXPECT_EQ(errors.valueAt(row, 0).toDate(), oledate::Now());
        EXPECT_EQ(errors.valueAt(row, 1).toString(), "-1988");
        // An empty text may be stored as Null, so both count as the empty string here.
        EXPECT_EQ(errors.valueAt(row, 2).isNull() ? QString() : errors.valueAt(row, 2).toString(), c.stored);
        EXPECT_EQ(errors.valueAt(row, 3).toString(), "Mobile");
        EXPECT_EQ(errors.valueAt(row, 4).toString(), "SendSinglevCardEntry");
    }
    EXPECT_EQ(p.ProgramErrorCount, 4);
    EXPECT_EQ(views.errors, 4);

    // The counter stops at its top; a table that takes no row still counts.
    p.ProgramErrorCount = 32766;
    // With the table closed the row cannot be written. The first call takes the counter from 32766
    // to 32767, the largest signed 16-bit value, and the second leaves it there instead of
    // wrapping to a negative number.
    p.ErrorLogRecordset->Close();
    logModul::LogErrorRecord(vb::Error(5, "d"), "t", p.ProgramErrorCount, "M", "P");
    logModul::LogErrorRecord(vb::Error(5, "d"), "t", p.ProgramErrorCount, "M", "P");
    EXPECT_EQ(p.ProgramErrorCount, 32767);

    // Without table support nothing is written or counted.
    p.ADOAvailable = 0;
    p.ProgramErrorCount = 0;
    logModul::LogErrorRecord(vb::Error(5, "d"), "t", p.ProgramErrorCount, "M", "P");
    EXPECT_EQ(p.ProgramErrorCount, 0);
}

// The column order matters to the readers above, which address the log by number.
TEST_F(RunLog, LogInitFields)
{
    auto& cal = *prog().CalendarLogRecordset;
    QStringList names;
    for (int i = 0; i < cal.Fields().Count(); ++i)
        names << cal.Fields(i).Name();
    EXPECT_EQ(names.join(' '), "Transfer Action SynchDate Date Time Text Typ Error ErrorDesc");
    // The defined size does not shorten the stored text: the run-state test reads "-2147212778:
    // Phone busy" back whole from this column.
    EXPECT_EQ(cal.Fields(8).DefinedSize(), 4);
    EXPECT_EQ(prog().ContactLogRecordset->Fields().Count(), 7);
    EXPECT_EQ(prog().ErrorLogRecordset->Fields(4).Name(), "Proc");
    // A second set-up fails on the open tables and is reported.
    logModul::LogInit(cal, *prog().ContactLogRecordset, *prog().ErrorLogRecordset);
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "LogInit");
}

} // namespace
