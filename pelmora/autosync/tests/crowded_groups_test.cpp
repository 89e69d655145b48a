// Crowded groups: many appointments at one start time and many contacts of
// one name on both sides, synced once with the searches that go by the keys
// telling a group's rows apart and once with the searches that test them row
// by row. Both leave the phone, the store and the transfer log alike, after
// the first sync, after one that follows changes in the store, and after one
// more. The entries collide on
// purpose: one text in other letter cases, texts the phone cuts to the same
// 32 characters, blanks at the ends, phone calls, empty texts, the same names
// with one number, another, none or the same number written otherwise.

#include "autosync_fixture.h"
#include "random_entries.h"

#include <climits>

namespace autosynctest {
namespace {

using randomentries::Rng;

class CrowdedGroups : public AutoSyncTest {
protected:
    rlx::PhoneDescription description() const override { return phoneWithRoom(300, 300); }

    // A text of the calendar's crowded starts.
    static QString entryText(Rng& r)
    {
        static const std::vector<QString> texts = {
            QStringLiteral("Review"),
            QStringLiteral("review"),
            QStringLiteral("REVIEW "),
            QStringLiteral(" Review"),
            QStringLiteral("Planning of the quarterly budget, first part"),
            QStringLiteral("Planning of the quarterly budget, second part"),
            QStringLiteral("planning of the quarterly BUDGET, third"),
            QStringLiteral("Lunch"),
            QString(),
            QStringLiteral("77123456"),
            QStringLiteral("+77123456 call back"),
        };
        QString text = r.pick(texts);
        if (r.chance(30))
            text += QStringLiteral(" %1").arg(r.below(4));
        return text;
    }

    // A number of the crowded names, in one of the ways it may be written.
    static QString number(Rng& r)
    {
        static const std::vector<QString> numbers = {QString(), QStringLiteral("+49 30 1234"),
                                                     QStringLiteral("030 1234"), QStringLiteral("+49301234"),
                                                     QStringLiteral("0171 555"), QStringLiteral("n/a")};
        return r.pick(numbers);
    }

    void fill(uint32_t seed)
    {
        Rng r(seed);
        const auto& t = prog().LanguageTexts;
        const oledate::Date starts[] = {oledate::DateSerial(2026, 3, 4) + 10 / 24.0,
                                        oledate::DateSerial(2026, 3, 5) + 14 / 24.0};
        auto calendar = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        for (int i = 0; i < 60; ++i) {
            auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(calendar->Add());
            const oledate::Date start = starts[i % 2];
            const QString text = entryText(r);
            item->setSubject(text);
            item->setStart(start);
            item->setEnd(start + 1 / 24.0);
            if (text.contains(u'7') && r.chance(70))
                item->setCategories(t[526]);
            item->Save();
        }
        int index = 0;
        for (int i = 0; i < 50; ++i) {
            const bool call = r.chance(15);
            const QString day = i % 2 ? QStringLiteral("20260305") : QStringLiteral("20260304");
            const QString from = i % 2 ? QStringLiteral("140000") : QStringLiteral("100000");
            const QString to = i % 2 ? QStringLiteral("150000") : QStringLiteral("110000");
            const QString text = call ? vcs({QStringLiteral("CATEGORIES:PHONE CALL"),
                                             QStringLiteral("DTSTART:%1T%2").arg(day, from),
                                             QStringLiteral("DTEND:%1T%2").arg(day, to),
                                             QStringLiteral("DESCRIPTION:77123456")})
                                      : phonetesting::meeting(day, entryText(r), from, to);
            ASSERT_EQ(image->addCalendarEntry(++index, text), com::S_OK) << text.toStdString();
        }
        static const std::vector<std::pair<QString, QString>> names = {
            {QStringLiteral("Smith"), QStringLiteral("John")},
            {QStringLiteral("smith"), QStringLiteral("john ")},
            {QStringLiteral("O'Neill"), QStringLiteral("Anna")},
            {QStringLiteral("Featherstonehaugh-Cholmondeley"), QStringLiteral("Ann")}};
        auto contacts = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int i = 0; i < 60; ++i) {
            const auto& [last, first] = r.pick(names);
            auto item = std::dynamic_pointer_cast<outlook::ContactItem>(contacts->Add());
            item->setLastName(last);
            item->setFirstName(first);
            item->set(outlook::Prop::HomeTelephoneNumber, number(r));
            item->set(outlook::Prop::MobileTelephoneNumber, number(r));
            if (r.chance(30))
                item->set(outlook::Prop::Email1Address, QStringLiteral("someone@example.org"));
            item->Save();
        }
        for (int i = 0; i < 50; ++i) {
            const auto& [last, first] = r.pick(names);
            const QString text = phonetesting::card(last, first, number(r));
            ASSERT_EQ(image->addCard(text), com::S_OK) << text.toStdString();
        }
    }

    void runBoth(int keyedFrom)
    {
        reopen();
        Verwaltung::setKeyedSearchFrom(keyedFrom);
        chooseCompleteSyncOfTwoWeeks();
        auto& p = prog();
        p.SyncTermine = 64;
        p.Autodel = 0;
        AutoSync::SilendAutoSyncBoth();
    }

    // Numbers changed in the store after a sync, so that the next one
    // settles those contacts by the snapshot.
    void edit(uint32_t seed)
    {
        Rng r(seed + 1000);
        auto contacts = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int32_t i = 1; i <= contacts->Count(); ++i) {
            if (!r.chance(25))
                continue;
            auto item = contacts->Item(i);
            item->set(outlook::Prop::HomeTelephoneNumber, number(r));
            item->Save();
        }
    }

    // The phone, the store and the transfer log after each of three syncs,
    // the store edited after the first.
    QStringList syncThrice(uint32_t seed, int keyedFrom, bool crowded)
    {
        fresh(QStringLiteral("seed%1-from%2-%3").arg(seed).arg(keyedFrom).arg(crowded));
        if (crowded)
            fill(seed);
        else
            fillAtRandom(seed);
        QStringList states;
        for (int run = 0; run < 3; ++run) {
            if (run == 1)
                edit(seed);
            runBoth(keyedFrom);
            QString phone;
            EXPECT_EQ(image->dump(&phone), com::S_OK);
            QString log;
            for (adodb::Recordset* table : {prog().CalendarLogRecordset.get(), prog().ContactLogRecordset.get()})
                for (int row = 1; row <= table->RecordCount(); ++row) {
                    for (int field = 0; field < table->Fields().Count(); ++field)
                        log += table->valueAt(row, field).toString() + u'|';
                    log += u'\n';
                }
            states << phone << store->dump(false) << log;
        }
        return states;
    }
};

// The crowded groups above, and the twice-sync test's entries at random
// (series, texts around every length the phone keeps, control characters),
// searched by keys in every group however small.
TEST_F(CrowdedGroups, SearchesByKeysAndRowByRowSyncAlike)
{
    for (const bool crowded : {true, false})
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(QStringLiteral("seed %1, %2").arg(seed).arg(crowded ? "crowded" : "at random").toStdString());
            const QStringList byRow = syncThrice(seed, INT_MAX, crowded);
            const QStringList byKeys = syncThrice(seed, 1, crowded);
            ASSERT_EQ(byKeys.size(), byRow.size());
            for (qsizetype i = 0; i < byRow.size(); ++i)
                EXPECT_EQ(byKeys[i].toStdString(), byRow[i].toStdString()) << "state " << i;
        }
}

} // namespace
} // namespace autosynctest
