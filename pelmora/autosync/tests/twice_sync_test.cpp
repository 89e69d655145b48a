// The twice-sync test: a PIM store and a phone filled at random from a seed,
// one silent sync of both kinds, then a second one that must change
// nothing. Every entry the phone can take is on it after the first run, and
// no entry stands twice on either side.
//
// PLM_SYNC_SEED=<n> runs that one seed; PLM_SYNC_SEEDS=<n> runs the seeds
// 1 to n (the normal suite runs a few, the slow-labelled run many).

#include "autosync_fixture.h"
#include "random_entries.h"

#include "platform/oledate/format.h"
#include "platform/system/cp1252.h"
#include "pelmora/foundation/unicode.h"

#include <QDirIterator>

#include <iostream>

#include <map>

namespace autosynctest {
namespace {

using namespace randomentries;

constexpr int kNormalSeeds = 4;

// Every file of a folder (relative name to bytes), but the lock and the
// files being written.
std::map<QString, QByteArray> files(const QString& dir)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        if (name == u".lock" || name.startsWith(QLatin1String(".tmp/")) || name.endsWith(QLatin1String("-shm")))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out[name] = f.readAll();
    }
    return out;
}

// The value of the first line of `property` in a phone text, decoded.
QString lineValue(const QString& text, const QString& property)
{
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        if (name != property && !name.startsWith(property + u';'))
            continue;
        QString value = line.mid(colon + 1);
        bool decoded = false;
        unicode::encodeString(value, name, decoded);
        return value;
    }
    return {};
}

// The tags of the phone's calendar entries and cards.
QStringList phoneTags(const QString& dir, const char* folder, const QString& property)
{
    QStringList tags;
    for (const auto& [name, bytes] : files(dir + u'/' + QLatin1String(folder))) {
        if (name.endsWith(QLatin1String(".log")))
            continue;
        const QString text = platform::fromCp1252(bytes);
        const QString value = lineValue(text, property);
        tags << (tagOf(value).isEmpty() ? QStringLiteral("untagged: ") + value : tagOf(value));
    }
    return tags;
}

// Tags that stand more than once.
QStringList twice(const QStringList& tags)
{
    std::map<QString, int> seen;
    for (const QString& t : tags)
        ++seen[t];
    QStringList out;
    for (const auto& [t, n] : seen)
        if (n > 1)
            out << QStringLiteral("%1 (%2 times)").arg(t).arg(n);
    return out;
}

// The transfer log rows (only those with an error when `failed`), one a line.
QString logText(bool failed)
{
    QString out;
    for (adodb::Recordset* log : {prog().CalendarLogRecordset.get(), prog().ContactLogRecordset.get()}) {
        const int desc = log->Fields().indexOf(QStringLiteral("ErrorDesc"));
        for (int row = 1; row <= log->RecordCount(); ++row) {
            if (failed && log->valueAt(row, desc).toString().isEmpty())
                continue;
            for (int field = 0; field < log->Fields().Count(); ++field)
                out += log->valueAt(row, field).toString() + u'|';
            out += u'\n';
        }
    }
    return out;
}

QStringList missing(const QStringList& wanted, const QStringList& held)
{
    QStringList out;
    for (const QString& t : wanted)
        if (!held.contains(t))
            out << t;
    return out;
}

class TwiceSync : public AutoSyncTest {
protected:
    rlx::PhoneDescription description() const override
    {
        rlx::PhoneDescription d;
        d.calendarFirst = 1;
        d.calendarLast = 400;
        d.phonebookCapacity = 400;
        return d;
    }

    // The complete sync or the store filling the phone, over the next two
    // weeks or the dates from today to a day two weeks on, by the seed.
    void settings()
    {
        auto& p = prog();
        p.SyncTyp = m_complete ? 4 : 2;
        p.SyncZeitraum = m_nextWeeks ? 4 : 3;
        p.SyncTageWochenMonate = 1;
        p.SyncnaechstenAnzahl = 2;
        p.SyncEintraegevonbis = QStringLiteral("02.03.2026\t16.03.2026 12:00:00");
        p.SyncTermine = 64;
        p.Autodel = 0;
    }
    void runBoth()
    {
        reopen();
        settings();
        AutoSync::SilendAutoSyncBoth();
    }

