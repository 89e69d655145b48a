// Phone entries a silent run cannot read, run as processes as a user or a
// scheduler runs them: an empty card or calendar entry, a card whose file
// name is not UTF-8 or holds a line break, a card whose text became one the
// reader refuses. Each is named (escaped where its name is no text) in the
// error output, the log and the summary, stays on the phone as it is, and
// costs no other entry either way; its store counterpart stays as it is,
// neither written to the phone anew nor removed, and the run ends with
// status 4.

#include "program_processes.h"

#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"

#include <QDate>
#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using programs::Ran;

class UnreadEntries : public programs::StateFolderTest {
protected:
    // A name that is no text is the test's own to take away: the temporary
    // folder's clean-up cannot name it.
    void TearDown() override
    {
        for (const QByteArray& file : m_byBytes)
            ::unlink(file.constData());
        StateFolderTest::TearDown();
    }

    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    QString store() const { return path("pim.sqlite"); }
    QString phone() const { return path("phone"); }
    // A run that waits on a box never ends: 60 s is ample for these runs.
    Ran pelmora()
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")},
                             m_home.path(), 60000);
    }
    Ran pimstore(const QStringList& words) { return programs::pimstore(words, m_home.path()); }
    QString log() const
    {
        QString logged = QString::fromLatin1(programs::bytes(path("drive_c/logFile.rtf")));
        return logged.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    QString dump() const { return outlook::PimStore(store()).dump(false); }

    // A phone and a store, and the complete sync chosen.
    void prepare()
    {
        ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, m_home.path()).status, 0);
        ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                       reg::RegVariant(int32_t(4))));
    }
    // Cards put on the phone with the phone image tool, in order.
    void addCards(const std::vector<QByteArray>& cards)
    {
        QStringList words{QStringLiteral("add-card"), phone()};
        for (const QByteArray& card : cards) {
            words << path("card") + QString::number(words.size()) + QStringLiteral(".vcf");
            programs::write(words.last(), card);
        }
        const Ran added = programs::phoneimage(words, m_home.path());
        ASSERT_EQ(added.status, 0) << added.err.toStdString();
    }
    void addEntry(int place, const QByteArray& text)
    {
        programs::write(path("entry.vcs"), text);
        const Ran added = programs::phoneimage(
            {QStringLiteral("add-cal"), phone(), QString::number(place), path("entry.vcs")}, m_home.path());
        ASSERT_EQ(added.status, 0) << added.err.toStdString();
    }
    // A file of the phone's card folder by the bytes of its name, as another
    // program on the phone may name it.
    void putCardFile(const QByteArray& name, const QByteArray& text)
    {
        const QByteArray file = QFile::encodeName(phone()) + "/telecom/pb/" + name;
        m_byBytes << file;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << file.toStdString();
        ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
        ::close(fd);
    }
    static QByteArray card(const char* last, const char* first, const char* number)
    {
        return QByteArray("BEGIN:VCARD\r\nVERSION:1.0\r\nN:") + last + ';' + first +
               "\r\nTEL;CELL:" + number + "\r\nEND:VCARD\r\n";
    }
    static QByteArray appointment(const char* text, int hour)
    {
        const QByteArray day =
            QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:MEETING\r\nDTSTART:" + day +
               'T' + QByteArray::number(hour).rightJustified(2, '0') + "0000\r\nDESCRIPTION:" + text +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    QList<QByteArray> m_byBytes;
    // The phone's files and their bytes, apart from the lock.
    QMap<QString, QByteArray> phoneFiles() const
    {
        auto all = programs::files(phone() + QStringLiteral("/telecom"));
        all.remove(QStringLiteral("pb/info.log"));
        return all;
    }
};

