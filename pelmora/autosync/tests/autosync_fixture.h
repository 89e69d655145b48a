/*
 * Builds a home for a test: a phone image and a PIM store on disk, the global program state wired
 * to both, and adapters that lead the phone code to the real Outlook and sync functions. fresh()
 * makes new data and ends in reopen(), which rebuilds only the state, so the same data can be
 * synced again as after a restart. Options are set after reopen(), because it discards what prog()
 * held. Windows and services are handed over as raw pointers to fixture members; what a run did is
 * read back from the dumps, the logs and the recorded window calls.
 */
#pragma once
// Shared set-up of the automatic sync's tests: a simulated phone made from a
// fixture image and a PIM store made for each run, the program's tables and
// state over both, and recording stand-ins for the windows.

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/autosync/autosync_window.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/reports.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/mobfile_settlement.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/phone_texts.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/phoneread/testing/recording_progress.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/conversions.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/system/clock.h"
#include "platform/testsupport/testenv.h"

#include "random_entries.h"

#include <QDir>
#include <QFile>

#include <map>
#include <memory>
#include <vector>

namespace autosynctest {

using adodb::Recordset;

// The appointments in a phone image's dump.
inline int events(const QString& dump)
{
    // Counts opening markers: a dump with three BEGIN:VEVENT lines gives 3, and entries of another
    // kind add nothing.
    return int(dump.count(QStringLiteral("BEGIN:VEVENT")));
}

// The progress window.
using Progress = phonetesting::RecordingProgress;

// The phone reads' view of the Outlook side, over the real Outlook access.
struct OutlookSide : Mobile::OutlookSide {
    void SearchingforaOutlookEntry(Recordset& calendar) override
    {
        // prog() is asked at the call, so the one adapter object keeps serving after reopen() has
        // put in another OutlookApp or contact folder.
        MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar);
    }
    void vCardSearchingforOutlookEntry(Recordset& contacts) override
    {
        MOSOutlook::vCardSearchingforOutlookEntry(contacts, prog().OLContactFolder);
    }
    bool RemoveEntryFromOutlook(Recordset& table) override
    {
        return MOSOutlook::RemoveEntryFromOutlook(table, prog().OLContactFolder);
    }
    void rebuildOutlookContacts(Recordset& table) override
    {
        // The clearing has to come first; after the read it would work on the rows just fetched.
        MOSOutlook::ClearOutlookFromGrid(table, 0);
        MOSOutlook::vCardReadOutlook(-1, prog().OLContactFolder, table, 0);
    }
};

// The services the program installs at its start that the contact
// snapshot's settlement of a same-name pair uses: the matching rule and the
// store's writers; and the contact pair merge's writers, installed as the
// program installs them.
struct ProgramServices : Mobile::OutlookWriters, Mobile::SyncEngine {
    bool WriteOutlookEntry(Recordset& table, bool& isNew) override
    {
        // The store's writers take -1 for true and 0 for false.
        int16_t flag = isNew ? -1 : 0;
        return MOSOutlook::WriteOutlookEntry(table, flag);
    }
    bool vCardWriteOutookEntry(Recordset& table, bool& isNew) override
    {
        int16_t flag = isNew ? -1 : 0;
        return MOSOutlook::vCardWriteOutookEntry(table, flag, prog().OLContactFolder);
    }
    bool RemoveEntryFromOutlook(Recordset& table) override
    {
        return MOSOutlook::RemoveEntryFromOutlook(table, prog().OLContactFolder);
    }
    bool GetFreeMobileEntryID(Recordset& table, int16_t& index, const QSet<int>& alsoUsed) override
    {
        // Verwaltung takes the set by pointer; from here it is never null, at most empty.
        return Verwaltung::GetFreeMobileEntryID(table, index, &alsoUsed);
    }
    void vCalClearAfterMobileError() override { Verwaltung::vCalClearAfterMobileError(); }
    void vCardClearAfterMobileError(int16_t& noGridRefresh, int16_t& dropAll) override
    {
        // Any nonzero value counts as true, -1 as well as 1, and the caller's two variables keep
        // their values.
        Verwaltung::vCardClearAfterMobileError(noGridRefresh != 0, dropAll != 0);
    }
    bool vCardFindCompare(Recordset& search, Recordset& row) override
    {
        return Verwaltung::vCardFindCompare(search, row);
    }
    // Registers this object under both of its interfaces by raw pointer, so it must outlive every
    // run that uses them. reopen() calls it each time, after the store and the state are in place.
    void install()
    {
        Mobile::setOutlookWriters(this);
        Mobile::setSyncEngine(this);
        MOSOutlook::setSnapshotStep(Allgemein::MobFileAuswertung);
        MOSOutlook::installContactPairWriters();
    }
};

