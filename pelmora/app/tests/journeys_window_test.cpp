// What a user does in the window: the first start on the demo data, and
// edits queued until Save, carried out through a phone fault and asked
// about on closing. The program starts in this process as its entry starts
// it, with every area's hooks installed; boxes are answered as scripted.

#include "program_processes.h"
#include "running_program.h"

#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/cardeditor/entry_show.h"
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/msgbox_presenter.h"
#include "platform/forms/testing/driver.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/resources/resources.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/testing/image_dump.h"
#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include "pelmora/logwindows/logsummaryform.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class WindowJourney : public RunningProgram {
protected:
    // Changes the text of a calendar entry in the grid.
    static void editText(const QString& from, const QString& to)
    {
        typeInto(main().GridEXCal, calendarRow(from), 7, to);
    }
    // Changes the first name of a contact in the contact grid.
    static void editFirstName(const QString& last, const QString& first)
    {
        run("vCardView");
        typeInto(main().GridEXCard, gridRow(*prog().ContactGridRecordset, "LastName", last), 4, first);
        run("vCalView");
    }
    // Deletes a calendar entry by the bar's command, answering its question.
    void deleteEntry(const QString& text)
    {
        const int row = calendarRow(text);
        ASSERT_GT(row, 0) << text.toStdString();
        main().GridEXCal.setRow(row);
        expectBox(QString(), msgbox::vbOK);
        run("PLMDeleteEntry");
    }
    // Adds a contact in the contact editor, opened by the New command in the
    // contact view, and saves it there; it goes to the PIM, the editor's
    // side for a new contact.
    static void addContact(const QString& last, const QString& first)
    {
        run("vCardView");
        ASSERT_EQ(prog().ContactsViewFlag, 1);
        QTimer filler;
        filler.setInterval(5);
        QObject::connect(&filler, &QTimer::timeout, [&] {
            ContactEdit& e = ContactEdit::instance();
            if (!e.isShownModally())
                return;
            filler.stop();
            e.LastNameText.setText(last);
            e.FirstNameText.setText(first);
            e.MobileText.setText(QStringLiteral("+353 87 765 4321"));
            forms::drive::clickTool(e.ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("speichern_schliessen"));
        });
        filler.start();
        run("PLMNewEntry");
        EXPECT_FALSE(ContactEdit::instance().isLoaded());
        run("vCalView");
        ASSERT_EQ(prog().ContactsViewFlag, 0);
    }
    // Both of the phone's lists read into the grids, the calendar shown.
    static void readPhone()
    {
        run("PLMReadMobileCal");
        run("vCardView");
        run("PLMReadMobileCard");
        run("vCalView");
    }
    // Save carries out the queue of the view shown: it runs in each view.
    static void save()
    {
        run("PLMSave");
        run("vCardView");
        run("PLMSave");
        run("vCalView");
    }
    static int queued() { return rows(prog().CalendarPendingRecordset) + rows(prog().ContactPendingRecordset); }
    // The rows a grid shows in its view, each as its cell texts joined by
    // "|", in text order.
    static QStringList shownRows(forms::Grid& grid, const char* view)
    {
        run(view);
        const QAbstractItemModel* model = grid.view()->model();
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            shown << cells.join(QLatin1Char('|'));
        }
        run("vCalView");
        shown.sort();
        return shown;
    }
    static QStringList shownContacts() { return shownRows(main().GridEXCard, "vCardView"); }
    static QStringList shownCalendar() { return shownRows(main().GridEXCal, "vCalView"); }
    static int shownWith(const QStringList& shown, const QString& text)
    {
        return int(shown.filter(QLatin1Char('|') + text + QLatin1Char('|')).size());
    }
    // The log summary as the Log command shows it: each label with its value.
    static QMap<QString, QString> logSummary()
    {
        QMap<QString, QString> seen;
        const auto reader = forms::drive::whenShownModally([]() -> forms::Form& { return logSummaryForm::instance(); },
                                                           [&] {
                                                               logSummaryForm& s = logSummaryForm::instance();
                                                               const QAbstractItemModel* m = s.Zusammenfassung.view()->model();
                                                               for (int r = 0; r < m->rowCount(); ++r)
                                                                   seen[m->index(r, 0).data().toString()] =
                                                                       m->index(r, 1).data().toString();
                                                               forms::drive::mouseClick(s.OKButton);
                                                           });
        run("PLMLog");
        return seen;
    }
};