TEST_F(UnreadEntries, EachIsNamedAndCostsNoOtherEntryEitherWay)
{
    prepare();
    addCards({card("Alpha", "Ann", "+491111"), QByteArray()});
    putCardFile("30\xe9.vcf", card("Gamma", "Gus", "+493333"));
    putCardFile("a\nb.vcf", card("Delta", "Dora", "+494444"));
    addEntry(1, appointment("Dentist", 9));
    addEntry(2, QByteArray());
    programs::write(path("mine.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Store;Sam;;;\r\nFN:Sam Store\r\n"
                                      "TEL;TYPE=CELL:+495555\r\nEND:VCARD\r\n");
    ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("mine.vcf")}).status, 0);
    const QByteArray day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    programs::write(path("mine.ics"),
                    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:lunch\r\nDTSTART:" + day +
                        "T120000\r\nDTEND:" + day +
                        "T130000\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(pimstore({QStringLiteral("import-ics"), store(), path("mine.ics")}).status, 0);
    const auto unread = phoneFiles();

    const Ran ran = pelmora();
    ASSERT_NE(ran.status, -1) << "the run did not end by itself";
    EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
    const QString cannot = QStringLiteral("; the phone's file store cannot open the entry by it.");
    for (const QString& told : {
             QStringLiteral(
                 "vCard.vCardParsEntryFromMobile: error -1996: The text is empty: it holds no vCard. "
                 "(phone entry \\telecom\\pb\\2.vcf)"),
             QStringLiteral(
                 "vCal.ParsEntryFromMobile: error -1996: The text is empty: it holds no vCalendar entry. "
                 "(phone entry \\telecom\\cal\\2.vcs)"),
             QStringLiteral(
                 "Mobile.ReadMobileEntry: error 75: Its file name is not UTF-8 text%1 (phone entry "
                 "\\telecom\\pb\\30\\xE9.vcf)")
                 .arg(cannot),
             QStringLiteral(
                 "Mobile.ReadMobileEntry: error 75: Its file name holds a line break%1 (phone entry "
                 "\\telecom\\pb\\a\\nb.vcf)")
                 .arg(cannot),
             QStringLiteral(
                 "Phone entries not read (see the log):\t\t\\telecom\\cal\\2.vcs, \\telecom\\pb\\2.vcf, "
                 "\\telecom\\pb\\30\\xE9.vcf, 1 more\n"),
         })
        EXPECT_TRUE(ran.err.contains(told)) << told.toStdString() << "\n" << ran.err.toStdString();
    for (const char* file : {"\\telecom\\cal\\2.vcs", "\\telecom\\pb\\2.vcf", "\\telecom\\pb\\30\\xE9.vcf",
                             "\\telecom\\pb\\a\\nb.vcf"})
        EXPECT_TRUE(
            log().contains(QStringLiteral("The phone's entry %1 was not read and stays on the phone as it is")
                               .arg(QLatin1String(file))))
            << file;

    // Every other entry went across, once: the phone's into the store, the
    // store's onto the phone, the appointment at a free place (the empty
    // entry keeps its own).
    const QString taken = dump();
    for (const char* text : {"LastName: Alpha", "LastName: Store", "Subject: Dentist", "Subject: Lunch"})
        EXPECT_EQ(taken.count(QString::fromLatin1(text)), 1) << text << "\n" << taken.toStdString();
    for (const char* text : {"Gamma", "Delta"})
        EXPECT_FALSE(taken.contains(QString::fromLatin1(text))) << text;
    EXPECT_EQ(taken.count(QStringLiteral("item in Personal Folders/Contacts")), 2) << taken.toStdString();
    const auto after = phoneFiles();
    for (auto it = unread.begin(); it != unread.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(after.size(), unread.size() + 2);
    EXPECT_TRUE(after.value(QStringLiteral("cal/3.vcs")).contains("Lunch"));
    EXPECT_TRUE(after.value(QStringLiteral("pb/3.vcf")).contains("N:Store;Sam"));

    // Once more: nothing to carry, nothing taken twice, the same told.
    const QByteArray storeBytes = programs::bytes(store());
    const Ran again = pelmora();
    EXPECT_EQ(again.status, Main_Modul::RunErrors) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("Transfered data:\t\t0\n"))) << again.err.toStdString();
    EXPECT_EQ(phoneFiles(), after);
    EXPECT_EQ(programs::bytes(store()), storeBytes);
}

