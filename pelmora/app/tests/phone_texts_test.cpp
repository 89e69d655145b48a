// Phone texts the PC can't keep as written, synced as a user syncs them:
// cards and appointments put on a phone made with the phone image tool, a
// silent complete sync, and the store's tool taking the address book out
// again. The built program and tools run as processes on a state
// folder of their own.

#include "program_processes.h"

#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

class PhoneTexts : public programs::PhoneAndStoreTest {
protected:
    // A phone holding `cards` (one card a file) and `entries` (calendar
    // entries, at the first places), a store with two contacts of its own,
    // and the complete sync chosen: the phone's entries go into the store
    // and the store's onto the phone.
    void prepare(const std::vector<QByteArray>& cards, const std::vector<QByteArray>& entries = {})
    {
        ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, m_home.path()).status, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString file = path("entry") + QString::number(i) + QStringLiteral(".vcs");
            programs::write(file, entries[i]);
            const Ran added = programs::phoneimage({QStringLiteral("add-cal"), phone(), QString::number(i + 1), file},
                                                   m_home.path());
            ASSERT_EQ(added.status, 0) << added.err.toStdString();
        }
        QStringList words{QStringLiteral("add-card"), phone()};
        for (size_t i = 0; i < cards.size(); ++i) {
            const QString file = path("card") + QString::number(i) + QStringLiteral(".vcf");
            programs::write(file, cards[i]);
            words << file;
        }
        const Ran added = programs::phoneimage(words, m_home.path());
        ASSERT_EQ(added.status, 0) << added.err.toStdString();
        ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
        programs::write(path("mine.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Alpha;Ann;;;\r\nFN:Ann Alpha\r\n"
                                          "TEL;TYPE=HOME:+491111\r\nEND:VCARD\r\n"
                                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Beta;Ben;;;\r\nFN:Ben Beta\r\n"
                                          "TEL;TYPE=HOME:+492222\r\nEND:VCARD\r\n");
        ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("mine.vcf")}).status, 0);
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                       reg::RegVariant(int32_t(4))));
    }

};

