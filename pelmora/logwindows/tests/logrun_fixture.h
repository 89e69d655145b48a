/*
 * Sets up fresh log tables and source tables for each test and feeds rows through the program's
 * own logging calls. A helper adds a row to a source table and passes that table on to logModul,
 * which writes the log; counters, flags and date texts live in the shared program state, where the
 * windows and the log file find them. The forms are single instances that outlast a test, so they
 * are unloaded at its end. A derived fixture needs this SetUp to have run before it logs.
 */
#pragma once
// A run of Pelmora as the log windows see it: English texts, the three log
// tables bound to the detail log window, a calendar and a contact table to
// log from, and a scripted run of successful and failed transfers and
// program errors whose user texts need escaping in RTF.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/log_tables.h"
#include "pelmora/foundation/tests/locale_fixture.h"
#include "pelmora/logwindows/checkform.h"
#include "pelmora/logwindows/log_form.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screen.h"
#include "platform/oledate/oledate.h"

#include <QImage>

// Tests derive from this class and either call scriptedRun() for a known mix of results or log
// single rows with the helpers.
class LogRunFixture : public LocaleFixture {
protected:
    void SetUp() override
    {
        LocaleFixture::SetUp();
        forms::ensureApplication();
        ProgramState& p = prog();
        LanguageTexts::useEnglish(p.LanguageTexts);
        p.HomeDir = QStringLiteral("c:\\Pelmora");
        // The order matters: the new tables must exist before the detail window is bound to them,
        // or it would show those of an earlier test.
        testsupport::useNewLogTables();
        logModul::setLogViews(&log_Form::instance());
        log_Form::instance().bindLogTables();
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::darkCyan);
        forms::pictures::add(QStringLiteral("CVN62_16"), icon, forms::pictures::Kind::Icon);

        // Fields have to be appended before Open(). Only StartDate is a real date; StartTime is
        // text such as "09:30".
        for (const char* f : {"Text", "Typ", "EntryID", "StartDate", "StartTime"})
            calendar.Fields().Append(f, QString(f) == "StartDate" ? adodb::adDate : adodb::adBSTR);
        calendar.Open();
        for (const char* f : {"PIM", "Mobile", "LastName", "FirstName", "Company", "Phone", "PhoneWork"})
            contacts.Fields().Append(f, adodb::adBSTR);
        contacts.Open();
    }
    void TearDown() override
    {
        logSummaryForm::instance().Unload();
        log_Form::instance().Unload();
        CheckForm::instance().Unload();
        logModul::setLogViews(nullptr);
        // A report left over fails the test, so tests that expect one clear it first. The message
        // is evaluated only on failure, which is why front() is not called on an empty list.
        EXPECT_TRUE(ErrorsCode::reports().empty()) << ErrorsCode::reports().front().proc.toStdString();
        LocaleFixture::TearDown();
    }

    void logCalendar(const QString& text, const QString& typ, int day, const QString& time,
                     const vb::Error& error, const QString& action)
    {
        // After Update() the new row is the current one, and the table is handed to log() in that
        // position. The day falls in December 2026, so 14 gives 14.12.2026.
        calendar.AddNew();
        calendar.Fields("Text").setValue(text);
        calendar.Fields("Typ").setValue(typ);
        calendar.Fields("StartDate").setValue(vb::Variant::fromDate(oledate::DateSerial(2026, 12, day)));
        calendar.Fields("StartTime").setValue(time);
        calendar.Update();
        log(calendar, error, action);
    }
    void logContact(const QString& name, const QString& phone, const vb::Error& error, const QString& action)
    {
        contacts.AddNew();
        contacts.Fields("LastName").setValue(name);
        contacts.Fields("Phone").setValue(phone);
        contacts.Update();
        log(contacts, error, action);
    }
    void log(adodb::Recordset& table, const vb::Error& error, const QString& action)
    {
        // The program state's own fields go into each call, so successive calls add up to one run.
        ProgramState& p = prog();
        logModul::LogEntryTransfer(table, error, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                                   p.TransferStartText, p.TransferEndText, action, QStringLiteral("Mobile"),
                                   QStringLiteral("Mobile"), QStringLiteral("SendSingleEntry"));
    }
    void logProgramError(int32_t number, const QString& description, const QString& text, const QString& proc)
    {
        // Text and description end up in one column: "Entry 12 unreadable" and "Not found" read
        // "Entry 12 unreadable : Not found ".
        vb::Error e;
        e.Number = number;
        e.Description = description;
        logModul::LogErrorRecord(e, text, prog().ProgramErrorCount, QStringLiteral("RLX"), proc);
    }
    static vb::Error failure(int32_t number, const QString& description)
    {
        // Builds the error of a failed transfer; passing {} in its place logs a successful one.
        vb::Error e;
        e.Number = number;
        e.Description = description;
        e.Source = QStringLiteral("Pelmora");
        return e;
    }

    // Three calendar and three contact transfers (one of each failed, a pending
    // list runs so no box comes) and two program errors.
    void scriptedRun()
    {
        // Leaves six transfers, two of them failed, so the summary tells 4 transferred, 2 transfer
        // errors and 2 program errors. Tests rely on these numbers and on the exact texts.
        ProgramState& p = prog();
        p.TransferRunning = -1;
        // In the log rows these two texts read "created" and "changed".
        const QString t529 = p.LanguageTexts[529], t530 = p.LanguageTexts[530];
        logCalendar(QStringLiteral("Zahnarzt {Müller}"), QStringLiteral("1"), 14, QStringLiteral("09:30"), {},
                    t529);
        logCalendar(QStringLiteral("C:\\Projekte\\Plan"), QString(), 15, QStringLiteral("14:00"),
                    failure(-2147213292, QStringLiteral("Phone memory full")), t529);
        logCalendar(QStringLiteral("Geburtstag Zoë"), QStringLiteral("2"), 20, QString(), {}, t530);
        logContact(QStringLiteral("Brandt"), QStringLiteral("+49 30 1234"), {}, t529);
        logContact(QStringLiteral("Øster {Co}"), QStringLiteral("0301 555"),
                   failure(-2147213287, QStringLiteral("Invalid character in text")), t530);
        logContact(QStringLiteral("Ngô Bảo"), QStringLiteral("0172 99"), {}, t529);
        p.TransferRunning = 0;
        logProgramError(-2147213290, QStringLiteral("Not found"), QStringLiteral("Entry 12 unreadable"),
                        QStringLiteral("GetSingleMobileEntry"));
        // The line break inside the text is deliberate: in the log file it has to become a blank,
        // or the row would split.
        logProgramError(462, QStringLiteral("The remote server machine does not exist"),
                        QStringLiteral("Link lost\r\nat {index} 7"),
                        QStringLiteral("ATCGetSingleMobileEntry"));
    }

    // Members, so each test starts with empty tables, while rows add up over the calls within one
    // test.
    adodb::Recordset calendar;
    adodb::Recordset contacts;
};