// A contact synced both ways whose card then becomes one the reader refuses
// (another program put a calendar text in its place): the run names it and
// leaves the pair as it is, the store's contact written to the phone neither
// anew nor removed. Once the card reads again, the pair is whole and a change
// made meanwhile in the store reaches the card as a change.
TEST_F(UnreadEntries, AnUnreadCardKeepsItsPairAsItIs)
{
    prepare();
    addCards({card("Alpha", "Ann", "+491111"), card("Beta", "Ben", "+492222")});
    ASSERT_EQ(pelmora().status, Main_Modul::Ok);
    const QByteArray beta = programs::bytes(path("phone/telecom/pb/2.vcf"));
    ASSERT_TRUE(beta.contains("N:Beta;Ben"));
    const QString synced = dump();
    ASSERT_EQ(synced.count(QStringLiteral("LastName: Beta")), 1) << synced.toStdString();

    const QByteArray refused = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n";
    programs::write(path("phone/telecom/pb/2.vcf"), refused);
    const auto unread = phoneFiles();
    const Ran ran = pelmora();
    EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("(phone entry \\telecom\\pb\\2.vcf)")))
        << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("Transfered data:\t\t0\n"))) << ran.err.toStdString();
    EXPECT_TRUE(
        ran.err.contains(QStringLiteral("Phone entries not read (see the log):\t\t\\telecom\\pb\\2.vcf\n")))
        << ran.err.toStdString();
    EXPECT_EQ(phoneFiles(), unread);
    EXPECT_EQ(dump(), synced);

    // Meanwhile another program gives Beta a new number in the store; then
    // the card reads again.
    const Ran exported = pimstore({QStringLiteral("export-vcf"), store(), path("out.vcf")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    QByteArray cards = programs::bytes(path("out.vcf"));
    ASSERT_EQ(cards.count("+492222"), 1) << cards.toStdString();
    programs::write(path("out.vcf"), cards.replace("+492222", "+497777"));
    const Ran imported = pimstore({QStringLiteral("import-vcf"), store(), path("out.vcf")});
    ASSERT_EQ(imported.out, QStringLiteral("0 items added, 1 updated, 1 unchanged\n"))
        << imported.err.toStdString();
    programs::write(path("phone/telecom/pb/2.vcf"), beta);

    const Ran mended = pelmora();
    EXPECT_EQ(mended.status, Main_Modul::Ok) << mended.err.toStdString();
    const auto now = phoneFiles();
    EXPECT_EQ(now.keys(), unread.keys());
    EXPECT_TRUE(now.value(QStringLiteral("pb/2.vcf")).contains("TEL;CELL:+497777"))
        << now.value(QStringLiteral("pb/2.vcf")).toStdString();
    const QString both = dump();
    EXPECT_EQ(both.count(QStringLiteral("LastName: Beta")), 1) << both.toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("MobileTelephoneNumber: +497777"))) << both.toStdString();
}

// Two appointments synced both ways; then the phone's entry of one becomes a
// text that is no entry for two runs. Each run names it and leaves its
// store appointment as it is, written to the phone anew at no other place.
// Once the entry reads again, each appointment is once on each side.
TEST_F(UnreadEntries, AnUnreadAppointmentKeepsItsPairAsItIs)
{
    prepare();
    addEntry(1, appointment("Meeting1", 9));
    addEntry(2, appointment("Meeting2", 11));
    ASSERT_EQ(pelmora().status, Main_Modul::Ok);
    const QByteArray first = programs::bytes(path("phone/telecom/cal/1.vcs"));
    const QString synced = dump();
    ASSERT_EQ(synced.count(QStringLiteral("Subject: Meeting1")), 1) << synced.toStdString();

    programs::write(path("phone/telecom/cal/1.vcs"), "no entry at all\r\n");
    const auto unread = phoneFiles();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Ran ran = pelmora();
        EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("(phone entry \\telecom\\cal\\1.vcs)"))) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("Transfered data:\t\t0\n"))) << ran.err.toStdString();
        EXPECT_EQ(phoneFiles(), unread);
        EXPECT_EQ(dump(), synced);
    }

    programs::write(path("phone/telecom/cal/1.vcs"), first);
    const Ran mended = pelmora();
    EXPECT_EQ(mended.status, Main_Modul::Ok) << mended.err.toStdString();
    const auto now = phoneFiles();
    EXPECT_EQ(now.keys(), unread.keys());
    EXPECT_EQ(now.value(QStringLiteral("cal/1.vcs")), first);
    const QString both = dump();
    EXPECT_EQ(both, synced);
    EXPECT_EQ(both.count(QStringLiteral("Subject: Meeting1")), 1) << both.toStdString();
    EXPECT_EQ(both.count(QStringLiteral("Subject: Meeting2")), 1) << both.toStdString();
}

