// The automatic sync's ways out and its limits: the running mark and the
// removal setting after an error, the phone's places when it holds more
// entries than the program may fill, and the phone book's free places.

#include "autosync_fixture.h"

#include "pelmora/autosync/allgemein_reread.h"
#include "pelmora/phoneread/mobile_silentread.h"

namespace autosynctest {
namespace {

using RunFaults = AutoSyncTest;

int cards(const QString& dump) { return int(dump.count(QStringLiteral("BEGIN:VCARD"))); }

TEST_F(RunFaults, AnErrorInsideARunGivesBackTheRemovalSettingAndClearsTheRunningMark)
{
    for (auto run : {&AutoSync::SilentAutoSyncvCal, &AutoSync::SilendAutoSyncBoth}) {
        reopen();
        auto& p = prog();
        p.Autodel = 1;
        p.SyncTyp = 2;
        p.SyncZeitraum = 4;
        p.SyncTageWochenMonate = 7; // no period unit
        run();
        EXPECT_EQ(p.AutoSyncRunning, 0);
        EXPECT_EQ(p.Autodel, 1);
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("AutoSync"));
    }
}

TEST_F(RunFaults, AnInteractiveRunRestoresTheWindowOfAFromDateRun)
{
    auto& p = prog();
    AutoSync::setRunWindow(&window);
    window.start = oledate::DateSerial(2026, 2, 1);
    window.end = oledate::DateSerial(2026, 2, 8);
    p.GlobalCommandSilent = 0;
    p.Autodel = 1;
    p.SyncTyp = 2;
    p.SyncZeitraum = 2;
    p.SyncEintraegeab = oledate::DateSerial(2026, 3, 1);
    addAppointment(QStringLiteral("Store D"), at(2026, 3, 4));
    ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths)); // as the start-up does
    EXPECT_FALSE(AutoSync::SyncMain());
    EXPECT_EQ(window.start, oledate::DateSerial(2026, 2, 1));
    EXPECT_EQ(window.end, oledate::DateSerial(2026, 2, 8));
    EXPECT_EQ(p.AutoSyncRunning, 0);
    EXPECT_EQ(p.Autodel, 1);
    EXPECT_EQ(events(phoneDump()), 1) << errorText().toStdString();
    EXPECT_TRUE(window.calls.contains(QStringLiteral("background")));
}

TEST_F(RunFaults, AnInteractiveRunOfTheContactViewFillsThePhoneBook)
{
    auto& p = prog();
    AutoSync::setRunWindow(&window);
    ASSERT_EQ(image->addCard(card(QStringLiteral("Adams"), QStringLiteral("Ann"), QStringLiteral("02281"))), com::S_OK);
    addContact(QStringLiteral("Clark"), QStringLiteral("Cid"), QStringLiteral("02283"));
    addContact(QStringLiteral("Dunn"), QStringLiteral("Dee"), QStringLiteral("02284"));
    p.GlobalCommandSilent = 0;
    p.ContactsViewFlag = 1;
    p.Autodel = 1;
    p.SyncTyp = 2;
    p.SyncZeitraum = 3;
    ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
    EXPECT_FALSE(AutoSync::SyncMain());
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    EXPECT_EQ(cards(phoneDump()), 3);
    EXPECT_EQ(p.AutoSyncRunning, 0);
    EXPECT_EQ(p.Autodel, 1);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("refresh 1")));
    // The table holds both sides of every contact afterwards.
    EXPECT_EQ(p.ContactGridRecordset->RecordCount(), 3);
}

// The phone holds 12 entries and the program may fill 10: the excess is
// part of the balance once, so three Outlook entries take the place of five
// removed phone entries and the phone ends at its limit.
TEST_F(RunFaults, ThePhonesExcessIsRemovedOnce)
{
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(image->addCalendarEntry(i, meeting(4, i, QStringLiteral("P%1").arg(i))), com::S_OK);
    for (int d : {3, 4, 5})
        addAppointment(QStringLiteral("Store %1").arg(d), at(2026, 3, d));
    reopen();
    auto& p = prog();
    p.SyncTyp = 1;
    p.SyncZeitraum = 1;
    p.SyncWindowEnd = oledate::DateSerial(2026, 12, 31);
    ASSERT_TRUE(Mobile::SilentvCalReadMobile());
    ASSERT_TRUE(MOSOutlook::SilentvCalReadOutlook(p.OutlookApp, *p.CalendarGridRecordset));
    p.GlobalMaxMobileEntries = 10; // two places kept spare
    EXPECT_TRUE(AutoSync::SyncAlarmAnzahl(*p.CalendarGridRecordset));
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    EXPECT_EQ(events(phoneDump()), 10);
}