    void fill(uint32_t seed)
    {
        Rng r(seed);
        const oledate::Date today = oledate::DateSerial(2026, 3, 2);
        const auto& t = prog().LanguageTexts;
        auto calendar = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        for (const StoreAppointment& a :
             storeAppointments(r, 90, today, {t[525], t[961], t[960]}, t[526])) {
            auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(calendar->Add());
            item->setSubject(a.subject);
            item->setStart(a.start);
            item->setEnd(a.end);
            item->setMeetingStatus(a.meetingStatus);
            if (!a.categories.isEmpty())
                item->setCategories(a.categories);
            item->setAllDayEvent(a.allDay);
            if (a.reminder >= 0) {
                item->setReminderSet(true);
                item->setReminderMinutesBeforeStart(a.reminder);
            }
            if (a.series) {
                auto pattern = item->GetRecurrencePattern();
                pattern->setRecurrenceType(a.pattern.type);
                pattern->setInterval(a.pattern.interval);
                if (a.pattern.dayOfWeekMask)
                    pattern->setDayOfWeekMask(a.pattern.dayOfWeekMask);
                if (a.pattern.dayOfMonth)
                    pattern->setDayOfMonth(a.pattern.dayOfMonth);
                if (a.pattern.monthOfYear)
                    pattern->setMonthOfYear(a.pattern.monthOfYear);
                pattern->setPatternStartDate(a.pattern.patternStart);
                pattern->setStartTime(oledate::TimePart(a.start));
                pattern->setDuration(int32_t(std::lround((a.end - a.start) * 1440)));
                if (a.pattern.occurrences)
                    pattern->setOccurrences(a.pattern.occurrences);
                if (a.pattern.patternEnd)
                    pattern->setPatternEndDate(*a.pattern.patternEnd);
            }
            item->Save();
        }
        auto contacts = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (const StoreContact& c : storeContacts(r, 80)) {
            auto item = contacts->Add();
            for (const auto& [prop, value] : c.values)
                item->set(prop, value);
            item->Save();
        }
        int index = 0;
        for (const QString& text : phoneCalendar(r, 50, today))
            ASSERT_EQ(image->addCalendarEntry(++index, text), com::S_OK) << text.toStdString();
        for (const QString& text : phoneCards(r, 40))
            ASSERT_EQ(image->addCard(text), com::S_OK) << text.toStdString();
    }