// The main window as the run sees it.
struct Window : AutoSync::RunWindow, SyncViewLink, Mobile::PhoneWindowLink {
    // Grows in call order through the whole test. Neither fresh() nor reopen() empties it, so a
    // check on one run among several has to allow for the earlier entries.
    QStringList calls;
    // Both stay 0 until a picker is set. reopen() does not copy the program's sync window here, so
    // a main window run calls setPickers() first.
    oledate::Date start = 0, end = 0;
    oledate::Date startPicker() override { return start; }
    oledate::Date endPicker() override { return end; }
    void setPickers(oledate::Date s, oledate::Date e) override
    {
        start = s;
        end = e;
    }
    // The assignment is also the result: the caller gets the parsed date that the start picker now
    // holds, while the end picker is left alone.
    oledate::Date setStartPickerText(const QString& text) override { return start = oledate::CDate(text); }
    void ClearGrid() override
    {
        // Recorded before the row count is looked at, so clearing an empty grid shows up too.
        calls << QStringLiteral("clear");
        auto& p = prog();
        // A nonzero flag picks the contact grid, 0 the calendar grid; the other one keeps its
        // rows.
        auto& t = p.ContactsViewFlag ? *p.ContactGridRecordset : *p.CalendarGridRecordset;
        if (t.RecordCount() > 0)
            PLMADODB::ClearRecordSet(t);
    }
    void refreshGrid(int16_t view) override { calls << QStringLiteral("refresh %1").arg(view); }
    void commitGrid(int16_t) override {}
    void setBusyCursor(bool busy) override { calls << QStringLiteral("cursor %1").arg(busy); }
    void showSummary() override { calls << QStringLiteral("summary"); }
    void EntryBackround() override { calls << QStringLiteral("background"); }
    void rebindGrid(int16_t) override {}
    void SetProgressStatus() override {}
    void detachGrid(int16_t) override {}
    void bindGrid(int16_t, Recordset&) override {}
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString&, const QString&, bool) override {}
    void SetMenus_Click() override {}
};

