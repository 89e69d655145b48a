#pragma once
// Shared set-up of the phone read and delete tests: a simulated phone made
// from a fixture image, the tables, and recording stand-ins for the progress
// window, the main window and the Outlook side.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/phone_texts.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/phoneread/testing/recording_progress.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <map>
#include <vector>

namespace phonereadtest {

using adodb::Recordset;
using vb::Variant;
using Values = std::vector<std::pair<const char*, Variant>>;

using phonetesting::card;
using phonetesting::vcs;
// A meeting on 2026-03-<day> at 10:00 with the text.
inline QString meeting(int day, const QString& text)
{
    // The day is padded to two digits, as the date has no separators: day 7 gives 20260307. The
    // range is not checked here.
    return phonetesting::meeting(QStringLiteral("202603%1").arg(day, 2, 10, QLatin1Char('0')), text);
}

// The progress window.
using Progress = phonetesting::RecordingProgress;

// The Outlook side: records the look-ups; deletions answer `removeOk`.
struct Outlook : Mobile::OutlookSide {
    int calendarLookups = 0, contactLookups = 0, removals = 0, rebuilds = 0;
    // Set to false to make the Outlook deletion fail; the attempt still counts in `removals`.
    bool removeOk = true;
    void SearchingforaOutlookEntry(Recordset&) override { ++calendarLookups; }
    void vCardSearchingforOutlookEntry(Recordset&) override { ++contactLookups; }
    bool RemoveEntryFromOutlook(Recordset&) override
    {
        ++removals;
        return removeOk;
    }
    void rebuildOutlookContacts(Recordset&) override { ++rebuilds; }
};

// The main window: grids and cursor recorded; the calendar deletion deletes
// the sides whose flag is cleared, as the main window does.
struct Window : Mobile::ReadWindow, Mobile::PhoneWindowLink, SyncViewLink {
    std::vector<QString> calls;
    std::map<QString, bool> tools;
    // Not owned; SetUp points it to the fixture's Outlook. While it is null, EntryDelete leaves
    // out the Outlook deletion.
    Outlook* outlook = nullptr;
    // A balance, not a flag: it is back at 0 once each switch-on has had its switch-off.
    int busy = 0;