// Calendar entries another program wrote in a form the reader does not take
// whole (property names in lower case, a property it does not know): each
// is named in the summary and the log like any entry not read, stays on the
// phone as it is, and costs no other entry; an appointment already synced
// keeps its store counterpart as it is, run after run.
TEST_F(UnreadEntries, AnAppointmentTheReaderDoesNotTakeWholeIsNamed)
{
    prepare();
    addEntry(1, appointment("Meeting1", 9));
    addEntry(2, appointment("Meeting2", 11));
    ASSERT_EQ(pelmora().status, Main_Modul::Ok);
    const QString synced = dump();
    ASSERT_EQ(synced.count(QStringLiteral("Subject: Meeting1")), 1) << synced.toStdString();

    const QByteArray day = QDate::currentDate().addDays(2).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // The synced entry with its properties' names in lower case, and a new
    // one with a property the reader does not know.
    QByteArray lower = appointment("Meeting1", 9);
    for (const char* name : {"CATEGORIES:", "DTSTART:", "DESCRIPTION:"})
        lower.replace(name, QByteArray(name).toLower());
    programs::write(path("phone/telecom/cal/1.vcs"), lower);
    programs::write(path("phone/telecom/cal/3.vcs"), "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:" +
                                                        day + "T140000\r\nDTEND:" + day +
                                                        "T150000\r\nLOCATION:Room 4\r\nDESCRIPTION:Review\r\n"
                                                        "END:VEVENT\r\nEND:VCALENDAR\r\n");
    const auto unread = phoneFiles();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Ran ran = pelmora();
        EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral(
            "Phone entries not read (see the log):\t\t\\telecom\\cal\\1.vcs, \\telecom\\cal\\3.vcs\n")))
            << ran.err.toStdString();
        for (const char* file : {"\\telecom\\cal\\1.vcs", "\\telecom\\cal\\3.vcs"})
            EXPECT_TRUE(log().contains(
                QStringLiteral("The phone's entry %1 was not read and stays on the phone as it is")
                    .arg(QLatin1String(file))))
                << file;
        EXPECT_EQ(phoneFiles(), unread);
        EXPECT_EQ(dump(), synced);
    }
}

// A calendar text far longer than a 16-bit position, put on the phone by
// another program, is read whole: it reaches the store once, with no error,
// and the next run carries nothing.
TEST_F(UnreadEntries, AnAppointmentTextBeyondSixteenBitsIsReadWhole)
{
    prepare();
    const QByteArray longText(40000, 'x');
    programs::write(phone() + QStringLiteral("/telecom/cal/1.vcs"), appointment(longText.constData(), 9));
    const Ran first = pelmora();
    EXPECT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    EXPECT_FALSE(first.err.contains(QStringLiteral("error 6"))) << first.err.toStdString();
    const QString taken = dump();
    EXPECT_EQ(taken.count(QString::fromLatin1(longText)), 1) << taken.left(2000).toStdString();

    const auto files = phoneFiles();
    const Ran again = pelmora();
    EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("Transfered data:\t\t0\n"))) << again.err.toStdString();
    EXPECT_EQ(phoneFiles(), files);
    EXPECT_EQ(dump(), taken);
}

