// What a user does in the window: the first start on the demo data, and
// edits queued until Save, carried out through a phone fault and asked
// about on closing. The program starts in this process as its entry starts
// it, with every area's hooks installed; boxes are answered as scripted.

#include "app_fixture.h"
#include "program_processes.h"

#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/main_operations.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/testing/driver.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/testing/image_dump.h"

#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Journey : public AppTest {
protected:
    static Main_Form& main() { return Main_Form::instance(); }
    // The start as the program's entry runs it, finished by its timer.
    void start()
    {
        setNow(QDateTime::currentDateTime());
        ASSERT_EQ(Main_Modul::Main(), Main_Modul::Ok);
        advance(1500);
        ASSERT_TRUE(main().Visible());
    }
    // The command of a tool key, as the bar runs it.
    static void run(const char* key) { main().ActiveBar21_ToolClick(main().ActiveBar21.Tools(QString::fromLatin1(key))); }
    static QString panel(const char* key) { return main().MOSStatusBar.Panels(QString::fromLatin1(key)).Text(); }
    QString phoneDir() const { return QDir(home()).filePath(QStringLiteral("phone")); }
    QString storeFile() const { return QDir(home()).filePath(QStringLiteral("pim.sqlite")); }
    QString phoneDump() const { return rlx::testing::dumpText(rlx::PhoneImage(phoneDir())); }
    QString storeDump() const { return outlook::PimStore(storeFile()).dump(false); }
    static int rows(const std::shared_ptr<adodb::Recordset>& table) { return table ? table->RecordCount() : 0; }
};

TEST_F(Journey, FirstStartOnDemoData)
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
    run("PLMReadMobileCard");
    EXPECT_EQ(rows(prog().ContactGridRecordset), 20);
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("journey_first_start")).isEmpty());
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