// Cards whose names hold control characters (an escape sequence, a NUL) go
// into the store without them, once: the whole address book goes out and
// reads in again, and the store's dump puts no control character on the
// terminal.
TEST_F(PhoneTexts, ControlCharactersStayOutOfTheStoreAndItsFiles)
{
    prepare({QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ctl\x01\x02\x1b[31m;Esc\r\nTEL;CELL:+4911\r\nEND:VCARD\r\n"),
             QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nul\0x;Zero\r\nTEL;CELL:+4922\r\nEND:VCARD\r\n", 60)});
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();

    const Ran exported = pimstore({QStringLiteral("export-vcf"), store(), path("out.vcf")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    const QByteArray out = programs::bytes(path("out.vcf"));
    for (const char* name : {"N:Ctl[31m;Esc;;;", "N:Nulx;Zero;;;", "N:Alpha;Ann;;;", "N:Beta;Ben;;;"})
        EXPECT_TRUE(out.contains(name)) << name << "\n" << out.toStdString();
    ASSERT_EQ(pimstore({QStringLiteral("create"), path("copy.sqlite")}).status, 0);
    const Ran imported = pimstore({QStringLiteral("import-vcf"), path("copy.sqlite"), path("out.vcf")});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("4 items added, 0 updated, 0 unchanged\n"));

    const Ran dump = pimstore({QStringLiteral("dump"), store()});
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.contains(QStringLiteral("LastName: Ctl[31m\n"))) << dump.out.toStdString();
    for (const QChar c : dump.out)
        EXPECT_TRUE(c == u'\n' || c.category() != QChar::Other_Control) << "U+" << std::hex << int(c.unicode());

    expectSecondRunChangesNothing();
}

// A phone appointment's text with every kind of line break and a tab: the
// reader turns each CR LF and each tab into a blank, as it always has; a
// lone CR and a lone LF stay, and the store keeps them as line breaks, its
// file writes them as such, and the next run finds nothing to carry.
TEST_F(PhoneTexts, ACalendarTextKeepsTheBreaksThePhonesReaderLeaves)
{
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    prepare({"BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card;One\r\nTEL;CELL:+4911\r\nEND:VCARD\r\n"},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:MEETING\r\nDTSTART:" + tomorrow
                 + "T080000\r\nDTEND:" + tomorrow
                 + "T090000\r\nDESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Line1=0DLine2=0D=0ALine3=0ALine4=09tab"
                   "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"});
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();

    const QString dump = outlook::PimStore(store()).dump(false);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Subject: Line1\\rLine2 Line3\\nLine4 tab\n"))) << dump.toStdString();
    const Ran exported = pimstore({QStringLiteral("export-ics"), store(), path("out.ics")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(programs::bytes(path("out.ics")).contains("SUMMARY:Line1\\nLine2 Line3\\nLine4 tab\r\n"))
        << programs::bytes(path("out.ics")).toStdString();

    expectSecondRunChangesNothing();
}

// A coded value whose last line ends in "=" (a soft line break) ends where
// the card or the appointment does; where the line after a card's value is
// taken into it, the run's log names the card. A name coded over two lines
// reads whole, without a note.
TEST_F(PhoneTexts, ASoftLineBreakNeverTakesTheEndAndATakenLineIsNamed)
{
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    prepare({"BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Bad=ZZ=4;Q=\r\nTEL;CELL:+492\r\nEND:VCARD\r\n",
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Tail;Q=\r\nEND:VCARD\r\n",
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3=B6rg\r\n"
             "TEL;CELL:+4933\r\nEND:VCARD\r\n"},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:MEETING\r\nDTSTART:" + tomorrow
             + "T080000\r\nDTEND:" + tomorrow
             + "T090000\r\nSUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Zahnarzt=\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"});
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();

    const QString dump = outlook::PimStore(store()).dump(false);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Subject: Zahnarzt\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("  FirstName: Q\n  LastName: Tail\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("  FirstName: Jörg\n  LastName: Müller\n  MobileTelephoneNumber: +4933\n")))
        << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("END:V"))) << dump.toStdString();

    const QString note = QStringLiteral("The contact \"QTEL Bad=ZZ=4\" on the phone: its N line ends in \"=\" (a soft "
                                        "line break of its coding) and takes the line after it into its value: "
                                        "\"TEL;CELL:+492\". Check the contact on the phone.");
    EXPECT_TRUE(log().contains(note)) << log().toStdString();
    EXPECT_EQ(log().count(QStringLiteral("soft line break")), 1) << log().toStdString();

    expectSecondRunChangesNothing();
}

// Cards and an appointment as other systems write them: lines ended by LF
// alone or by CR alone, and a vCard 2.1 name in 8-bit UTF-8 (not coded)
// whose parameters say so. Each reads as written, its name and number in
// the store; the version box names the card that declares another version.
TEST_F(PhoneTexts, TextsOfOtherSystemsReadAsWritten)
{
    const QByteArray tomorrow =
        QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    prepare({"BEGIN:VCARD\nVERSION:1.0\nN:Lfonly;Ten\nTEL;CELL:+46 70 111 0005\nEND:VCARD\n",
             "BEGIN:VCARD\rVERSION:1.0\rN:Cronly;Cy\rTEL;HOME:+46 70 111 0006\rEND:VCARD\r",
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:\xC3\x85"
             "berg;Charset\r\nEND:VCARD\r\n"},
            {"BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nCATEGORIES:MEETING\nDTSTART:" + tomorrow +
             "T080000\nDTEND:" + tomorrow + "T090000\nDESCRIPTION:Planning\nEND:VEVENT\nEND:VCALENDAR\n"});
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();
    EXPECT_TRUE(sync.err.contains(QStringLiteral("Version conflict in vCard! Version: 2.1 (phone entry "
                                                 "\\telecom\\pb\\3.vcf)\n")))
        << sync.err.toStdString();

    const QString dump = outlook::PimStore(store()).dump(false);
    for (const QString& text :
         {QStringLiteral("  FirstName: Ten\n  LastName: Lfonly\n  MobileTelephoneNumber: +46 70 "
                         "111 0005\n"),
          QStringLiteral("  FirstName: Cy\n  LastName: Cronly\n  HomeTelephoneNumber: +46 70 111 "
                         "0006\n"),
          QStringLiteral("  FirstName: Charset\n  LastName: Åberg\n"),
          QStringLiteral("  Subject: Planning\n")})
        EXPECT_EQ(dump.count(text), 1) << text.toStdString() << "\n" << dump.toStdString();
    // Three cards of the phone and two of the store: no contact without a name.
    EXPECT_EQ(dump.count(QStringLiteral("item in Personal Folders/Contacts")), 5) << dump.toStdString();

    expectSecondRunChangesNothing();
}

// A card or an appointment whose text is none (another format, or another
// coding) is refused by its file with the reason and stays on the phone as
// it is; nothing empty goes into the store.
TEST_F(PhoneTexts, ATextThatIsNoEntryIsRefusedByItsFile)
{
    // A card in UTF-16, as some desktop programs save one.
    static constexpr char16_t kWide[] = u"BEGIN:VCARD\r\nN:Wide;Wes\r\nEND:VCARD\r\n";
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(kWide),
                                                                    sizeof(kWide) - sizeof(char16_t));
    prepare({"BEGIN:VCARD\r\nVERSION:1.0\r\nN:Card;One\r\nTEL;CELL:+4911\r\nEND:VCARD\r\n", "Hello there\n",
             utf16},
            {"Not an appointment\r\n"});
    auto phoneBefore = programs::files(phone() + QStringLiteral("/telecom"));
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    EXPECT_EQ(sync.status, Main_Modul::RunErrors) << sync.err.toStdString();
    const QString card =
        QStringLiteral("vCard.vCardParsEntryFromMobile: error -1996: The text holds no vCard: none of "
                       "its lines is a line of one (BEGIN:VCARD, N:, TEL:, ...). (phone entry "
                       "\\telecom\\pb\\%1.vcf)\n");
    for (const QString& told :
         {card.arg(2), card.arg(3),
          QStringLiteral(
              "vCal.ParsEntryFromMobile: error -1996: The text holds no vCalendar entry: none of its lines "
              "is a line of one (BEGIN:VCALENDAR, DTSTART:, ...). (phone entry \\telecom\\cal\\1.vcs)\n"),
          QStringLiteral(
              "Phone entries not read (see the log):\t\t\\telecom\\cal\\1.vcs, \\telecom\\pb\\2.vcf, "
              "\\telecom\\pb\\3.vcf\n")})
        EXPECT_TRUE(sync.err.contains(told)) << told.toStdString() << "\n" << sync.err.toStdString();

    const QString dump = outlook::PimStore(store()).dump(false);
    EXPECT_EQ(dump.count(QStringLiteral("item in Personal Folders/Contacts")), 3) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("item in Personal Folders/Calendar"))) << dump.toStdString();
    auto phoneAfter = programs::files(phone() + QStringLiteral("/telecom"));
    phoneBefore.remove(QStringLiteral("pb/info.log"));
    for (auto it = phoneBefore.begin(); it != phoneBefore.end(); ++it)
        EXPECT_EQ(phoneAfter.value(it.key()), it.value()) << it.key().toStdString();
}