using phonetesting::card;
using phonetesting::vcs;
// A meeting on 2026-<month>-<day> at 10:00.
inline QString meeting(int month, int day, const QString& text)
{
    // Month and day are padded to two digits: 3 and 4 give 20260304, where unpadded numbers would
    // give 202634, which is no date.
    return phonetesting::meeting(
        QStringLiteral("2026%1%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')), text);
}

class AutoSyncTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        // Today is Monday 2026-03-02.
        platform::Clock::setManual(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        locale::setProfile(QStringLiteral("de-DE"));
        // A fatal failure inside a called function ends only that function; the wrapper ends
        // SetUp() as well, so no home is built without the port.
        ASSERT_NO_FATAL_FAILURE(phonetesting::setPort());
        // Errors reach the error log as in the program.
        ErrorsCode::installErrorRoutine(true);
        fresh(QStringLiteral("run"));
    }
    void TearDown() override
    {
        // The state goes first because it holds the application and contact folder taken from the
        // store. The global settings follow, and the base class, which SetUp() started first, is
        // closed last.
        prog().reset();
        store.reset();
        image.reset();
        rlx::unregisterServer();
        platform::Clock::setSystem();
        ErrorsCode::installErrorRoutine(false);
        TestEnv::TearDown();
    }

    // Override this for a larger phone, as a test with 300 calendar places and 300 contacts does.
    // fresh() asks for it from SetUp(), when the test object is complete, so the override already
    // applies to the first image.
    virtual rlx::PhoneDescription description() const { return phoneWithRoom(12, 8); }
    // A phone with calendar places 1 to `calendarPlaces` and room for
    // `contacts` contacts.
    static rlx::PhoneDescription phoneWithRoom(int calendarPlaces, int contacts)
    {
        rlx::PhoneDescription d;
        d.calendarFirst = 1;
        d.calendarLast = calendarPlaces;
        d.phonebookCapacity = contacts;
        return d;
    }

    // A new phone image and store under `name`, and a program that has read
    // nothing yet.
    void fresh(const QString& name)
    {
        // Lets go of the old home in the same order as TearDown(), before a new one is opened.
        // Each name has its own folder under home(), so a test that builds several homes gives
        // each a different name.
        prog().reset();
        store.reset();
        image.reset();
        const QString dir = home() + u'/' + name;
        QDir().mkpath(dir);
        image = std::make_unique<rlx::PhoneImage>(rlx::PhoneImage::create(dir + QStringLiteral("/phone"), description()));
        rlx::registerServer(dir + QStringLiteral("/phone"));
        store = std::make_unique<outlook::PimStore>(dir + QStringLiteral("/pim.sqlite"), true);
        // Last, since the state is wired to the store's application and contact folder.
        reopen();
    }
    // The program's state over the same phone and store, as a new start.
    void reopen()
    {
        // Image and store are kept, so what an earlier run wrote to them is still there. Sync
        // options, log rows and a progress window of the test's own are not carried over and must
        // be set or read with that in mind.
        prog().reset();
        auto& p = prog();
        LanguageTexts::useEnglish(p.LanguageTexts);
        ErrorsCode::clearReports();
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        RLX::SetMobilePaths(p.MobilePaths);
        // In these formats nn is the minute, because mm already stands for the month.
        p.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        p.DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn");
        p.TimeFormatName = QStringLiteral("hh:nn");
        p.ADOAvailable = -1;
        p.UseRLX = 1;
        p.SaveTyp = 1;
        p.SyncTermine = 64;
        p.SyncAlarmAnzahl = 50;
        // Runs are silent by default; a test of the main window's run sets this to 0 after
        // reopen().
        p.GlobalCommandSilent = -1;
        p.OutlookApp = store->application();
        p.OutlookAvailable = -1;
        p.OutlookName = QStringLiteral("Outlook");
        p.OLContactFolder = ns()->GetDefaultFolder(outlook::olFolderContacts);
        // Starts on the day the clock is held at and ends seven days later. The date stands here,
        // in SetUp() and in fillAtRandom(), so the three must be changed together.
        p.SyncWindowStart = oledate::DateSerial(2026, 3, 2);
        p.SyncWindowEnd = oledate::DateSerial(2026, 3, 9);
        // The same window object serves as the sync views and, below, as the phone's window link.
        // It is not installed as the run window: a test that needs that calls
        // AutoSync::setRunWindow() itself.
        p.SyncViews = &window;
        Mobile::setProgressWindow(&progress);
        Mobile::setOutlookSide(&outlookSide);
        Mobile::setPhoneWindowLink(&window);
        services.install();
    }

    // A complete sync over the next two weeks, as the tests of a whole run
    // choose it.
    static void chooseCompleteSyncOfTwoWeeks()
    {
        // Writes to the current state, so it belongs after reopen() and before the run.
        auto& p = prog();
        p.SyncTyp = 4;
        p.SyncZeitraum = 4;
        p.SyncTageWochenMonate = 1;
        p.SyncnaechstenAnzahl = 2;
    }

    // Goes through the current store at each call. Folders and items fetched before a fresh()
    // belong to the store it replaced.
    com::ComPtr<outlook::NameSpace> ns() { return store->application()->GetNamespace(QStringLiteral("MAPI")); }
    // A store and a phone filled at random from the seed
    // (random_entries.h): 90 appointments and 80 contacts, 50 calendar
    // entries and 40 cards.
    void fillAtRandom(uint32_t seed)
    {
        // One generator feeds the four lists in turn, so a seed repeats the same home. Changing a
        // count or the order of the lists also changes what the later ones draw.
        randomentries::Rng r(seed);
        const oledate::Date today = oledate::DateSerial(2026, 3, 2);
        const auto& t = prog().LanguageTexts;
        auto calendar = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        for (const randomentries::StoreAppointment& a :
             randomentries::storeAppointments(r, 90, today, {t[525], t[961], t[960]}, t[526])) {
            auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(calendar->Add());
            item->setSubject(a.subject);
            item->setStart(a.start);
            item->setEnd(a.end);
            item->setMeetingStatus(a.meetingStatus);
            if (!a.categories.isEmpty())
                item->setCategories(a.categories);
            item->setAllDayEvent(a.allDay);
            // A negative value means no reminder; 0 is a real one, due at the start itself.
            if (a.reminder >= 0) {
                item->setReminderSet(true);
                item->setReminderMinutesBeforeStart(a.reminder);
            }
            if (a.series) {
                auto pattern = item->GetRecurrencePattern();
                pattern->setRecurrenceType(a.pattern.type);
                pattern->setInterval(a.pattern.interval);
                // Zero marks a part the pattern does not use, and the setter is then skipped so
                // that the pattern keeps its own default. In Outlook a weekly series, for
                // instance, has weekdays but no day of the month.
                if (a.pattern.dayOfWeekMask)
                    pattern->setDayOfWeekMask(a.pattern.dayOfWeekMask);
                if (a.pattern.dayOfMonth)
                    pattern->setDayOfMonth(a.pattern.dayOfMonth);
                if (a.pattern.monthOfYear)
                    pattern->setMonthOfYear(a.pattern.monthOfYear);
                if (a.pattern.instance)
                    pattern->setInstance(a.pattern.instance);
                if (!a.pattern.deleted.empty())
                    pattern->setDeletedOccurrences(a.pattern.deleted);
                pattern->setPatternStartDate(a.pattern.patternStart);
                pattern->setStartTime(oledate::TimePart(a.start));
                // Dates count in days, so the difference times 1440 is minutes: 1/24 gives 60. It
                // is rounded because the subtraction may yield 59.9999, which a plain cast would
                // cut to 59.
                pattern->setDuration(int32_t(std::lround((a.end - a.start) * 1440)));
                if (a.pattern.occurrences)
                    pattern->setOccurrences(a.pattern.occurrences);
                if (a.pattern.patternEnd)
                    pattern->setPatternEndDate(*a.pattern.patternEnd);
            }
            // Saved once, after the pattern, so the appointment and its series are stored
            // together.
            item->Save();
        }
        auto contacts = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (const randomentries::StoreContact& c : randomentries::storeContacts(r, 80)) {
            auto item = contacts->Add();
            for (const auto& [prop, value] : c.values)
                item->set(prop, value);
            item->Save();
        }
        // Counted up before use, so the places are 1 to 50, matching calendarFirst. The phone
        // needs room for these and for 40 cards; the default of 12 places and 8 contacts is too
        // small, so such a test overrides description().
        int index = 0;
        for (const QString& text : randomentries::phoneCalendar(r, 50, today))
            ASSERT_EQ(image->addCalendarEntry(++index, text), com::S_OK) << text.toStdString();
        for (const QString& text : randomentries::phoneCards(r, 40))
            ASSERT_EQ(image->addCard(text), com::S_OK) << text.toStdString();
    }
    // The start is a date number and the length is added as a fraction of a day: 60 minutes are 60
    // / 1440, about 0.0417. The id is read after Save(), since Outlook gives an item its id only
    // then.
    QString addAppointment(const QString& subject, double start, int minutes = 60)
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(items->Add());
        item->setSubject(subject);
        item->setStart(start);
        item->setEnd(start + minutes / 1440.0);
        item->Save();
        return item->EntryID();
    }
    // Fills the home number alone, so a contact made here has exactly one number; tests that count
    // numbers to find doubled entries build on that.
    void addContact(const QString& last, const QString& first, const QString& phone)
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        auto item = std::dynamic_pointer_cast<outlook::ContactItem>(items->Add());
        item->setLastName(last);
        item->setFirstName(first);
        item->set(outlook::Prop::HomeTelephoneNumber, phone);
        item->Save();
    }
    // The hour becomes a fraction of the day: 15 adds 0.625, and the default 10 adds about 0.4167.
    static double at(int y, int m, int d, int h = 10) { return oledate::DateSerial(y, m, d) + h / 24.0; }

    QString phoneDump() const
    {
        QString text;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
        // failure the test goes on with whatever text there is.
        EXPECT_EQ(image->dump(&text), com::S_OK);
        return text;
    }
    QString storeDump() const { return store->dump(false); }
    // Both sides as one text.
    QString sides() const { return QStringLiteral("== phone\n") + phoneDump() + QStringLiteral("== store\n") + storeDump(); }

    // The rows the logs hold (transfers of both kinds and errors).
    static int logRows()
    {
        // Covers the time since the last reopen(). A repeated sync is expected to give 0: nothing
        // carried, no error logged.
        const auto& p = prog();
        return p.CalendarLogRecordset->RecordCount() + p.ContactLogRecordset->RecordCount();
    }
    // Errors the run logged (the error log keeps its newest row unsaved).
    static int errorRows() { return prog().ProgramErrorCount; }
    // Transfer log rows of both kinds that carry an error number.
    static int failedTransfers()
    {
        int failed = 0;
        for (Recordset* log : {prog().CalendarLogRecordset.get(), prog().ContactLogRecordset.get()}) {
            // Looked up in each log separately, so the column need not stand at the same place in
            // both.
            const int error = log->Fields().indexOf(QStringLiteral("Error"));
            for (int row = 1; row <= log->RecordCount(); ++row) {
                const QString number = log->valueAt(row, error).toString();
                // An empty value and 0 both mean success. Rows holding an empty value, 0 and 7 add
                // one failure.
                failed += !number.isEmpty() && number != u"0";
            }
        }
        return failed;
    }
    static QString errorText() { return testsupport::reportText(); }

    // Compares `text` with the golden file `name` in the tests' data folder.
    static void golden(const QString& name, const QString& text)
    {
        // PLM_GOLDEN_DIR must expand to a string literal, because it is joined with the slash at
        // compile time.
        testsupport::expectGolden(testsupport::sourcePath(QStringLiteral(PLM_GOLDEN_DIR "/")) + name, text);
    }

    // fresh() replaces the image and the store. The four objects below stay the same for the whole
    // test, as the program holds their addresses.
    std::unique_ptr<rlx::PhoneImage> image;
    std::unique_ptr<outlook::PimStore> store;
    Progress progress;
    OutlookSide outlookSide;
    ProgramServices services;
    Window window;
};

} // namespace autosynctest