// Contacts changed after a sync: each reaches the other side as a change of
// the same card, whether the automatic sync or Save carries it.
class ContactChanges : public WindowJourney {
protected:
    // The phone book's cards, by file name.
    QMap<QString, QString> cards() const
    {
        QMap<QString, QString> out;
        const auto all = programs::files(phoneDir() + QStringLiteral("/telecom/pb"));
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.key().endsWith(QLatin1String(".vcf")))
                out.insert(it.key(), platform::fromCp1252(it.value()));
        return out;
    }
    // The file of the one card that holds `text`; empty when none or more.
    QString cardWith(const QString& text) const
    {
        const auto all = cards();
        QStringList found;
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.value().contains(text))
                found << it.key();
        return found.size() == 1 ? found.front() : QString();
    }
    // The contact snapshot's lines, each as its fields.
    QList<QStringList> snapshot() const
    {
        QList<QStringList> lines;
        const QString text =
            Allgemein::snapshotText(programs::bytes(QDir(home()).filePath(QStringLiteral("drive_c/MobFile.txt")))).text;
        for (const QString& line : QString(text).remove(u'"').split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines << line.split(u'\t');
        return lines;
    }
    // The snapshot holds every card with its file name, and the store's id
    // for each card of a store contact; `file` is such a card.
    void expectSnapshotPairs(const QString& file) const
    {
        const auto onPhone = cards();
        const auto lines = snapshot();
        EXPECT_EQ(lines.size(), onPhone.size());
        bool paired = false;
        for (const QStringList& fields : lines) {
            ASSERT_EQ(fields.size(), 18) << fields.join(u'|').toStdString();
            EXPECT_TRUE(onPhone.contains(fields[0])) << fields.join(u'|').toStdString();
            paired = paired || (fields[0] == file && !fields[1].isEmpty());
        }
        EXPECT_TRUE(paired) << file.toStdString();
    }
    // A store contact that is on the phone with a mobile number: its last
    // name and number.
    std::pair<QString, QString> storeContactWithNumber(const QStringList& besides = {}) const
    {
        outlook::PimStore store(storeFile());
        auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int32_t i = 1; i <= items->Count(); ++i) {
            auto item = items->Item(i);
            const QString last = item->get(outlook::Prop::LastName).toString();
            const QString number = item->get(outlook::Prop::MobileTelephoneNumber).toString();
            if (!number.isEmpty() && !besides.contains(last) && !cardWith(QStringLiteral("TEL;CELL:") + number).isEmpty())
                return {last, number};
        }
        return {};
    }
    // Sets the mobile number of the store contact `last`.
    void changeInStore(const QString& last, const QString& number) const
    {
        outlook::PimStore store(storeFile());
        auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int32_t i = 1; i <= items->Count(); ++i) {
            auto item = items->Item(i);
            if (item->get(outlook::Prop::LastName).toString() == last) {
                item->set(outlook::Prop::MobileTelephoneNumber, number);
                item->Save();
                return;
            }
        }
        ADD_FAILURE() << "no store contact " << last.toStdString();
    }
    // Replaces a line of a card on the phone, as the phone's own editor does.
    void changeOnPhone(const QString& file, const QString& from, const QString& to) const
    {
        QFile card(phoneDir() + QStringLiteral("/telecom/pb/") + file);
        ASSERT_TRUE(card.open(QIODevice::ReadOnly));
        QString text = platform::fromCp1252(card.readAll());
        card.close();
        ASSERT_TRUE(text.contains(from)) << text.toStdString();
        text.replace(from, to);
        ASSERT_TRUE(card.open(QIODevice::WriteOnly | QIODevice::Truncate));
        card.write(platform::toCp1252(text));
    }
    // An automatic sync of the contacts that must change nothing.
    void expectQuietSync()
    {
        const auto phoneFiles = programs::files(phoneDir());
        const QByteArray storeBytes = programs::bytes(storeFile());
        const int logged = rows(prog().ContactLogRecordset);
        run("PLMAutoSync");
        EXPECT_EQ(rows(prog().ContactLogRecordset), logged);
        EXPECT_TRUE(programs::files(phoneDir()) == phoneFiles) << "the sync wrote to the phone";
        EXPECT_EQ(programs::bytes(storeFile()), storeBytes);
    }
};