// Cards and an appointment as editors and other programs leave them, each
// with what the store holds of it after a silent complete sync: lines of
// mixed ends (CR LF, then LF or CR alone; CR CR LF throughout), lines folded
// onto the next (a blank or a tab begins it), parameters in lower case,
// numbers typed by lists of later card versions, a calendar file named in
// capitals. Each arrives whole, once, and a second run carries nothing.
TEST_F(PhoneTexts, LineEndsFoldsAndLowerCaseParametersOfOtherPrograms)
{
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const struct {
        const char* name;
        QByteArray card;
        const char* stored;
    } cards[] = {
        {"CR LF, then LF", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Mixed;Lf\r\nTEL;CELL:+49 30 577\nEND:VCARD\n",
         "  FirstName: Lf\n  LastName: Mixed\n  MobileTelephoneNumber: +49 30 577\n"},
        {"CR LF, then CR", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Mixed;Cr\rTEL;CELL:+49 30 578\rEND:VCARD\r",
         "  FirstName: Cr\n  LastName: Mixed\n  MobileTelephoneNumber: +49 30 578\n"},
        {"CR CR LF", "BEGIN:VCARD\r\r\nVERSION:2.1\r\r\nN:Double;Cr\r\r\nTEL;HOME:+49 30 579\r\r\nEND:VCARD\r\r\n",
         "  FirstName: Cr\n  LastName: Double\n  HomeTelephoneNumber: +49 30 579\n"},
        {"folded address",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Folded;Fay\r\nADR;HOME:;;Long Street 1;\r\n Berlin;;10115;\r\n\tGermany\r\n"
         "TEL;CELL:+49 30 580\r\nEND:VCARD\r\n",
         "  HomeAddressStreet: Long Street 1\n  HomeAddressCity: Berlin\n  HomeAddressPostalCode: 10115\n"
         "  HomeAddressCountry: Germany\n"},
        {"8-bit UTF-8, parameters in lower case",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=utf-8;ENCODING=8BIT:\xC3\x85"
         "berg;Anna\r\nTEL;cell:+49 30 581\r\nEND:VCARD\r\n",
         "  FirstName: Anna\n  LastName: Åberg\n  MobileTelephoneNumber: +49 30 581\n"},
        {"quoted-printable, parameters in lower case",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;charset=utf-8;encoding=quoted-printable:M=C3=BCller;J=C3=B6rg\r\n"
         "TEL;home:+49 30 582\r\nEND:VCARD\r\n",
         "  FirstName: Jörg\n  LastName: Müller\n  HomeTelephoneNumber: +49 30 582\n"},
        {"3.0, numbers by type lists",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Typed;Tom;;;\r\nFN:Tom Typed\r\nTEL;TYPE=CELL:+49 30 583\r\n"
         "TEL;type=home,voice:+49 30 584\r\nTEL;TYPE=WORK;TYPE=VOICE:+49 30 585\r\nTEL;TYPE=\"work,pref\":+49 30 586\r\n"
         "TEL;TYPE=fax:+49 30 587\r\nEND:VCARD\r\n",
         "  FirstName: Tom\n  LastName: Typed\n  HomeTelephoneNumber: +49 30 584\n  BusinessTelephoneNumber: +49 30 586\n"
         "  MobileTelephoneNumber: +49 30 583\n  HomeFaxNumber: +49 30 587\n"},
    };
    std::vector<QByteArray> texts;
    for (const auto& c : cards)
        texts.push_back(c.card);
    prepare(texts, {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\nCATEGORIES:MEETING\nDTSTART:" + tomorrow +
                    "T080000\nDTEND:" + tomorrow + "T090000\nDESCRIPTION:Planning the\r\n\tlaunch\nEND:VEVENT\n"
                    "END:VCALENDAR\n"});
    ASSERT_TRUE(QFile::rename(phone() + QStringLiteral("/telecom/cal/1.vcs"), phone() + QStringLiteral("/telecom/cal/1.VCS")));
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();

    const QString dump = outlook::PimStore(store()).dump(false);
    for (const auto& c : cards)
        EXPECT_EQ(dump.count(QString::fromUtf8(c.stored)), 1) << c.name << "\n" << dump.toStdString();
    EXPECT_EQ(dump.count(QStringLiteral("  Subject: Planning the launch\n")), 1) << dump.toStdString();
    EXPECT_EQ(dump.count(QStringLiteral("item in Personal Folders/Contacts")), 9) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("END:V"))) << dump.toStdString();

    expectSecondRunChangesNothing();
}

