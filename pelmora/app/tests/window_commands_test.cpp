// The main window's commands over the real grids, phone image and PIM store,
// at the edges a user meets: a command while a cell edit is pending, the
// queue's questions, a new date range, a contact put on the phone from the
// grid, and a phone clear cancelled part-way.

#include "running_program.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/loaded_forms.h"

#include <QFile>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class WindowCommands : public RunningProgram {
protected:
    // Each calendar row as "text | start | PIM | Mobile", sorted: what the
    // calendar table shows, whatever its order.
    static QStringList calendarRows()
    {
        QStringList out;
        adodb::Recordset& t = *prog().CalendarGridRecordset;
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            out << QStringLiteral("%1 | %2 | %3 | %4")
                       .arg(rowaccess::text(t, "Description"), rowaccess::text(t, "Start"))
                       .arg(rowaccess::flag(t, "PIM"))
                       .arg(rowaccess::flag(t, "Mobile"));
        out.sort();
        return out;
    }
    // The snapshot's MobileIDs, one per line (its first field).
    QStringList snapshotIds() const
    {
        QFile file(platform::mapPath(prog().HomeDir + QStringLiteral("\\MobFile.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no MobFile.txt>")};
        QStringList ids;
        for (QString line : Allgemein::snapshotText(file.readAll()).text.split(QStringLiteral("\r\n"))) {
            if (line.startsWith(u'"'))
                line.remove(0, 1);
            if (!line.isEmpty() && line != u"\"")
                ids << line.section(u'\t', 0, 0);
        }
        ids.sort();
        return ids;
    }
    QStringList phoneCards() const
    {
        QStringList names = QDir(phoneDir() + QStringLiteral("/telecom/pb")).entryList({QStringLiteral("*.vcf")});
        names.sort();
        return names;
    }
};