TEST_F(ContactChanges, AutoSyncChangesTheSameCard)
{
    start();
    run("vCardView");
    run("PLMAutoSync");
    const auto first = cards();
    ASSERT_EQ(first.size(), 70);
    const auto [last, number] = storeContactWithNumber();
    ASSERT_FALSE(last.isEmpty());
    const QString file = cardWith(QStringLiteral("TEL;CELL:") + number);
    ASSERT_FALSE(file.isEmpty());
    expectSnapshotPairs(file);

    // Outlook over the phone: the store's new number replaces the card's.
    changeInStore(last, QStringLiteral("+35312345678"));
    run("PLMAutoSync");
    EXPECT_EQ(cards().keys(), first.keys());
    EXPECT_TRUE(cards().value(file).contains(QStringLiteral("TEL;CELL:+35312345678"))) << cards().value(file).toStdString();
    expectSnapshotPairs(file);
    expectQuietSync();

    // The complete sync: the side that changed wins; changed on both sides,
    // the user chooses in the comparison window.
    prog().SyncTyp = 4;
    changeOnPhone(file, QStringLiteral("TEL;CELL:+35312345678"), QStringLiteral("TEL;CELL:+35387000001"));
    run("PLMAutoSync");
    EXPECT_EQ(cards().keys(), first.keys());
    EXPECT_EQ(storeDump().count(QStringLiteral("+35387000001")), 1) << storeDump().toStdString();
    EXPECT_FALSE(storeDump().contains(QStringLiteral("+35312345678")));
    expectQuietSync();

    changeInStore(last, QStringLiteral("+35312000002"));
    changeOnPhone(file, QStringLiteral("TEL;CELL:+35387000001"), QStringLiteral("TEL;CELL:+35387000003"));
    bool asked = false;
    const auto answer = forms::drive::whenShownModally([]() -> forms::Form& { return EntryShow::instance(); }, [&] {
        asked = true;
        EntryShow& form = EntryShow::instance();
        form.ch_PIMoverMobile.setValue(true);
        form.Bu_OK.Click();
    });
    run("PLMAutoSync");
    EXPECT_TRUE(asked);
    EXPECT_EQ(cards().keys(), first.keys());
    EXPECT_TRUE(cards().value(file).contains(QStringLiteral("TEL;CELL:+35312000002"))) << cards().value(file).toStdString();
    EXPECT_FALSE(storeDump().contains(QStringLiteral("+35387000003")));
    expectQuietSync();
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(ContactChanges, EditorChangeSavedThroughThePendingList)
{
    start();
    run("vCardView");
    run("PLMAutoSync");
    const auto first = cards();
    const auto [last, number] = storeContactWithNumber();
    ASSERT_FALSE(last.isEmpty());
    const QString file = cardWith(QStringLiteral("TEL;CELL:") + number);
    ASSERT_FALSE(file.isEmpty());

    // The user opens the contact, types a new number and saves; Save
    // carries the change to both sides.
    prog().SaveTyp = 2;
    const int row = gridRow(*prog().ContactGridRecordset, "LastName", last);
    ASSERT_GT(row, 0);
    main().GridEXCard.setRow(row);
    bool edited = false;
    const auto editor = forms::drive::whenShownModally([]() -> forms::Form& { return ContactEdit::instance(); }, [&] {
        edited = true;
        ContactEdit& e = ContactEdit::instance();
        e.MobileText.setText(QStringLiteral("+35399887766"));
        forms::drive::clickTool(e.ActiveBar21, QStringLiteral("Toolbar"), QStringLiteral("speichern_schliessen"));
    });
    run("PLMOpenEntry");
    ASSERT_TRUE(edited);
    EXPECT_EQ(cards(), first);
    run("PLMSave");
    EXPECT_EQ(rows(prog().ContactPendingRecordset), 0);
    EXPECT_EQ(cards().keys(), first.keys());
    EXPECT_TRUE(cards().value(file).contains(QStringLiteral("TEL;CELL:+35399887766"))) << cards().value(file).toStdString();
    EXPECT_EQ(storeDump().count(QStringLiteral("+35399887766")), 1);
    expectSnapshotPairs(file);

    // The next automatic sync finds both sides in step.
    prog().SaveTyp = 1;
    expectQuietSync();
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(WindowJourney, FirstStartOnDemoData)
{
    // The start-up made the demo phone and store on the empty state folder.
    const rlx::PhoneDescription model = rlx::PhoneImage(phoneDir()).description();
    EXPECT_EQ(model.model, QStringLiteral("M62"));
    EXPECT_EQ(model.calendarFirst, 1);
    EXPECT_EQ(model.calendarLast, 100);
    EXPECT_EQ(model.phonebookCapacity, 250);
    const QString phone = phoneDump();
    EXPECT_EQ(phone.count(QStringLiteral("BEGIN:VEVENT")), 15);
    EXPECT_EQ(phone.count(QStringLiteral("BEGIN:VCARD")), 20);
    for (const char* line : {"RRULE:D1 ", "RRULE:W1 ", "RRULE:YM1 ", "AALARM:", "CATEGORIES:PHONE CALL",
                             "CATEGORIES:MISCELLANEOUS", "N:Schäfer;Jürgen"})
        EXPECT_TRUE(phone.contains(QString::fromUtf8(line))) << line;
    const QString store = storeDump();
    EXPECT_EQ(store.count(QStringLiteral("item in Personal Folders/Calendar")), 30);
    EXPECT_EQ(store.count(QStringLiteral("item in Personal Folders/Contacts")), 50);
    EXPECT_GE(store.count(QStringLiteral("pattern: ")), 5);
    for (const char* text : {"Subject: Mittagessen mit Jörg", "LastName: Łukasik", "FirstName: Åsa"})
        EXPECT_TRUE(store.contains(QString::fromUtf8(text))) << text;
    // Made once: a later start finds them and leaves them as they are.
    const auto phoneFiles = programs::files(phoneDir());
    const QByteArray storeBytes = programs::bytes(storeFile());
    Main_Modul::ensureDemoData(home(), QDate::currentDate().addDays(40));
    EXPECT_EQ(programs::files(phoneDir()), phoneFiles);
    EXPECT_EQ(programs::bytes(storeFile()), storeBytes);

    start();
    // The settings have their first-start values; the window shows the
    // calendar view.
    EXPECT_EQ(prog().SaveTyp, 1);
    EXPECT_EQ(prog().SyncTyp, 2);
    EXPECT_EQ(prog().SyncZeitraum, 3);
    EXPECT_EQ(prog().ContactsViewFlag, 0);
    EXPECT_TRUE(main().GridEXCal.Visible());
    EXPECT_FALSE(main().GridEXCard.Visible());
    // The status bar: the phone's model, connected, its occupancy.
    EXPECT_TRUE(panel("Mobile").contains(QStringLiteral("Orvanta M62"))) << panel("Mobile").toStdString();
    EXPECT_TRUE(panel("MobileStatus").contains(QStringLiteral("Connected"))) << panel("MobileStatus").toStdString();
    // The log tables are empty; the grids fill after a read.
    EXPECT_EQ(rows(prog().CalendarLogRecordset), 0);
    EXPECT_EQ(rows(prog().ContactLogRecordset), 0);
    EXPECT_EQ(rows(prog().ErrorLogRecordset), 0);
    run("PLMReadMobileCal");
    EXPECT_EQ(rows(prog().CalendarGridRecordset), 15);
    EXPECT_TRUE(panel("EntryCounter").contains(QStringLiteral("15/100"))) << panel("EntryCounter").toStdString();
    run("PLMReadOrganizerCal");
    EXPECT_GT(rows(prog().CalendarGridRecordset), 15);
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("journey_first_start")).isEmpty());
    run("vCardView");
    run("PLMReadMobileCard");
    EXPECT_TRUE(panel("EntryCounter").contains(QStringLiteral("20/250"))) << panel("EntryCounter").toStdString();
    run("PLMReadOrganizerCard");
    EXPECT_GE(rows(prog().ContactGridRecordset), 50);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("journey_first_start_contacts")).isEmpty());
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(WindowJourney, EditQueueSaveSurviveAFault)
{
    start();
    prog().SaveTyp = 2; // changes wait for Save
    readPhone();
    const QString phoneBefore = phoneDump();
    const QString storeBefore = storeDump();

    // Three changes: nothing reaches either side until Save.
    editText(QStringLiteral("Buy train tickets"), QStringLiteral("Buy ferry tickets"));
    addContact(QStringLiteral("Quinn"), QStringLiteral("Aoife"));
    deleteEntry(QStringLiteral("Call the insurance"));
    // The new contact waits for both sides: the store and the phone book.
    EXPECT_EQ(queued(), 4);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_EQ(storeDump(), storeBefore);

    save();
    EXPECT_EQ(queued(), 0);
    QString phone = phoneDump();
    EXPECT_EQ(phone.count(QStringLiteral("DESCRIPTION:Buy ferry tickets")), 1);
    EXPECT_FALSE(phone.contains(QStringLiteral("Buy train tickets")));
    EXPECT_FALSE(phone.contains(QStringLiteral("Call the insurance")));
    EXPECT_EQ(storeDump().count(QStringLiteral("LastName: Quinn")), 1);
    EXPECT_EQ(phone.count(QStringLiteral("N:Quinn;Aoife")), 1);
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());

    // Again, with the phone failing its next file write.
    deleteEntry(QStringLiteral("Tax return"));
    editText(QStringLiteral("Team lunch"), QStringLiteral("Team lunch at the canteen"));
    addContact(QStringLiteral("Byrne"), QStringLiteral("Ciarán"));
    editFirstName(QStringLiteral("Okafor"), QStringLiteral("Dan"));
    const programs::Ran planted = programs::phoneimage(
        {QStringLiteral("fault"), phoneDir(), QStringLiteral("add"), QStringLiteral("WriteFile hr=ATC_E_PHONEFAILURE times=1")},
        home());
    ASSERT_EQ(planted.status, 0) << planted.err.toStdString();
    const QStringList shownBefore = shownContacts();
    ASSERT_EQ(shownWith(shownBefore, QStringLiteral("Byrne")), 1);
    expectBox(QStringLiteral("Description:Process communication has failed."));
    const size_t boxesBefore = boxes.shown().size();
    save();
    // The box names the entry and the action that failed, and what to do.
    ASSERT_GT(boxes.shown().size(), boxesBefore);
    const QString told = boxes.shown()[boxesBefore].prompt;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Description:Process communication has failed."))) << told.toStdString();
    EXPECT_TRUE(told.contains(QRegularExpression(QStringLiteral("\r\nWriting the contact \"[^\"]+\" to the mobile failed\\.\r\n"))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("to the mobile failed.\r\nThe change stays in the list of changes to save.\r\n"
                                             "Choose Save again when the mobile is connected and switched on.")))
        << told.toStdString();
    EXPECT_FALSE(forms::drive::grabBox(boxes.shown()[boxesBefore], QStringLiteral("journey_failed_save_box")).isEmpty());
    // The failure is the contact's failed transfer in the log, not a
    // program error; the failed change stays queued, the others are done.
    EXPECT_EQ(rows(prog().ErrorLogRecordset), 0);
    adodb::Recordset& contactLog = *prog().ContactLogRecordset;
    int failedRows = 0;
    for (contactLog.MoveFirst(); !contactLog.isEOF(); contactLog.MoveNext()) {
        if (rowaccess::text(contactLog, "Error") != QLatin1String("Yes"))
            continue;
        ++failedRows;
        EXPECT_EQ(rowaccess::text(contactLog, "Name"), QStringLiteral("Byrne"));
        EXPECT_TRUE(rowaccess::text(contactLog, "ErrorDesc").contains(QStringLiteral("Process communication has failed")))
            << rowaccess::text(contactLog, "ErrorDesc").toStdString();
    }
    EXPECT_EQ(failedRows, 1);
    QMap<QString, QString> summary = logSummary();
    EXPECT_EQ(summary.value(QStringLiteral("Transfer errors:")), QStringLiteral("1")) << summary.keys().join(u',').toStdString();
    EXPECT_EQ(summary.value(QStringLiteral("Program errors:")), QStringLiteral("0"));
    EXPECT_EQ(rows(prog().CalendarPendingRecordset), 0);
    // The failed contact write and the contact changes queued after it.
    EXPECT_EQ(rows(prog().ContactPendingRecordset), 3);
    phone = phoneDump();
    EXPECT_TRUE(phone.contains(QStringLiteral("N:Okafor;Daniel")));
    EXPECT_EQ(phone.count(QStringLiteral("DESCRIPTION:Team lunch at the canteen")), 1);
    EXPECT_FALSE(phone.contains(QStringLiteral("Tax return")));
    // The grid keeps every contact, the queued ones as edited; the phone is
    // shown offline.
    const QStringList shownAfterFailure = shownContacts();
    EXPECT_EQ(shownAfterFailure, shownBefore);
    EXPECT_EQ(shownWith(shownAfterFailure, QStringLiteral("Dan")), 1);
    EXPECT_EQ(panel("Mobile").trimmed(), QStringLiteral("No mobile"));
    EXPECT_EQ(panel("MobileStatus").trimmed(), QStringLiteral("Offline"));
    run("vCardView");
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("journey_failed_save_grid")).isEmpty());
    run("vCalView");

    // Save again finishes the rest; nothing is lost, nothing written twice.
    save();
    EXPECT_EQ(queued(), 0);
    phone = phoneDump();
    EXPECT_TRUE(phone.contains(QStringLiteral("N:Okafor;Dan")));
    EXPECT_FALSE(phone.contains(QStringLiteral("N:Okafor;Daniel")));
    EXPECT_EQ(phone.count(QStringLiteral("N:Okafor;")), 1);
    EXPECT_EQ(phone.count(QStringLiteral("BEGIN:VCARD")), 22);
    EXPECT_EQ(phone.count(QStringLiteral("N:Quinn;Aoife")), 1);
    EXPECT_EQ(phone.count(QStringLiteral("Byrne;")), 1);
    EXPECT_EQ(phone.count(QStringLiteral("BEGIN:VEVENT")), 13);
    EXPECT_EQ(phone.count(QStringLiteral("DESCRIPTION:Team lunch at the canteen")), 1);
    EXPECT_EQ(phone.count(QStringLiteral("DESCRIPTION:Buy ferry tickets")), 1);
    const QString store = storeDump();
    EXPECT_EQ(store.count(QStringLiteral("LastName: Byrne")), 1);
    EXPECT_EQ(store.count(QStringLiteral("LastName: Quinn")), 1);
    EXPECT_EQ(store.count(QStringLiteral("item in Personal Folders/Contacts")), 52);
    // The phone answered: the status bar shows it again; the grid shows each
    // contact once, also after the phone book is read again.
    EXPECT_TRUE(panel("Mobile").contains(QStringLiteral("Orvanta M62"))) << panel("Mobile").toStdString();
    EXPECT_TRUE(panel("MobileStatus").contains(QStringLiteral("Connected"))) << panel("MobileStatus").toStdString();
    EXPECT_EQ(shownContacts(), shownAfterFailure);
    run("vCardView");
    run("PLMReadMobileCard");
    run("vCalView");
    const QStringList shownReread = shownContacts();
    EXPECT_EQ(shownReread.size(), shownBefore.size());
    for (const char* name : {"Byrne", "Quinn", "Okafor"})
        EXPECT_EQ(shownWith(shownReread, QString::fromUtf8(name)), 1) << name;
    summary = logSummary();
    EXPECT_EQ(summary.value(QStringLiteral("Transfer errors:")), QStringLiteral("1"));
    EXPECT_EQ(summary.value(QStringLiteral("Program errors:")), QStringLiteral("0"));
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("journey_edit_queue_save")).isEmpty());
    ErrorsCode::clearReports();

    // Closing the window with a change still queued asks whether to
    // transfer it; each answer does what it says.
    const QString prompt = QStringLiteral("Changes not yet transferred. Transfer now?");
    const QString changed = QStringLiteral("DESCRIPTION:Car service and tyres");
    editText(QStringLiteral("Car service"), QStringLiteral("Car service and tyres"));
    expectBox(prompt, msgbox::vbCancel);
    EXPECT_FALSE(main().Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(main().isLoaded());
    EXPECT_EQ(queued(), 1);
    EXPECT_FALSE(phoneDump().contains(changed));
    expectBox(prompt, msgbox::vbNo);
    EXPECT_TRUE(main().Unload(forms::vbFormControlMenu));
    EXPECT_FALSE(phoneDump().contains(changed));

    TearDown();
    SetUp();
    start();
    prog().SaveTyp = 2;
    readPhone();
    editText(QStringLiteral("Car service"), QStringLiteral("Car service and tyres"));
    const QString before = phoneDump();
    EXPECT_FALSE(before.contains(changed));
    expectBox(prompt, msgbox::vbYes);
    EXPECT_TRUE(main().Unload(forms::vbFormControlMenu));
    EXPECT_EQ(phoneDump().count(changed), 1);
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(WindowJourney, CalendarSaveThroughAPhoneFault)
{
    start();
    prog().SaveTyp = 2;
    readPhone();
    editText(QStringLiteral("Team lunch"), QStringLiteral("Team lunch at the canteen"));
    const QStringList shownBefore = shownCalendar();
    const programs::Ran planted = programs::phoneimage({QStringLiteral("fault"), phoneDir(), QStringLiteral("add"),
                                                        QStringLiteral("WriteCalendarEntry hr=ATC_E_PHONEFAILURE times=1")},
                                                       home());
    ASSERT_EQ(planted.status, 0) << planted.err.toStdString();
    expectBox(QStringLiteral("Writing the entry \"Team lunch at the canteen\""));
    run("PLMSave");
    // The entry stays queued and shown as edited; the phone is offline; the
    // log has the entry's failed transfer and no program error.
    EXPECT_EQ(rows(prog().CalendarPendingRecordset), 1);
    EXPECT_EQ(shownCalendar(), shownBefore);
    EXPECT_EQ(panel("MobileStatus").trimmed(), QStringLiteral("Offline"));
    QMap<QString, QString> summary = logSummary();
    EXPECT_EQ(summary.value(QStringLiteral("Transfer errors:")), QStringLiteral("1"));
    EXPECT_EQ(summary.value(QStringLiteral("Program errors:")), QStringLiteral("0"));
    EXPECT_FALSE(phoneDump().contains(QStringLiteral("Team lunch at the canteen")));

    // The next Save finds the phone again and writes the entry once.
    run("PLMSave");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(phoneDump().count(QStringLiteral("DESCRIPTION:Team lunch at the canteen")), 1);
    EXPECT_EQ(shownCalendar(), shownBefore);
    EXPECT_TRUE(panel("MobileStatus").contains(QStringLiteral("Connected"))) << panel("MobileStatus").toStdString();
    run("PLMReadMobileCal");
    EXPECT_EQ(shownCalendar().size(), shownBefore.size());
    EXPECT_EQ(shownCalendar().filter(QStringLiteral("Team lunch at the canteen")).size(), 1);
    summary = logSummary();
    EXPECT_EQ(summary.value(QStringLiteral("Transfer errors:")), QStringLiteral("1"));
    EXPECT_EQ(summary.value(QStringLiteral("Program errors:")), QStringLiteral("0"));
    EXPECT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_TRUE(boxes.unexpected().empty());
}

// A read the phone does not answer: the box says, under its own text,
// which entry could not be read, that the phone did not answer and what to
// try; for the calendar's places and for the phone book's files alike.
TEST_F(WindowJourney, AFailedPhoneReadSaysWhichEntryAndWhatToTry)
{
    start();
    struct Case {
        const char* view;
        const char* command;
        const char* rule;
        const char* entry;
        const char* picture;
    } const cases[] = {
        {"vCalView", "PLMReadMobileCal", "ReadCalendarEntry index=3 hr=ATC_E_PHONEFAILURE times=1",
         "Reading calendar entry 3 of 100 (place 3) from the mobile failed.\r\n",
         "journey_failed_read_box"},
        {"vCardView", "PLMReadMobileCard", "OpenFile hr=ATC_E_PHONEFAILURE times=1",
         "Reading contact 1 of 20 (file ", "journey_failed_contact_read_box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        run(c.view);
        const programs::Ran planted = programs::phoneimage(
            {QStringLiteral("fault"), phoneDir(), QStringLiteral("add"), QString::fromLatin1(c.rule)}, home());
        ASSERT_EQ(planted.status, 0) << planted.err.toStdString();
        expectBox(QStringLiteral("Description:"));
        const size_t before = boxes.shown().size();
        run(c.command);
        ASSERT_GT(boxes.shown().size(), before);
        const QString told = boxes.shown()[before].prompt;
        // The box's own text first, then the entry and what to do.
        EXPECT_TRUE(told.startsWith(QStringLiteral("Description:"))) << told.toStdString();
        const qsizetype entry = told.indexOf(QString::fromLatin1(c.entry));
        EXPECT_GT(entry, told.indexOf(QStringLiteral("Automation error"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("The mobile did not answer.\r\n"
                                                 "Check that the mobile is connected and switched on, then read it "
                                                 "again (Read mobile).")))
            << told.toStdString();
        EXPECT_FALSE(forms::drive::grabBox(boxes.shown()[before], QString::fromLatin1(c.picture)).isEmpty());
    }
    run("vCalView");
}

// A read that fails as a whole or in the middle because the phone is away:
// the phone's folder gone from the start (a phone unplugged), or the phone
// server going away after a few calls. One box per command, also for the
// read of both kinds, which reads the contacts after the calendar failed.
// The box says, under its own text, what failed, then one cause in words
// and one advice: the error's own where it names them, else that the mobile
// did not answer and to check it. The status bar shows the phone offline,
// already while the box is up.
TEST_F(WindowJourney, AReadWithoutThePhoneSaysWhatFailedWithOneCauseAndOneAdvice)
{
    // The status bar as the user sees it beside each box.
    struct StatusAtTheBox : msgbox::Presenter {
        msgbox::ScriptedResponder* answers = nullptr;
        QStringList seen;
        int present(const msgbox::Request& request) override
        {
            forms::DoEvents();
            seen << panel("MobileStatus").trimmed() + u'|' + panel("Mobile").trimmed();
            return answers->present(request);
        }
    } status;
    status.answers = &boxes;
    msgbox::setPresenter(&status);
    struct Restore {
        msgbox::ScriptedResponder* boxes;
        ~Restore() { msgbox::setPresenter(boxes); }
    } restore{&boxes};
    start();
    const QString noAnswer = QStringLiteral("The mobile did not answer.");
    const QString notConnected = QStringLiteral("No mobile is connected to the PC.");
    const QString checkIt =
        QStringLiteral("Check that the mobile is connected and switched on, then read it again (Read mobile).");
    const QString serverAway = QStringLiteral("Possible cause: COM-Server is not available.");
    const QString restart =
        QStringLiteral("Please restart Pelmora. If the problem still exists, please reinstall the RLX-Server software.");
    struct Case {
        const char* view;
        const char* command;
        bool folderGone; // else the server goes away after `after` calls
        int after;
        const char* failed;
        QString cause, advice;
        const char* picture;
    } const cases[] = {
        {"vCalView", "PLMReadMobileCal", true, 0, "Reading the calendar from the mobile failed.", notConnected,
         checkIt, "journey_read_without_phone_box"},
        {"vCardView", "PLMReadMobileCard", true, 0, "Reading the contacts from the mobile failed.", notConnected,
         checkIt, "journey_contact_read_without_phone_box"},
        {"vCalView", "PLMReadMobileBoth", true, 0, "Reading the calendar from the mobile failed.", notConnected,
         checkIt, "journey_read_both_without_phone_box"},
        {"vCalView", "PLMReadMobileCal", false, 6, "Reading calendar entry 4 of 100 (place 4) from the mobile failed.",
         serverAway, restart, "journey_read_phone_gone_box"},
        {"vCardView", "PLMReadMobileCard", false, 3, "Reading contact 3 of 20 (file 3.vcf) from the mobile failed.",
         serverAway, restart, "journey_contact_read_phone_gone_box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        run(c.view);
        const QString away = phoneDir() + QStringLiteral(".away");
        if (c.folderGone) {
            ASSERT_TRUE(QDir().rename(phoneDir(), away));
        } else {
            const programs::Ran planted = programs::phoneimage(
                {QStringLiteral("fault"), phoneDir(), QStringLiteral("add"), QStringLiteral("gone after=%1").arg(c.after)},
                home());
            ASSERT_EQ(planted.status, 0) << planted.err.toStdString();
        }
        expectBox(QStringLiteral("Description:"));
        const size_t before = boxes.shown().size();
        run(c.command);
        if (c.folderGone) {
            ASSERT_TRUE(QDir().rename(away, phoneDir()));
        }
        ASSERT_EQ(boxes.shown().size(), before + 1);
        const QString told = boxes.shown()[before].prompt;
        // The box's own text first, then what failed, the cause and the advice.
        EXPECT_TRUE(told.startsWith(QStringLiteral("Description:"))) << told.toStdString();
        const qsizetype failed = told.indexOf(QStringLiteral("\r\n%1\r\n").arg(QString::fromLatin1(c.failed)));
        EXPECT_GT(failed, told.indexOf(QStringLiteral("Number:"))) << told.toStdString();
        for (const QString& said : {noAnswer, notConnected, serverAway})
            EXPECT_EQ(told.count(said), said == c.cause ? 1 : 0) << told.toStdString();
        for (const QString& said : {checkIt, restart})
            EXPECT_EQ(told.count(said), said == c.advice ? 1 : 0) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Automation error"))) << told.toStdString();
        EXPECT_FALSE(forms::drive::grabBox(boxes.shown()[before], QString::fromLatin1(c.picture)).isEmpty());
        EXPECT_EQ(panel("MobileStatus").trimmed(), QStringLiteral("Offline"));
        EXPECT_EQ(panel("Mobile").trimmed(), QStringLiteral("No mobile"));
        ASSERT_FALSE(status.seen.isEmpty());
        EXPECT_EQ(status.seen.back(), QStringLiteral("Offline|No mobile")) << "while the box was up";
    }
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("journey_read_without_phone_offline")).isEmpty());
    EXPECT_TRUE(boxes.unexpected().empty());
    // With the phone back the read goes through.
    run("vCalView");
    const size_t before = boxes.shown().size();
    run("PLMReadMobileCal");
    EXPECT_EQ(boxes.shown().size(), before);
    EXPECT_TRUE(panel("MobileStatus").contains(QStringLiteral("Connected"))) << panel("MobileStatus").toStdString();
}

// German chosen in the options: the buttons of the boxes (the toolkit's
// own texts) speak the language of the texts Pelmora shows. With the German
// texts installed both are German; without them Pelmora says so and shows
// English texts, and the buttons stay English: no box is half one language
// and half the other.
struct ShownLanguage {
    const char* name;
    bool installed;
    const char* question;
    QStringList answers;
};
void PrintTo(const ShownLanguage& c, std::ostream* os) { *os << c.name; }

class LanguageJourney : public WindowJourney, public ::testing::WithParamInterface<ShownLanguage> {};

TEST_P(LanguageJourney, TheBoxesButtonsSpeakTheLanguageOfTheTextsShown)
{
    const ShownLanguage& c = GetParam();
    namespace reg = Registry_funktions;
    ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("Sprache"),
                                   reg::RegVariant(QStringLiteral("0407"))));
    if (c.installed) {
        QHash<uint32_t, QString> german = LanguageTexts::english();
        german[708] = QString::fromUtf8(c.question);
        ASSERT_TRUE(platform::writeFileAtomically(platform::mapPath(QStringLiteral("c:\\Lng\\PLMRES0407.dll")),
                                                  resources::writeStringTable(german)));
    } else {
        expectBox(QStringLiteral("are not installed"));
    }
    start();
    EXPECT_EQ(boxes.pending(), 0u);
    if (!c.installed) {
        // The notice names the language, and its box shows the missing
        // file's path whole on one line.
        ASSERT_FALSE(boxes.shown().empty());
        const QString notice = boxes.shown().front().prompt;
        EXPECT_TRUE(notice.startsWith(QStringLiteral("The German texts"))) << notice.toStdString();
        const QString path = notice.section(u'\n', -1);
        EXPECT_TRUE(path.endsWith(QStringLiteral("PLMRES0407.dll"))) << notice.toStdString();
        const forms::MessageBox box = forms::makeMessageBox(boxes.shown().front());
        box.box->show();
        forms::DoEvents();
        const auto labels = box.box->findChildren<QLabel*>();
        const auto text = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == notice; });
        ASSERT_NE(text, labels.end());
        EXPECT_LE((*text)->fontMetrics().horizontalAdvance(path), (*text)->contentsRect().width());
        box.box->hide();
        forms::drive::grabBox(boxes.shown().front(), QStringLiteral("journey_language_missing_notice"));
    }
    prog().SaveTyp = 2; // changes wait for Save
    readPhone();
    editText(QStringLiteral("Buy train tickets"), QStringLiteral("Buy ferry tickets"));
    ASSERT_EQ(queued(), 1);
    // A new read offers the queued change first; No keeps it.
    expectBox(QString::fromUtf8(c.question), msgbox::vbNo);
    const size_t before = boxes.shown().size();
    run("PLMReadMobileCal");
    ASSERT_GT(boxes.shown().size(), before);
    const msgbox::Request& asked = boxes.shown()[before];
    EXPECT_EQ(asked.prompt, QString::fromUtf8(c.question));
    QStringList answers;
    for (const auto& [button, answer] : forms::makeMessageBox(asked).buttons)
        answers << button->text();
    EXPECT_EQ(answers, c.answers);
    EXPECT_FALSE(forms::drive::grabBox(asked, QStringLiteral("journey_language_") + QString::fromLatin1(c.installed ? "de" : "de_missing"))
                     .isEmpty());
    EXPECT_TRUE(boxes.unexpected().empty());
    // The program's end asks about the kept change once more.
    expectBox(QString::fromUtf8(c.question), msgbox::vbNo);
}

INSTANTIATE_TEST_SUITE_P(
    GermanChosen, LanguageJourney,
    ::testing::Values(ShownLanguage{"TextsInstalled", true, "\xC3\x84nderungen noch nicht \xC3\xBC" "bertragen. Jetzt \xC3\xBC" "bertragen?",
                                    {QStringLiteral("&Ja"), QStringLiteral("&Nein")}},
                      ShownLanguage{"TextsMissing", false, "Changes not yet transferred. Transfer now?",
                                    {QStringLiteral("&Yes"), QStringLiteral("&No")}}),
    [](const ::testing::TestParamInfo<ShownLanguage>& info) { return std::string(info.param.name); });

} // namespace

