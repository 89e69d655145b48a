// The twice-sync test: a PIM store and a phone filled at random from a seed,
// one silent sync of both kinds, then a second one that must change
// nothing. Every entry the phone can take is on it after the first run, and
// no entry stands twice on either side. Then contacts are changed at random
// in the store (and, for the sync types that take the phone's changes, on
// the phone): the next run carries each change to the other side as a
// change of the same contact, with the side the sync type prefers winning,
// and the run after it changes nothing.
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

#include <array>
#include <cstring>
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
    rlx::PhoneDescription description() const override { return phoneWithRoom(400, 400); }

    // The complete sync, the store filling the phone or the phone filling
    // the store, over the next two weeks or the dates from today to a day
    // two weeks on, by the seed.
    void settings()
    {
        auto& p = prog();
        p.SyncTyp = m_syncTyp;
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

    void fill(uint32_t seed) { fillAtRandom(seed); }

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

    // No entry twice on either side, and each side holds what the sync type
    // brings to it.
    void checkSides(const QStringList& phoneBefore)
    {
        const oledate::Date from = prog().SyncWindowStart, to = prog().SyncWindowEnd;
        const QStringList onPhone = phoneTags(image->dir(), "telecom/cal", QStringLiteral("DESCRIPTION"));
        const QStringList cardsOnPhone = phoneTags(image->dir(), "telecom/pb", QStringLiteral("N"));
        const QStringList inStore = storeTags(outlook::olFolderCalendar, outlook::Prop::Subject);
        const QStringList contactsInStore = storeTags(outlook::olFolderContacts, outlook::Prop::LastName);
        EXPECT_EQ(twice(onPhone).join(u' ').toStdString(), "") << "phone calendar";
        EXPECT_EQ(twice(cardsOnPhone).join(u' ').toStdString(), "") << "phone book";
        EXPECT_EQ(twice(inStore).join(u' ').toStdString(), "") << "store calendar";
        EXPECT_EQ(twice(contactsInStore).join(u' ').toStdString(), "") << "store contacts";

        // The phone holds every entry of the window and every contact; with
        // the complete sync the store holds the phone's too; when the phone
        // writes the store, the store holds every card.
        if (m_syncTyp != 3) {
            EXPECT_EQ(missing(storeTagsIn(from, to), onPhone).join(u' ').toStdString(), "") << "not on the phone";
            EXPECT_EQ(missing(contactsInStore, cardsOnPhone).join(u' ').toStdString(), "") << "not in the phone book";
        }
        if (m_syncTyp == 4) {
            EXPECT_EQ(missing(phoneTagsIn(from, to), inStore).join(u' ').toStdString(), "") << "not in the store";
        }
        if (m_syncTyp != 2) {
            EXPECT_EQ(missing(cardsOnPhone, contactsInStore).join(u' ').toStdString(), "") << "not in the store";
        }
        EXPECT_EQ(missing(phoneBefore, onPhone).join(u' ').toStdString(), "") << "lost from the phone";
    }

    // A run that must change nothing and transfer nothing.
    void expectNothingChanges(const char* which)
    {
        SCOPED_TRACE(which);
        const auto phoneFiles = files(image->dir());
        const auto storeFiles = storeBytes();
        runBoth();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(logRows(), 0) << "the run transferred entries:\n" << logText(false).toStdString();
        const auto phoneAfter = files(image->dir());
        for (const auto& [name, content] : phoneAfter) {
            const auto before = phoneFiles.find(name);
            if (before == phoneFiles.end())
                ADD_FAILURE() << "the run wrote " << name.toStdString() << ":\n" << content.toStdString();
            else if (before->second != content)
                ADD_FAILURE() << "the run changed " << name.toStdString() << ":\n"
                              << before->second.toStdString() << "\nto\n" << content.toStdString();
        }
        for (const auto& [name, content] : phoneFiles)
            if (!phoneAfter.count(name))
                ADD_FAILURE() << "the run removed " << name.toStdString() << ":\n" << content.toStdString();
        EXPECT_TRUE(storeBytes() == storeFiles) << "the run wrote to the store";
    }

    // --- Changes between two runs ----------------------------------------------

    // A field as the phone's card and the store's contact hold it.
    struct ContactField {
        const char* line; // the card's line up to its colon
        outlook::Prop prop;
    };
    static const std::vector<ContactField>& changeable()
    {
        using P = outlook::Prop;
        static const std::vector<ContactField> fields = {{"TEL;HOME", P::HomeTelephoneNumber},
                                                         {"TEL;WORK", P::BusinessTelephoneNumber},
                                                         {"TEL;CELL", P::MobileTelephoneNumber},
                                                         {"EMAIL", P::Email1Address}};
        return fields;
    }
    // A new value for a field, told apart from any value the fill makes.
    static QString newValue(const ContactField& field, int n, char side)
    {
        if (field.prop == outlook::Prop::Email1Address)
            return QStringLiteral("%1%2@changed.example").arg(QLatin1Char(side)).arg(n);
        return QStringLiteral("+49%1%2").arg(side == 's' ? 555 : 666).arg(n, 5, 10, QLatin1Char('0'));
    }

    struct Change {
        QString tag;
        QString value;
        bool inStore; // made in the store, else on the phone
    };

    // The phone book's cards by tag: file path and text.
    std::map<QString, std::pair<QString, QString>> cardsByTag()
    {
        std::map<QString, std::pair<QString, QString>> out;
        const QString dir = image->dir() + QStringLiteral("/telecom/pb");
        for (const auto& [name, bytes] : files(dir)) {
            if (!name.endsWith(QLatin1String(".vcf")))
                continue;
            const QString text = platform::fromCp1252(bytes);
            out[tagOf(lineValue(text, QStringLiteral("N")))] = {dir + u'/' + name, text};
        }
        return out;
    }

    // Changes a field that holds a value on both sides, of about a third of
    // the store's contacts that are on the phone (and of the store's only
    // contacts when the phone writes the store), and, when the sync type
    // takes the phone's changes, of about a third of the other cards.
    std::vector<Change> changeContacts(uint32_t seed)
    {
        Rng r(seed * 7919u + 17u);
        std::vector<Change> changes;
        auto cards = cardsByTag();
        QStringList changedInStore;
        auto items = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int32_t i = 1; i <= items->Count(); ++i) {
            auto item = items->Item(i);
            const QString tag = tagOf(item->get(outlook::Prop::LastName).toString());
            const auto card = cards.find(tag);
            if (!r.chance(35) || (card == cards.end() && m_syncTyp != 3))
                continue;
            std::vector<ContactField> filled;
            for (const ContactField& f : changeable())
                if (!item->get(f.prop).toString().trimmed().isEmpty() &&
                    (card == cards.end() || !lineValue(card->second.second, QLatin1String(f.line)).isEmpty()))
                    filled.push_back(f);
            if (filled.empty())
                continue;
            const ContactField& f = r.pick(filled);
            const QString value = newValue(f, int(changes.size()) + 1, 's');
            item->set(f.prop, value);
            item->Save();
            changes.push_back({tag, value, true});
            changedInStore << tag;
        }
        if (m_syncTyp == 2)
            return changes;
        for (const auto& entry : cards) {
            const QString& tag = entry.first;
            const auto& card = entry.second;
            // Under the complete sync a contact changed on both sides keeps
            // both versions: the sides change different contacts here.
            if (!r.chance(35) || (m_syncTyp == 4 && changedInStore.contains(tag)))
                continue;
            QStringList lines = card.second.split(QStringLiteral("\r\n"));
            std::vector<std::pair<int, ContactField>> filled;
            for (int l = 0; l < lines.size(); ++l)
                for (const ContactField& f : changeable())
                    if (lines[l].startsWith(QLatin1String(f.line) + u':') && lines[l].size() > qsizetype(strlen(f.line)) + 1)
                        filled.emplace_back(l, f);
            if (filled.empty())
                continue;
            const auto& [line, f] = r.pick(filled);
            const QString value = newValue(f, int(changes.size()) + 1, 'p');
            lines[line] = QLatin1String(f.line) + u':' + value;
            QFile file(card.first);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(platform::toCp1252(lines.join(QStringLiteral("\r\n"))));
            // Under the phone's rule the phone's change wins over the store's.
            std::erase_if(changes, [&](const Change& c) { return c.tag == tag; });
            changes.push_back({tag, value, false});
        }
        return changes;
    }

    // Each change stands on the sides where the sync type puts it: the
    // store's on the phone under types 2 and 4, the phone's in the store
    // under types 3 and 4; a store change of a contact on the phone gives way
    // to the phone's version under type 3.
    void checkChanges(const std::vector<Change>& changes)
    {
        auto cards = cardsByTag();
        std::map<QString, QStringList> storeValues;
        auto items = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int32_t i = 1; i <= items->Count(); ++i) {
            auto item = items->Item(i);
            QStringList& values = storeValues[tagOf(item->get(outlook::Prop::LastName).toString())];
            for (const ContactField& f : changeable())
                values << item->get(f.prop).toString();
        }
        for (const Change& c : changes) {
            SCOPED_TRACE((c.tag + (c.inStore ? QStringLiteral(" changed in the store to ")
                                             : QStringLiteral(" changed on the phone to ")) + c.value)
                             .toStdString());
            const auto card = cards.find(c.tag);
            const bool onPhone = card != cards.end() && card->second.second.contains(c.value);
            const bool inStore = storeValues[c.tag].contains(c.value);
            const bool onThePhoneBefore = card != cards.end();
            if (c.inStore && m_syncTyp == 3 && onThePhoneBefore) {
                EXPECT_FALSE(inStore) << "the phone's version did not win";
                EXPECT_FALSE(onPhone);
            } else if (c.inStore) {
                EXPECT_TRUE(inStore);
                EXPECT_EQ(onPhone, m_syncTyp != 3) << (card == cards.end() ? QString() : card->second.second).toStdString();
            } else {
                EXPECT_TRUE(onPhone) << (card == cards.end() ? QString() : card->second.second).toStdString();
                EXPECT_TRUE(inStore);
            }
        }
    }

    void checkSeed(uint32_t seed)
    {
        m_run = QStringLiteral("seed%1").arg(seed);
        m_syncTyp = std::array<int16_t, 3>{2, 4, 3}[seed % 3];
        m_nextWeeks = seed % 2 != 0;
        fresh(m_run);
        ASSERT_NO_FATAL_FAILURE(fill(seed));
        const QStringList phoneBefore = phoneTags(image->dir(), "telecom/cal", QStringLiteral("DESCRIPTION"));

        runBoth();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(prog().TransferErrorCount, 0) << logText(true).toStdString();
        checkSides(phoneBefore);
        expectNothingChanges("the second run");

        // Contacts changed on one side reach the other as changes.
        const std::vector<Change> changes = changeContacts(seed);
        EXPECT_FALSE(changes.empty());
        const auto cardFiles = cardsByTag();
        runBoth();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(prog().TransferErrorCount, 0) << logText(true).toStdString();
        checkSides(phoneBefore);
        // A changed card keeps its file.
        for (const auto& [tag, card] : cardsByTag()) {
            const auto before = cardFiles.find(tag);
            if (before != cardFiles.end()) {
                EXPECT_EQ(card.first.toStdString(), before->second.first.toStdString()) << tag.toStdString();
            }
        }
        checkChanges(changes);
        expectNothingChanges("the run after the changes");
        if (qEnvironmentVariableIsSet("PLM_SYNC_DUMP") && HasFailure())
            std::cerr << phoneDump().toStdString() << storeDump().toStdString();
    }

    QString m_run;
    int16_t m_syncTyp = 4;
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
