// Silent syncs of more entries than 16-bit counts hold, or exactly as many,
// from the store onto an empty phone: every entry reaches the phone, the
// summary counts them all, and the run ends with status 0. They take a
// while, so they run under the slow label.

#include "program_processes.h"

#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

// 32,768 entries: one more than 16 bits count.
constexpr int kContacts = 30000;
constexpr int kAppointments = 2768;
// The most a 16-bit count holds.
constexpr int kMost16 = 32767;

class LargeRun : public programs::StateFolderTest {
protected:
    QString at(const char* name) const { return m_home.path() + u'/' + QLatin1String(name); }

    // `count` contacts in the store, through a vCard file as a user imports them.
    void storeContacts(int count)
    {
        QByteArray cards;
        for (int i = 0; i < count; ++i)
            cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name%1;Given%1;;;\r\nFN:Given%1 Name%1\r\n"
                                    "TEL;TYPE=CELL:+49 171 %1\r\nEND:VCARD\r\n")
                         .arg(i)
                         .toUtf8();
        programs::write(at("cards.vcf"), cards);
        outlook::PimStore store(at("pim.sqlite"), true);
        QString error;
        ASSERT_EQ(store.importVcf(at("cards.vcf"), &error), count) << error.toStdString();
    }
    // The run's settings: the store fills the phone, `more` besides.
    static void settings(std::initializer_list<std::pair<const char*, int32_t>> more = {})
    {
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        std::vector<std::pair<const char*, int32_t>> all{{"SyncTyp", 2}};
        all.insert(all.end(), more.begin(), more.end());
        for (const auto& [name, value] : all)
            ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QString::fromLatin1(name),
                                           reg::RegVariant(value)));
    }
    Ran both() const
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")},
                             m_home.path(), 600000, programs::Screen::None);
    }
    int phoneCards() const
    {
        return int(QDir(at("phone/telecom/pb")).entryList({QStringLiteral("*.vcf")}, QDir::Files).size());
    }
};

TEST_F(LargeRun, MoreEntriesThanSixteenBitsCountEndWithStatusZero)
{
    rlx::PhoneDescription d;
    d.phonebookCapacity = kContacts;
    d.calendarFirst = 1;
    d.calendarLast = kAppointments;
    rlx::PhoneImage::create(at("phone"), d);

    storeContacts(kContacts);
    // Appointments on the next twenty days, within the sync's window.
    QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (int i = 0; i < kAppointments; ++i) {
        const QString day = QDate::currentDate().addDays(1 + i % 20).toString(QStringLiteral("yyyyMMdd"));
        const QString start = QString::asprintf("T%02d%02d00", 8 + i % 10, i % 60);
        const QString end = QString::asprintf("T%02d%02d00", 9 + i % 10, i % 60);
        calendar += QStringLiteral("BEGIN:VEVENT\r\nUID:a%1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:%2\r\n"
                                   "DTEND:%3\r\nSUMMARY:Appointment %1\r\nEND:VEVENT\r\n")
                        .arg(QString::number(i), day + start, day + end)
                        .toUtf8();
    }
    calendar += "END:VCALENDAR\r\n";
    programs::write(at("calendar.ics"), calendar);
    {
        outlook::PimStore store(at("pim.sqlite"), true);
        QString error;
        ASSERT_EQ(store.importIcs(at("calendar.ics"), &error), kAppointments) << error.toStdString();
    }
    // The store onto the phone, the appointments of the next year.
    settings({{"SyncTermine", 64}, {"SyncZeitraum", 4}, {"SyncTageWochenMonate", 3}, {"SyncnaechstenAnzahl", 1}});

    const Ran run = both();
    EXPECT_EQ(run.status, Main_Modul::Ok) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Transfered data:\t\t32768\n"))) << run.err.toStdString();
    EXPECT_EQ(phoneCards(), kContacts);
    EXPECT_EQ(QDir(at("phone/telecom/cal")).entryList({QStringLiteral("*.vcs")}, QDir::Files).size(),
              kAppointments);
}

// A phone book of the most places a 16-bit count holds, filled from a store
// of as many contacts in one run: the walk's last card ends it.
TEST_F(LargeRun, APhoneBookOfTheLargestSizeFilledInOneRunEndsWithStatusZero)
{
    rlx::PhoneDescription d;
    d.phonebookCapacity = kMost16;
    rlx::PhoneImage::create(at("phone"), d);
    storeContacts(kMost16);
    settings();

    const Ran run = both();
    EXPECT_EQ(run.status, Main_Modul::Ok) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Overflow"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Transfered data:\t\t32767\n"))) << run.err.toStdString();
    EXPECT_EQ(phoneCards(), kMost16);
}

} // namespace