    // The tags of the store's appointments and contacts.
    QStringList storeTags(int32_t folder, outlook::Prop property)
    {
        QStringList tags;
        auto items = ns()->GetDefaultFolder(folder)->Items();
        for (int32_t i = 1; i <= items->Count(); ++i) {
            const QString value = items->Item(i)->get(property).toString();
            tags << (tagOf(value).isEmpty() ? QStringLiteral("untagged: ") + value : tagOf(value));
        }
        return tags;
    }
    // The tags of the appointments with an occurrence in the window.
    QStringList storeTagsIn(oledate::Date from, oledate::Date to)
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        items->setIncludeRecurrences(true);
        const QString q = QStringLiteral("\"");
        const QString format = QStringLiteral("dd.mm.yyyy hh:nn");
        QStringList tags;
        for (auto item = items->Find(QStringLiteral("[Start]>=") + q + oledate::Format(from, format) + q
                                     + QStringLiteral(" and [Start] <=") + q + oledate::Format(to, format) + q);
             item; item = items->FindNext()) {
            const QString t = tagOf(item->get(outlook::Prop::Subject).toString());
            if (!tags.contains(t))
                tags << t;
        }
        return tags;
    }
    // The tags of the phone entries that begin in the window.
    QStringList phoneTagsIn(oledate::Date from, oledate::Date to)
    {
        QStringList tags;
        for (const auto& [name, bytes] : files(image->dir() + QStringLiteral("/telecom/cal"))) {
            const QString text = platform::fromCp1252(bytes);
            const QDateTime start = QDateTime::fromString(lineValue(text, QStringLiteral("DTSTART")).left(15),
                                                          QStringLiteral("yyyyMMdd'T'HHmmss"));
            const oledate::Date d = oledate::fromQDateTime(start);
            if (d >= from && d <= to)
                tags << tagOf(lineValue(text, QStringLiteral("DESCRIPTION")));
        }
        return tags;
    }

    QString storePath() const { return home() + u'/' + m_run + QStringLiteral("/pim.sqlite"); }
    std::map<QString, QByteArray> storeBytes() const
    {
        return {{QStringLiteral("db"), bytes(storePath())}, {QStringLiteral("wal"), bytes(storePath() + QStringLiteral("-wal"))}};
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void checkSeed(uint32_t seed)
    {
        m_run = QStringLiteral("seed%1").arg(seed);
        m_complete = seed % 3 != 0;
        m_nextWeeks = seed % 2 != 0;
        fresh(m_run);
        ASSERT_NO_FATAL_FAILURE(fill(seed));
        const QStringList phoneBefore = phoneTags(image->dir(), "telecom/cal", QStringLiteral("DESCRIPTION"));

        runBoth();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(prog().TransferErrorCount, 0) << logText(true).toStdString();
        const oledate::Date from = prog().SyncWindowStart, to = prog().SyncWindowEnd;

        // No entry twice on either side.
        const QStringList onPhone = phoneTags(image->dir(), "telecom/cal", QStringLiteral("DESCRIPTION"));
        const QStringList cardsOnPhone = phoneTags(image->dir(), "telecom/pb", QStringLiteral("N"));
        const QStringList inStore = storeTags(outlook::olFolderCalendar, outlook::Prop::Subject);
        const QStringList contactsInStore = storeTags(outlook::olFolderContacts, outlook::Prop::LastName);
        EXPECT_EQ(twice(onPhone).join(u' ').toStdString(), "") << "phone calendar";
        EXPECT_EQ(twice(cardsOnPhone).join(u' ').toStdString(), "") << "phone book";
        EXPECT_EQ(twice(inStore).join(u' ').toStdString(), "") << "store calendar";
        EXPECT_EQ(twice(contactsInStore).join(u' ').toStdString(), "") << "store contacts";

        // The phone holds every entry of the window and every contact; with
        // the complete sync the store holds the phone's too.
        EXPECT_EQ(missing(storeTagsIn(from, to), onPhone).join(u' ').toStdString(), "") << "not on the phone";
        EXPECT_EQ(missing(contactsInStore, cardsOnPhone).join(u' ').toStdString(), "") << "not in the phone book";
        if (m_complete) {
            EXPECT_EQ(missing(phoneTagsIn(from, to), inStore).join(u' ').toStdString(), "") << "not in the store";
            EXPECT_EQ(missing(cardsOnPhone, contactsInStore).join(u' ').toStdString(), "") << "not in the store";
        }
        EXPECT_EQ(missing(phoneBefore, onPhone).join(u' ').toStdString(), "") << "lost from the phone";

        // A second run changes nothing and transfers nothing.
        const auto phoneFiles = files(image->dir());
        const auto storeFiles = storeBytes();
        runBoth();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(logRows(), 0) << "the second run transferred entries:\n" << logText(false).toStdString();
        const auto phoneAfter = files(image->dir());
        for (const auto& [name, content] : phoneAfter) {
            const auto before = phoneFiles.find(name);
            if (before == phoneFiles.end())
                ADD_FAILURE() << "the second run wrote " << name.toStdString() << ":\n" << content.toStdString();
            else if (before->second != content)
                ADD_FAILURE() << "the second run changed " << name.toStdString() << ":\n"
                              << before->second.toStdString() << "\nto\n" << content.toStdString();
        }
        for (const auto& [name, content] : phoneFiles)
            if (!phoneAfter.count(name))
                ADD_FAILURE() << "the second run removed " << name.toStdString() << ":\n" << content.toStdString();
        EXPECT_TRUE(storeBytes() == storeFiles) << "the second run wrote to the store";
        if (qEnvironmentVariableIsSet("PLM_SYNC_DUMP") && HasFailure())
            std::cerr << phoneDump().toStdString() << storeDump().toStdString();
    }

    QString m_run;
    bool m_complete = true;
    bool m_nextWeeks = true;
};

std::vector<uint32_t> seeds()
{
    if (const int one = qEnvironmentVariableIntValue("PLM_SYNC_SEED"); one > 0)
        return {uint32_t(one)};
    const int count = qEnvironmentVariableIsSet("PLM_SYNC_SEEDS") ? qEnvironmentVariableIntValue("PLM_SYNC_SEEDS")
                                                                   : kNormalSeeds;
    std::vector<uint32_t> out;
    for (int s = 1; s <= count; ++s)
        out.push_back(uint32_t(s));
    return out;
}

TEST_F(TwiceSync, ASecondRunChangesNothingAndNoEntryStandsTwice)
{
    for (const uint32_t seed : seeds()) {
        SCOPED_TRACE(QStringLiteral("seed %1 (PLM_SYNC_SEED=%1 runs it alone)").arg(seed).toStdString());
        checkSeed(seed);
        if (HasFailure()) {
            std::cerr << "twice-sync: seed " << seed << " failed; PLM_SYNC_SEED=" << seed << " runs it alone\n";
            break;
        }
    }
}

} // namespace
} // namespace autosynctest