// A card file of several cards, a card that gives neither a name nor a
// number, and one named only by its formatted name, are refused by their
// files: each stays on the phone as it is, the store gets no merged and no
// nameless contact, and the next run does the same, leaving the phone's
// entries as they were.
TEST_F(PhoneTexts, ACardOfSeveralCardsOrOfNoNameIsRefusedAndLeftAsItIs)
{
    const QByteArray two = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:First;Fred\r\nTEL;CELL:+4977\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Second;Sue\r\nTEL;HOME:+4988\r\nEND:VCARD\r\n";
    const QByteArray nameless = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nEMAIL:nobody@example.com\r\nEND:VCARD\r\n";
    const QByteArray formatted = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Fiona Formatted\r\nTEL;TYPE=cell:+4999\r\nEND:VCARD\r\n";
    prepare({"BEGIN:VCARD\r\nVERSION:2.1\r\nN:Card;One\r\nTEL;CELL:+4933\r\nEND:VCARD\r\n", two, nameless, formatted});
    const auto phoneBefore = programs::files(phone() + QStringLiteral("/telecom/pb"));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const Ran sync = pelmora({QStringLiteral("BOTH")});
        EXPECT_EQ(sync.status, Main_Modul::RunErrors) << sync.err.toStdString();
        for (const QString& told :
             {QStringLiteral("The text holds more than one card: a contact of the phone is one card a file. Put "
                             "each card in a file of its own. (phone entry \\telecom\\pb\\2.vcf)\n"),
              QStringLiteral("The card gives neither a name nor a phone number: no contact is made of it. (phone "
                             "entry \\telecom\\pb\\3.vcf)\n"),
              QStringLiteral("The card gives its name only as a formatted name (FN), which the contacts do not "
                             "take: no contact is made of it. Give it a name (N). (phone entry \\telecom\\pb\\4.vcf)\n"),
              QStringLiteral("Phone entries not read (see the log):\t\t\\telecom\\pb\\2.vcf, \\telecom\\pb\\3.vcf, "
                             "\\telecom\\pb\\4.vcf\n")})
            EXPECT_TRUE(sync.err.contains(told)) << told.toStdString() << "\n" << sync.err.toStdString();
        const QString dump = outlook::PimStore(store()).dump(false);
        EXPECT_EQ(dump.count(QStringLiteral("item in Personal Folders/Contacts")), 3) << dump.toStdString();
        for (const char* absent :
             {"LastName: First", "LastName: Second", "+4977", "+4988", "nobody@example.com", "Fiona", "+4999"})
            EXPECT_FALSE(dump.contains(QLatin1String(absent))) << absent << "\n" << dump.toStdString();
        const auto phoneAfter = programs::files(phone() + QStringLiteral("/telecom/pb"));
        for (const QString& file : {QStringLiteral("2.vcf"), QStringLiteral("3.vcf"), QStringLiteral("4.vcf")})
            EXPECT_EQ(phoneAfter.value(file), phoneBefore.value(file)) << file.toStdString();
    }
}

} // namespace