// The phone book holds 8 and has 2: six of the eight Outlook contacts go to
// the phone, none is refused for want of a place; the run's log and summary
// count the two left off, each run anew.
TEST_F(RunFaults, ContactsGoToThePhoneOnlyForItsFreePlaces)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(image->addCard(card(QStringLiteral("Phone%1").arg(i), QStringLiteral("P"), QStringLiteral("01%1").arg(i))),
                  com::S_OK);
    for (int i = 0; i < 8; ++i)
        addContact(QStringLiteral("Store%1").arg(i), QStringLiteral("S"), QStringLiteral("02%1").arg(i));
    for (int16_t type : {int16_t(2), int16_t(4)}) {
        reopen();
        prog().SyncTyp = type;
        AutoSync::SilentAutoSyncvCard();
        EXPECT_EQ(errorText().toStdString(), "");
        EXPECT_EQ(prog().TransferErrorCount, 0);
        EXPECT_EQ(cards(phoneDump()), 8);
        EXPECT_EQ(prog().ContactsLeftOffPhone, 2);
        // Told in the log, but no error of the run.
        EXPECT_EQ(errorRows(), 0);
        adodb::Recordset& log = *prog().ErrorLogRecordset;
        ASSERT_EQ(log.RecordCount(), 1);
        log.MoveFirst();
        EXPECT_TRUE(rowaccess::text(log, "ErrorDesc")
                        .startsWith(QStringLiteral("2 contacts did not fit on the phone: its phone book holds 8 contacts")))
            << rowaccess::text(log, "ErrorDesc").toStdString();
    }
}

// A full phone: the Outlook read of a run stops at the phone's free places,
// so the phone's entries are found in Outlook one by one and not written to
// it a second time.
TEST_F(RunFaults, AFullPhoneIsNotCopiedIntoOutlookAgain)
{
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(image->addCalendarEntry(i, meeting(3, i + 2, QStringLiteral("P%1").arg(i))), com::S_OK);
    // Outlook entries that find no place on the phone come first in the window.
    for (int i = 0; i < 3; ++i)
        addAppointment(QStringLiteral("Early %1").arg(i), oledate::DateSerial(2026, 3, 2) + (8 + i) / 24.0);
    for (int run = 0; run < 2; ++run) {
        reopen();
        Mobile::setOutlookSide(nullptr); // the phone read links nothing itself
        chooseCompleteSyncOfTwoWeeks();
        AutoSync::SilentAutoSyncvCal();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(int(storeDump().count(QStringLiteral("item in Personal Folders/Calendar"))), 15) << "run " << run;
    }
}

// A cancel while the phone's entries go to Outlook ends the walk; the
// phone's side of the table stays as it was read.
TEST_F(RunFaults, ACancelKeepsThePhoneSide)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(image->addCalendarEntry(i, meeting(3, i + 2, QStringLiteral("P%1").arg(i))), com::S_OK);
    reopen();
    auto& p = prog();
    p.SyncTyp = 3;
    ASSERT_TRUE(Mobile::SilentvCalReadMobile());
    progress.states = 0;
    progress.cancelAt = 1; // the first progress check of the walk
    EXPECT_FALSE(AutoSync::MobileWritePIM(*p.CalendarGridRecordset));
    int phoneRows = 0;
    Recordset& t = *p.CalendarGridRecordset;
    for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
        phoneRows += rowaccess::flag(t, "Mobile");
    EXPECT_EQ(phoneRows, 3);
    EXPECT_EQ(p.MobileEntryCount, 3);
    EXPECT_EQ(int(storeDump().count(QStringLiteral("item in Personal Folders/Calendar"))), 1);
}

TEST_F(RunFaults, DiscardingAPendingListReadsTheOtherSideOnlyForAChangeBoundForIt)
{
    auto& p = prog();
    Recordset& pending = *p.ContactPendingRecordset;
    Allgemein::reReadMobile(pending); // empty: nothing happens
    PLMADODB::vCardCreateNewRecord(pending);
    pending.Fields("TransferNew").setValue(vb::Variant(int16_t(1)));
    pending.Fields("Recordset").setValue(vb::Variant(QStringLiteral("RSContacts")));
    pending.Update();
    Allgemein::reReadMobile(pending);
    EXPECT_EQ(pending.RecordCount(), 0);
    EXPECT_EQ(p.MobileContactsRead, 0);
    EXPECT_TRUE(ErrorsCode::reports().empty()) << errorText().toStdString();
}

} // namespace
} // namespace autosynctest