// A link, a folder and a pipe named as cards stand in the phone book: each
// is named as no file the phone can open, and costs no other entry.
TEST_F(UnreadEntries, ALinkFolderOrPipeNamedAsACardIsNamed)
{
    prepare();
    addCards({card("Alpha", "Ann", "+491111")});
    const QString book = phone() + QStringLiteral("/telecom/pb/");
    ASSERT_TRUE(QFile::link(path("elsewhere.vcf"), book + QStringLiteral("7.vcf")));
    programs::write(path("elsewhere.vcf"), card("Gamma", "Gus", "+493333"));
    ASSERT_TRUE(QDir().mkdir(book + QStringLiteral("8.vcf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(book + QStringLiteral("9.vcf")).constData(), 0600), 0);
    programs::write(path("mine.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Store;Sam;;;\r\nFN:Sam Store\r\n"
                                      "TEL;TYPE=CELL:+495555\r\nEND:VCARD\r\n");
    ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("mine.vcf")}).status, 0);

    const Ran ran = pelmora();
    EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
    for (const char* file : {"7.vcf", "8.vcf", "9.vcf"})
        EXPECT_TRUE(ran.err.contains(
            QStringLiteral("Mobile.ReadMobileEntry: error 75: It is no file the phone can open (a link, a folder or a "
                           "pipe). (phone entry \\telecom\\pb\\%1)")
                .arg(QLatin1String(file))))
            << file << "\n"
            << ran.err.toStdString();
    const QString taken = dump();
    EXPECT_EQ(taken.count(QStringLiteral("LastName: Alpha")), 1) << taken.toStdString();
    EXPECT_EQ(taken.count(QStringLiteral("LastName: Store")), 1) << taken.toStdString();
    EXPECT_FALSE(taken.contains(QStringLiteral("Gamma")));
    EXPECT_TRUE(phoneFiles().value(QStringLiteral("pb/2.vcf")).contains("N:Store;Sam"));
    EXPECT_EQ(programs::bytes(path("elsewhere.vcf")), card("Gamma", "Gus", "+493333"));
}

// A card and a calendar entry the phone lists but no longer holds when the
// run opens them, as after another program removed or renamed them in the
// meantime (the phone's answer stood for by its fault plan): the run names
// each, carries every other entry both ways and leaves their counterparts as
// they are; once they are there again, each entry is once on each side.
TEST_F(UnreadEntries, AnEntryGoneSinceTheListingIsNamedAndCostsNoOtherEntry)
{
    prepare();
    addCards({card("Alpha", "Ann", "+491111"), card("Beta", "Ben", "+492222")});
    addEntry(1, appointment("Meeting1", 9));
    addEntry(2, appointment("Meeting2", 11));
    ASSERT_EQ(pelmora().status, Main_Modul::Ok);
    addCards({card("Gamma", "Gus", "+493333")});
    programs::write(path("mine.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Store;Sam;;;\r\nFN:Sam Store\r\n"
                                      "TEL;TYPE=CELL:+495555\r\nEND:VCARD\r\n");
    ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("mine.vcf")}).status, 0);
    const Ran faulted = programs::phoneimage({QStringLiteral("fault"), phone(), QStringLiteral("add"),
                                              QStringLiteral("OpenFile file=2.vcf hr=0x80070002"),
                                              QStringLiteral("OpenFile file=2.vcs hr=0x80070002")},
                                             m_home.path());
    ASSERT_EQ(faulted.status, 0) << faulted.err.toStdString();

    const Ran ran = pelmora();
    EXPECT_EQ(ran.status, Main_Modul::RunErrors) << ran.err.toStdString();
    for (const char* file : {"\\telecom\\pb\\2.vcf", "\\telecom\\cal\\2.vcs"})
        EXPECT_TRUE(ran.err.contains(QStringLiteral("Mobile.ReadMobileEntry: error 75: Another program removed or "
                                                    "renamed it while the phone was read; the next sync takes the "
                                                    "phone as it is then. (phone entry %1)")
                                         .arg(QLatin1String(file))))
            << file << "\n"
            << ran.err.toStdString();
    const QString taken = dump();
    for (const char* text : {"LastName: Alpha", "LastName: Beta", "LastName: Gamma", "LastName: Store",
                             "Subject: Meeting1", "Subject: Meeting2"})
        EXPECT_EQ(taken.count(QString::fromLatin1(text)), 1) << text << "\n" << taken.toStdString();
    EXPECT_TRUE(phoneFiles().value(QStringLiteral("pb/4.vcf")).contains("N:Store;Sam"));

    ASSERT_EQ(programs::phoneimage({QStringLiteral("fault"), phone(), QStringLiteral("clear")}, m_home.path()).status,
              0);
    const auto before = phoneFiles();
    const Ran again = pelmora();
    EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
    EXPECT_EQ(dump(), taken);
    EXPECT_EQ(phoneFiles(), before);
}

} // namespace