// "Open" while a cell edit of either grid is still pending does nothing: the
// command frame stores the cell edit but leaves the row, and with it the
// change log, open. The edit is written when the user leaves the row.
TEST_F(WindowCommands, OpenWhileACellEditIsPendingDoesNothing)
{
    start();
    struct Case {
        const char* name;
        bool contacts;
        const char* field;
        const char* value;
        int col;
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {"calendar text", false, "Description", "Buy train tickets", 7, "Buy ferry tickets", "DESCRIPTION:Buy ferry tickets"},
        {"contact first name", true, "LastName", "Okafor", 4, "Danny", "N:Okafor;Danny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.contacts ? "vCardView" : "vCalView");
        run(c.contacts ? "PLMReadMobileCard" : "PLMReadMobileCal");
        forms::Grid& grid = c.contacts ? main().GridEXCard : main().GridEXCal;
        adodb::Recordset& table = c.contacts ? *prog().ContactGridRecordset : *prog().CalendarGridRecordset;
        typeInto(grid, gridRow(table, c.field, QString::fromUtf8(c.value)), c.col, QString::fromUtf8(c.typed), false);
        bool opened = false;
        auto closer = forms::drive::whenShownModally(
            [&]() -> forms::Form& {
                return c.contacts ? static_cast<forms::Form&>(ContactEdit::instance()) : MobileEntry::instance();
            },
            [&] {
                opened = true;
                prog().EntryEditorLoaded = 0;
                (c.contacts ? static_cast<forms::Form&>(ContactEdit::instance()) : MobileEntry::instance()).Unload();
            });
        run("PLMOpenEntry");
        EXPECT_FALSE(opened);
        EXPECT_FALSE(gridEdit().CellChangeLog.isEmpty());
        EXPECT_FALSE(phoneDump().contains(QString::fromUtf8(c.written)));
        // Leaving the row writes the edit.
        grid.Update();
        EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
        EXPECT_EQ(phoneDump().count(QString::fromUtf8(c.written)), 1);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// The queue's question "Transfer now?", asked before a read and on closing,
// carries the program's title like every box of the program.
TEST_F(WindowCommands, TheQueueQuestionsCarryTheProgramTitle)
{
    start();
    prog().SaveTyp = 2;
    run("PLMReadMobileCal");
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Team lunch")), 7, QStringLiteral("Team lunch outside"));
    ASSERT_EQ(rows(prog().CalendarPendingRecordset), 1);
    const QString question = QStringLiteral("Changes not yet transferred. Transfer now?");
    expectBox(question, msgbox::vbNo);
    run("PLMReadMobileCal");
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Team lunch")), 7, QStringLiteral("Team lunch outside"));
    expectBox(question, msgbox::vbNo);
    EXPECT_TRUE(main().Unload(forms::vbFormControlMenu));
    int asked = 0;
    for (const msgbox::Request& box : boxes.shown()) {
        if (!box.prompt.contains(question))
            continue;
        ++asked;
        EXPECT_EQ(box.title, prog().AppTitle);
    }
    EXPECT_EQ(asked, 2);
}

// Clear answered No to "Transfer now?": the grid is emptied all the same,
// and the queued change stays queued; Save carries it out afterwards.
TEST_F(WindowCommands, ClearAnsweredNoEmptiesTheGridAndKeepsTheQueue)
{
    start();
    prog().SaveTyp = 2;
    run("PLMReadMobileCal");
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Team lunch")), 7, QStringLiteral("Team lunch outside"));
    ASSERT_EQ(rows(prog().CalendarPendingRecordset), 1);
    expectBox(QStringLiteral("Changes not yet transferred. Transfer now?"), msgbox::vbNo);
    run("PLMClear");
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(rows(prog().CalendarGridRecordset), 0);
    EXPECT_EQ(rows(prog().CalendarPendingRecordset), 1);
    EXPECT_FALSE(phoneDump().contains(QStringLiteral("DESCRIPTION:Team lunch outside")));

    run("PLMSave");
    EXPECT_EQ(rows(prog().CalendarPendingRecordset), 0);
    EXPECT_EQ(phoneDump().count(QStringLiteral("DESCRIPTION:Team lunch outside")), 1);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A new date range answered with OK reads the new range afresh: the table
// ends as a fresh read of the phone and of that range gives it, and the
// phone's count stays. A wider range, and ranges apart from the old one;
// the phone's contacts were read too, so its information is at hand.
TEST_F(WindowCommands, ANewDateRangeReadsBothSidesAfresh)
{
    start();
    run("PLMReadMobileCard");
    ASSERT_GT(prog().MobileContactCapacity, 0);
    const struct {
        const char* name;
        int startDays, endDays; // the new range, from the old start
    } ranges[] = {
        {"wider", -10, 45},
        {"later, apart from the old one", 40, 70},
        {"earlier", -70, -40},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        run("PLMClearWindowCal");
        run("PLMReadMobileCal");
        run("PLMReadOrganizerCal");
        const int16_t phoneEntries = prog().MobileEntryCount;
        ASSERT_GT(phoneEntries, 0);
        const QStringList before = calendarRows();
        run("PLMCalendar");
        ASSERT_TRUE(main().StartCalendarFrame.Visible());
        const double start = main().StartDatePicker.DateValue();
        main().EndDatePicker.setValue(start + r.endDays);
        main().StartDatePicker.setValue(start + r.startDays);
        expectBox(QStringLiteral("Synchronise with the new date range?"), msgbox::vbOK);
        main().CalCommandOK.setValue(true);
        EXPECT_TRUE(ErrorsCode::reports().empty());
        EXPECT_EQ(prog().MobileEntryCount, phoneEntries);
        const QStringList after = calendarRows();
        EXPECT_NE(after, before);

        // A fresh read of the same range.
        run("PLMClearWindowCal");
        run("PLMReadMobileCal");
        run("PLMReadOrganizerCal");
        EXPECT_EQ(after, calendarRows());
        EXPECT_TRUE(ErrorsCode::reports().empty());
    }
}

// Clearing the phone's contacts and cancelling after the third: the snapshot
// MobFile.txt lists exactly the contacts still on the phone, so that the
// next sync does not take the deleted ones for deletions to carry over.
TEST_F(WindowCommands, ACancelledPhoneClearLeavesTheSnapshotTrue)
{
    start();
    run("vCardView");
    run("PLMReadMobileCard");
    // An edit written at once writes the snapshot of every phone contact.
    typeInto(main().GridEXCard, gridRow(*prog().ContactGridRecordset, "LastName", QStringLiteral("Okafor")), 4,
             QStringLiteral("Dan"));
    ASSERT_EQ(snapshotIds(), phoneCards());
    ASSERT_EQ(phoneCards().size(), 20);

    QTimer canceller;
    canceller.setInterval(0);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        Status_Anzeige& s = Status_Anzeige::instance();
        if (!s.isLoaded() || !s.Text.Caption().contains(QStringLiteral("3/")))
            return;
        canceller.stop();
        forms::drive::mouseClick(s.Abbrechen);
    });
    canceller.start();
    expectBox(QStringLiteral("All contacts will be deleted"), msgbox::vbOK);
    expectBox(QString(), msgbox::vbYes); // stop the deleting?
    run("PLMClearMobileCard");
    EXPECT_EQ(phoneCards().size(), 17);
    EXPECT_EQ(snapshotIds(), phoneCards());
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("phone_clear_cancelled")).isEmpty());
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// When the phone's port list cannot be read the options dialog warns once,
// "No COM-port found!", and shows no box for the failure itself.
TEST_F(WindowCommands, AnUnreadablePortListGivesOneWarning)
{
    start();
    ASSERT_TRUE(rlx::PhoneImage(phoneDir()).setFaultPlan({QStringLiteral("GetPortList hr=E_FAIL")}));
    bool shown = false;
    auto closer = forms::drive::whenShownModally([]() -> forms::Form& { return Einstellungen::instance(); }, [&] {
        shown = true;
        EXPECT_EQ(Einstellungen::instance().cboPort.ListCount(), 0);
        EXPECT_FALSE(forms::drive::grabWindow(Einstellungen::instance(), QStringLiteral("options_no_port_list")).isEmpty());
        Einstellungen::instance().cmdcancel.setValue(true);
    });
    expectBox(QStringLiteral("No COM-port found!"));
    run("PLMComSettings");
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// An Outlook contact ticked for the phone in the grid gets a phone index that
// no contact on the phone holds: the one the phone stores it under.
TEST_F(WindowCommands, AContactPutOnThePhoneGetsAFreeIndex)
{
    start();
    run("vCardView");
    run("PLMReadMobileCard");
    run("PLMReadOrganizerCard");
    adodb::Recordset& t = *prog().ContactGridRecordset;
    int row = 0;
    for (int r = 1; r <= t.RecordCount() && row == 0; ++r) {
        t.setAbsolutePosition(r);
        if (rowaccess::number(t, "EntryType") == 1)
            row = r;
    }
    ASSERT_GT(row, 0);
    const QString last = rowaccess::text(t, "LastName");
    const QString first = rowaccess::text(t, "FirstName");
    typeInto(main().GridEXCard, row, 2, QStringLiteral("True"));
    EXPECT_EQ(phoneCards().size(), 21);
    QStringList ids;
    QString id, file;
    for (t.MoveFirst(); !t.isEOF(); t.MoveNext()) {
        if (!rowaccess::flag(t, "Mobile"))
            continue;
        ids << QString(rowaccess::text(t, "MobileID")).remove(QStringLiteral(".vcf"));
        if (rowaccess::text(t, "LastName") == last && rowaccess::text(t, "FirstName") == first) {
            id = rowaccess::text(t, "EntryID");
            file = rowaccess::text(t, "MobileID");
        }
    }
    EXPECT_EQ(file, QStringLiteral("21.vcf"));
    EXPECT_EQ(id, QStringLiteral("21"));
    EXPECT_EQ(ids.count(id), 1) << ids.join(u' ').toStdString();
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

} // namespace