    void setBusyCursor(bool on) override { busy += on ? 1 : -1; }
    void showReadGrid(int16_t view, bool rebind, int16_t column) override
    {
        // The flag is written as 0 or 1, so view 0, rebind true and column 2 are kept as "grid 0 1
        // 2".
        calls.push_back(QStringLiteral("grid %1 %2 %3").arg(view).arg(rebind).arg(column));
    }
    // With no cell to read, gridCells in vcard_merge.cpp gives up and the cursor of the contact
    // table stays where it is.
    bool cardGridCell(int16_t, QString&) override { return false; }
    // A cleared PIM or Mobile flag orders the deletion of that side. EntryType 1 has no phone side
    // and 2 no Outlook side, so these skip the call. Example: type 3 with PIM set and Mobile
    // cleared is removed from the phone and stays in the table as type 1.
    bool EntryDelete(Recordset& t, bool) override
    {
        using namespace rowaccess;
        const int16_t type = int16_t(number(t, "EntryType"));
        const bool pim = flag(t, "PIM");
        const bool mobile = flag(t, "Mobile");
        // The phone comes first: when it fails, the call ends before Outlook is asked and before
        // the row is changed here.
        if (!mobile && type != 1 && !Mobile::RemoveEntryFromMobile(t)) {
            Verwaltung::vCalClearAfterMobileError();
            return false;
        }
        if (!pim && type != 2 && outlook)
            outlook->RemoveEntryFromOutlook(t);
        // Key and series flag are read before Delete, because the row is gone afterwards and the
        // loop below moves the cursor.
        const QString key = text(t, "EntryID");
        const bool series = flag(t, "IsRecurring");
        if (!pim && !mobile) {
            t.Delete();
            // The other rows of a series go with it.
            if (series)
                for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
                    if (text(t, "EntryID") == key)
                        t.Delete();
        } else {
            set(t, "EntryType", Variant(int16_t(pim ? 1 : 2)));
        }
        t.UpdateBatch();
        return true;
    }
    void setStatusPanel(const QString&, const QString&, const QString&) override {}
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override
    {
        // Keeps just the last state of a tool, under "band/tool".
        tools[band + u'/' + tool] = enabled;
    }
    void SetMenus_Click() override {}
    void rebindGrid(int16_t view) override { calls.push_back(QStringLiteral("rebind %1").arg(view)); }
    void SetProgressStatus() override {}
    void detachGrid(int16_t) override {}
    void bindGrid(int16_t, Recordset&) override {}
};

class PhoneReadTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        // The tables must exist before calendar() and contacts() dereference them. A fatal failure
        // here makes the test framework skip the test body.
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        imageDir = home() + QStringLiteral("/phone");
        image = std::make_unique<rlx::PhoneImage>(phonetesting::makePhone(imageDir, description()));
        // A fatal failure inside a helper ends only the helper; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(phonetesting::setPort());
        prog().SaveTyp = 1;
        window.outlook = &outlook;
        Mobile::setProgressWindow(&progress);
        // One Window object serves as read window, phone link and sync view, so the calls of all
        // three end in the same records.
        Mobile::setReadWindow(&window);
        Mobile::setOutlookSide(&outlook);
        Mobile::setPhoneWindowLink(&window);
        prog().SyncViews = &window;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the program state, then the phone server, and the
        // base class last.
        prog().reset();
        rlx::unregisterServer();
        FreshProgram::TearDown();
    }
    // Called from SetUp, when the object is complete, so an override in a derived test decides
    // which phone is made.
    virtual rlx::PhoneDescription description() const
    {
        return phonetesting::calendarPlaces(1, 20);
    }

    void addCal(int index, const QString& text)
    {
        ASSERT_EQ(image->addCalendarEntry(index, text), com::S_OK);
    }
    QString addCard(const QString& text)
    {
        QString name;
        // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form.
        EXPECT_EQ(image->addCard(text, &name), com::S_OK);
        return name;
    }
    void fault(const QString& rule)
    {
        QString error;
        ASSERT_TRUE(image->addFaultRules({rule}, &error)) << error.toStdString();
    }
    // A file of the image written as it is (also an empty or broken one).
    void writeImageFile(const QString& relative, const QByteArray& bytes) const
    {
        QFile f(imageDir + u'/' + relative);
        // Goes past the image's own add functions, so that names and contents they would not
        // produce can be placed. The folder must exist, as QFile creates no folders.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    Recordset& calendar() { return *prog().CalendarGridRecordset; }
    Recordset& contacts() { return *prog().ContactGridRecordset; }
    int contactsWorkRows() const { return prog().ContactWorkRecordset->RecordCount(); }

    // Each row as "field=value" texts of the given fields, in table order.
    static QStringList rows(Recordset& t, const std::vector<const char*>& fields)
    {
        QStringList out;
        // MoveFirst on an empty recordset is an error in ADO, so an empty table is answered
        // beforehand.
        if (t.RecordCount() == 0)
            return out;
        // Leaves the cursor behind the last row; a test that needs a current row has to move it
        // again.
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext()) {
            QStringList row;
            for (const char* f : fields)
                row << QString::fromLatin1(f) + u'=' + rowaccess::text(t, f);
            out << row.join(u' ');
        }
        return out;
    }
    // A row placed in the grid table as the Outlook read leaves it.
    static void addRow(Recordset& t, bool contact, const Values& values)
    {
        contact ? PLMADODB::vCardCreateNewRecord(t) : PLMADODB::vCalCreateNewRecord(t);
        for (const auto& [f, v] : values)
            t.Fields(f).setValue(v);
        t.Update();
    }
    std::vector<QString> reportedModules() const
    {
        std::vector<QString> out;
        // In the order of reporting, as for instance "RLX.GetSingleMobileEntry".
        for (const auto& r : ErrorsCode::reports())
            out.push_back(r.modul + u'.' + r.proc);
        return out;
    }

    QString imageDir;
    std::unique_ptr<rlx::PhoneImage> image;
    Progress progress;
    Outlook outlook;
    Window window;
};

} // namespace phonereadtest
