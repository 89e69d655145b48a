// Items over a filled store: sorting, Item in sort order, Find/FindNext with
// the readers' filters, and occurrences of series with IncludeRecurrences.

#include "platform/errors/vberror.h"
#include "platform/locale/testing/profiles.h"
#include "platform/outlook/filter.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/outlook/tests/dates.h"
#include "platform/testsupport/testenv.h"

#include <tuple>

namespace {

using namespace outlook;

using test::at;

// Fills a store with contacts and appointments and checks what sorting, Find and FindNext return
// over them. The fixture keeps one contact list and one calendar list for the whole test, and
// their sort order, IncludeRecurrences setting and search position last from one step to the next.
// Helpers create the entries, and found walks a search to its end and returns one property as
// text. Tests therefore save their entries first, set up the list, and then compare the sequence
// of matches, in which both content and order count.
class FindTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        store = std::make_unique<PimStore>(home() + QStringLiteral("/pim.sqlite"), true);
        ns = store->application()->GetNamespace(QStringLiteral("MAPI"));
        contacts = ns->GetDefaultFolder(olFolderContacts)->Items();
        calendar = ns->GetDefaultFolder(olFolderCalendar)->Items();
    }
    void TearDown() override
    {
        locale::test::restoreProfile();
        TestEnv::TearDown();
    }

    void contact(const QString& last, const QString& first, const QString& fileAs)
    {
        auto c = std::dynamic_pointer_cast<ContactItem>(contacts->Add());
        c->setLastName(last);
        c->setFirstName(first);
        c->setFileAs(fileAs);
        c->Save();
    }
    // Returns the item unsaved, so that a caller can still turn it into a series; it is not stored
    // until the caller calls Save. The interval "n" counts minutes, so the default appointment
    // lasts an hour.
    std::shared_ptr<AppointmentItem> appointment(const QString& subject, Date start, int minutes = 60)
    {
        auto a = std::dynamic_pointer_cast<AppointmentItem>(calendar->Add());
        a->setSubject(subject);
        a->setStart(start);
        a->setEnd(oledate::DateAdd(QStringLiteral("n"), minutes, start));
        return a;
    }
    QStringList lastNames()
    {
        QStringList out;
        // Item counts from 1 and follows the current sort order.
        for (int i = 1; i <= contacts->Count(); ++i)
            out << contacts->Item(i)->get(Prop::LastName).toString();
        return out;
    }
    // Find starts the search and FindNext goes on from the position kept in the list, so another
    // Find on the same list in between would redirect the loop. A null item ends it. Dates come
    // out as month, day and time without the year, which suits windows within one year.
    QStringList found(com::ComPtr<ItemList>& items, const QString& filter, Prop prop)
    {
        QStringList out;
        for (auto item = items->Find(filter); item; item = items->FindNext()) {
            const QVariant v = item->get(prop);
            out << (propInfo(prop).kind == PropKind::Date
                        ? oledate::toQDateTime(v.toDouble()).toString(QStringLiteral("MM-dd HH:mm"))
                        : v.toString());
        }
        return out;
    }

    // Declared before the namespace and the lists, so it is destroyed after them.
    std::unique_ptr<PimStore> store;
    com::ComPtr<NameSpace> ns;
    com::ComPtr<ItemList> contacts, calendar;
};

// Names sort by their folded text: Meyer and MEYER are equal, and ärger comes after Zander because
// ä lies beyond the ASCII letters.
TEST_F(FindTest, SortAndFindContacts)
{
    contact(QStringLiteral("Zander"), QStringLiteral("Anna"), QStringLiteral("Zander, Anna"));
    contact(QStringLiteral("ärger"), QStringLiteral("Bo"), QStringLiteral("Ärger, Bo"));
    contact(QStringLiteral("Meyer"), QStringLiteral("Carl"), QStringLiteral("A Meyer"));
    contact(QStringLiteral("MEYER"), QStringLiteral("Dora"), QStringLiteral("B Meyer"));
    contact(QStringLiteral("O\"Neil"), QStringLiteral("Sean"), QStringLiteral("O\"Neil, Sean"));

    struct SortCase {
        const char* name;
        const char* property;
        int32_t descending;
        QStringList expected;
    };
    // In the descending sort by last name the two Meyers stay in the order they were stored, as
    // ties are not reversed. By file-as they have different keys, A Meyer and B Meyer, so there
    // they do swap.
    const std::vector<SortCase> sorts = {
        {"last name ascending", "[LastName]", 0, {"Meyer", "MEYER", "O\"Neil", "Zander", "ärger"}},
        {"last name, any non-zero is descending; ties in storage order", "[LastName]", -1, {"ärger", "Zander", "O\"Neil", "Meyer", "MEYER"}},
        {"file-as", "[FileAs]", 0, {"Meyer", "MEYER", "O\"Neil", "Zander", "ärger"}},
        {"file-as descending by 2", "[FileAs]", 2, {"ärger", "Zander", "O\"Neil", "MEYER", "Meyer"}},
    };
    for (const SortCase& c : sorts) {
        SCOPED_TRACE(c.name);
        contacts->Sort(QString::fromUtf8(c.property), c.descending);
        EXPECT_EQ(lastNames(), c.expected);
    }
    // An unknown property raises an error instead of leaving the list silently unsorted.
    EXPECT_THROW(contacts->Sort(QStringLiteral("[Nonsense]")), vb::Error);

    // Gives the two Meyers distinct keys, so that Carl before Dora in the searches below follows
    // from the sort and not from a tie.
    contacts->Sort(QStringLiteral("[FileAs]"));
    struct FindCase {
        const char* name;
        const char* filter;
        QStringList firstNames;
    };
    const std::vector<FindCase> finds = {
        {"equal ignores case", "[LastName] =\"meyer\" and [FirstName] =\"DORA\"", {"Dora"}},
        {"both of one name, in sort order", "[LastName] =\"Meyer\"", {"Carl", "Dora"}},
        {"non-ASCII case", "[LastName] =\"ÄRGER\"", {"Bo"}},
        {"quote inside the name", "[LastName] =\"O\"Neil\" and [FirstName] =\"Sean\"", {"Sean"}},
        {"nothing", "[LastName] =\"Nobody\"", {}},
    };
    for (const FindCase& c : finds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(contacts, QString::fromUtf8(c.filter), Prop::FirstName), c.firstNames);
        EXPECT_EQ(contacts->FindNext(), nullptr); // stays at the end
    }
    // A value without quotes is no valid filter, and Find raises an error for it instead of
    // returning null.
    EXPECT_THROW(contacts->Find(QStringLiteral("[LastName] = Meyer")), vb::Error);
}

// A look-up by names hands Find the terms its filter text would give: both
// find the same items in the same order. Names are compared as the store
// orders them by every operator.
TEST_F(FindTest, NameTermsFindWhatTheirFilterTextFinds)
{
    contact(QStringLiteral("Zander"), QStringLiteral("Anna"), QStringLiteral("Zander, Anna"));
    contact(QStringLiteral("ärger"), QStringLiteral("Bo"), QStringLiteral("Ärger, Bo"));
    contact(QStringLiteral("Meyer"), QStringLiteral("Carl"), QStringLiteral("A Meyer"));
    contact(QStringLiteral("MEYER"), QStringLiteral("Dora"), QStringLiteral("B Meyer"));
    contact(QStringLiteral("O\"Neil"), QStringLiteral("Sean"), QStringLiteral("O\"Neil, Sean"));
    // This last name contains the very words that separate two filter terms. As a term it needs no
    // quoting; as filter text it has to stand between apostrophes to remain one name.
    contact(QStringLiteral("A\" and [FirstName] =\"x"), QStringLiteral("Ed"), QStringLiteral("C"));
    // An empty last name is a value that can be searched for, and it sorts below every other name
    // in the comparisons at the end of this test.
    contact(QStringLiteral(""), QStringLiteral("Fay"), QStringLiteral("D"));
    // The order by file-as is Carl, Dora, Ed, Fay, Sean, Anna, Bo; the expected lists below are
    // subsets in this order.
    contacts->Sort(QStringLiteral("[FileAs]"));

    struct Case {
        const char* name;
        const char* filter;
        std::vector<std::pair<Prop, const char*>> names; // the terms as a look-up makes them
        QStringList firstNames;
    };
    const std::vector<Case> cases = {
        {"two names, any case", "[LastName] =\"meyer\" and [FirstName] =\"DORA\"",
         {{Prop::LastName, "meyer"}, {Prop::FirstName, "DORA"}}, {"Dora"}},
        {"one name, in sort order", "[LastName] =\"Meyer\" ", {{Prop::LastName, "Meyer"}}, {"Carl", "Dora"}},
        {"non-ASCII case", "[LastName] =\"ÄRGER\"", {{Prop::LastName, "ÄRGER"}}, {"Bo"}},
        {"double quote, quoted with apostrophes", "[LastName] ='O\"Neil' and [FirstName] ='Sean'",
         {{Prop::LastName, "O\"Neil"}, {Prop::FirstName, "Sean"}}, {"Sean"}},
        {"filter words inside a name", "[LastName] ='A\" and [FirstName] =\"x'",
         {{Prop::LastName, "A\" and [FirstName] =\"x"}}, {"Ed"}},
        {"empty last name", "[LastName] =\"\" ", {{Prop::LastName, ""}}, {"Fay"}},
        {"first name only", "[FirstName] =\"anna\"", {{Prop::FirstName, "anna"}}, {"Anna"}},
        {"nothing", "[LastName] =\"Nobody\"", {{Prop::LastName, "Nobody"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FilterTerm> terms;
        for (const auto& [prop, name] : c.names)
            terms.push_back(nameEqualTerm(prop, QString::fromUtf8(name)));
        // Checks the terms themselves before the searches, so a difference in parsing shows up
        // apart from a difference in matching.
        EXPECT_EQ(parseFilter(QString::fromUtf8(c.filter)), terms);
        EXPECT_EQ(found(contacts, QString::fromUtf8(c.filter), Prop::FirstName), c.firstNames);
        QStringList byTerms;
        // Starts a new search on the same list, this time from the terms, and FindNext continues
        // it the same way as a search from text.
        for (auto item = contacts->Find(terms); item; item = contacts->FindNext())
            byTerms << item->get(Prop::FirstName).toString();
        EXPECT_EQ(byTerms, c.firstNames);
    }

    // The other operators on names, by the folded names' UTF-8 order.
    const std::vector<std::pair<const char*, QStringList>> ordered = {
        {"[LastName] <> \"MEYER\"", {"Ed", "Fay", "Sean", "Anna", "Bo"}},
        {"[LastName] < \"n\"", {"Carl", "Dora", "Ed", "Fay"}},
        {"[LastName] <= \"meyer\" and [LastName] > \"a\"", {"Carl", "Dora", "Ed"}},
        {"[LastName] >= \"o\"", {"Sean", "Anna", "Bo"}},
    };
    // Ed's last name folds to a text that starts with a and goes on, so it is greater than "a" and
    // less than "n". Fay's empty name is less than both, which keeps her out of the range above
    // "a". The names starting with z and ä both lie above "o".
    for (const auto& [filter, firstNames] : ordered) {
        SCOPED_TRACE(filter);
        EXPECT_EQ(found(contacts, QString::fromUtf8(filter), Prop::FirstName), firstNames);
    }
}

// A name term folds its name as the filter text's term does, for every
// kind of character at every place: the letters next to A..Z, the last ASCII
// character and the first beyond it, and a name that is ASCII but for its
// end.
TEST(NameTerm, FoldsAsTheFilterTextDoes)
{
    // The characters @ [ ` { sit directly outside A to Z and a to z, where a range check that is
    // off by one would show. The longer names put a non-ASCII letter first, last or nowhere, so
    // that both plain and mixed text is folded.
    const std::vector<const char*> names = {
        "", "a", "Z", "A", "z", "@[`{", "MiXeD 12 Names", "\x7f", "ab\xc2\x80", "Given123",
        "ÄRGER", "meyerÄ", "ẞtraße", "İstanbul", "already folded", "LONGER THAN A FEW WORDS OF ASCII"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString text = QString::fromUtf8(name);
        const auto parsed = parseFilter(QStringLiteral("[FirstName] =\"") + text + u'"');
        ASSERT_TRUE(parsed);
        // None of the names contains a quote, so the text must give exactly one term.
        ASSERT_EQ(parsed->size(), 1u);
        const FilterTerm term = nameEqualTerm(Prop::FirstName, text);
        EXPECT_EQ(term, parsed->front());
        // The stored type and the text are checked separately from the term comparison, so the
        // result does not rest on how FilterTerm compares its values.
        EXPECT_EQ(term.value.metaType(), QMetaType::fromType<QString>());
        EXPECT_EQ(term.value.toString(), parsed->front().value.toString());
    }
}

// 2 March 2026 is a Monday, so the window from 1 to 9 March holds the gym starts of the 2nd, 4th
// and 9th. Neither the rent series nor the appointment of 27 February has a start in it.
TEST_F(FindTest, OccurrencesOfSeriesWithinTheWindow)
{
    appointment(QStringLiteral("single before"), at(2026, 2, 27, 10))->Save();
    appointment(QStringLiteral("single inside"), at(2026, 3, 4, 8, 30))->Save();
    // Weekly on Monday and Wednesday, begun long before the window.
    auto weekly = appointment(QStringLiteral("gym"), at(2024, 1, 1, 18), 90);
    // The pattern is edited through p but stored by the item's Save, so all changes to it have to
    // come before that call.
    auto p = weekly->GetRecurrencePattern();
    p->setRecurrenceType(olRecursWeekly);
    p->setDayOfWeekMask(2 | 8);
    p->setPatternStartDate(at(2024, 1, 1));
    weekly->Save();
    // Monthly on the 31st, ending in April.
    auto monthly = appointment(QStringLiteral("rent"), at(2026, 1, 31, 9));
    p = monthly->GetRecurrencePattern();
    p->setRecurrenceType(olRecursMonthly);
    // Months without a 31st use their last day, which gives 28 February and 30 April. The end date
    // counts as part of the series, so the occurrence on 30 April itself still exists.
    p->setDayOfMonth(31);
    p->setPatternEndDate(at(2026, 4, 30));
    monthly->Save();

    calendar->setIncludeRecurrences(true);
    calendar->Sort(QStringLiteral("[Start]"), 0);
    // The dates are written day first, and no profile is chosen here, so the test relies on the
    // one in force when it starts.
    const QString window = QStringLiteral("[Start]>=\"01.03.2026 00:00\" and [Start] <=\"09.03.2026 23:59\"");
    EXPECT_EQ(found(calendar, window, Prop::Subject),
              (QStringList{"gym", "single inside", "gym", "gym"}));
    EXPECT_EQ(found(calendar, window, Prop::Start),
              (QStringList{"03-02 18:00", "03-04 08:30", "03-04 18:00", "03-09 18:00"}));
    // Every occurrence carries its series' EntryID and is recurring.
    auto first = calendar->Find(window);
    auto second = calendar->FindNext();
    auto third = calendar->FindNext();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->EntryID(), weekly->EntryID());
    EXPECT_EQ(third->EntryID(), weekly->EntryID());
    EXPECT_FALSE(std::dynamic_pointer_cast<AppointmentItem>(second)->IsRecurring());
    EXPECT_TRUE(std::dynamic_pointer_cast<AppointmentItem>(third)->IsRecurring());
    // The occurrence carries the length of its series over to its own day: 18:00 plus 90 minutes
    // is 19:30.
    EXPECT_EQ(std::dynamic_pointer_cast<AppointmentItem>(first)->End(), at(2026, 3, 2, 19, 30));
    // An occurrence is a view of its series and cannot be saved on its own.
    EXPECT_THROW(first->Save(), vb::Error);

    // Descending, and the rent series ends in April (its last fall on 30 April).
    calendar->Sort(QStringLiteral("[Start]"), 1);
    // A date without a time means midnight, so the window closes as 30 May begins. The last gym
    // day before that is Wednesday 27 May, which comes first in descending order.
    EXPECT_EQ(found(calendar, QStringLiteral("[Start]>=\"28.04.2026\" and [Start]<=\"30.05.2026\""), Prop::Start).first(),
              QStringLiteral("05-27 18:00"));
    calendar->Sort(QStringLiteral("[Start]"), 0);
    // The filter cannot name the subject, because the parser refuses [Subject], so the loop picks
    // out the rent entries from all matches of the year.
    QStringList rent;
    for (auto item = calendar->Find(QStringLiteral("[Start]>=\"01.01.2026\" and [Start]<=\"31.12.2026\"")); item;
         item = calendar->FindNext())
        if (item->get(Prop::Subject).toString() == u"rent")
            rent << oledate::toQDateTime(item->get(Prop::Start).toDouble()).toString(QStringLiteral("MM-dd"));
    EXPECT_EQ(rent, (QStringList{"01-31", "02-28", "03-31", "04-30"}));

    // Without IncludeRecurrences a series is one item at its first start.
    calendar->setIncludeRecurrences(false);
    // The two series now count with their first starts, 1 January 2024 and 31 January 2026, which
    // both lie outside the window.
    EXPECT_EQ(found(calendar, window, Prop::Subject), QStringList{"single inside"});
    // Two single appointments and two series, each series counted once.
    EXPECT_EQ(calendar->Count(), 4);
    // Exact start.
    calendar->setIncludeRecurrences(true);
    // With occurrences back on, an equality filter matches a single occurrence in the middle of a
    // series.
    EXPECT_EQ(found(calendar, QStringLiteral("[Start]=\"04.03.2026 18:00\" "), Prop::Subject), QStringList{"gym"});
}

// The matches of a Find come in the list's order: by start either way with
// equal starts in the order the items were stored, by storage order where
// the list is not sorted, and the same for series shown as one item.
TEST_F(FindTest, MatchesComeInTheListsOrder)
{
    // b and c share a start, as do a and e; d will share its start with the series. Each pair is
    // stored in a known order, so a sort that reorders ties is noticed.
    const struct {
        const char* subject;
        Date start;
    } items[] = {
        {"b", at(2026, 2, 3, 10)}, {"a", at(2026, 2, 1, 9)}, {"c", at(2026, 2, 3, 10)},
        {"d", at(2026, 2, 2, 12)}, {"e", at(2026, 2, 1, 9)},
    };
    for (const auto& i : items)
        appointment(QString::fromUtf8(i.subject), i.start)->Save();
    // Stored last, so it comes after d among equal starts and at the end of the unsorted list.
    auto series = appointment(QStringLiteral("s"), at(2026, 2, 2, 12));
    series->GetRecurrencePattern()->setRecurrenceType(olRecursDaily);
    series->Save();

    // The upper bound is midnight at the start of 28 February. Shown as occurrences, the daily
    // series would match 26 times, from the 2nd to the 27th; as one item it matches once.
    const QString february = QStringLiteral("[Start]>=\"01.02.2026\" and [Start]<=\"28.02.2026\"");
    const struct {
        const char* name;
        const char* sort; // none: the list's own order
        bool descending;
        QStringList subjects;
    } cases[] = {
        {"by start", "[Start]", false, {"a", "e", "d", "s", "b", "c"}},
        {"by start descending", "[Start]", true, {"b", "c", "d", "s", "a", "e"}},
        {"stored order", nullptr, false, {"b", "a", "c", "d", "e", "s"}},
        {"by subject", "[Subject]", false, {"a", "b", "c", "d", "e", "s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes a new list for each case, so that no sort is left over from the case before; the
        // stored order case depends on that.
        auto list = ns->GetDefaultFolder(olFolderCalendar)->Items();
        if (c.sort)
            list->Sort(QString::fromUtf8(c.sort), c.descending);
        EXPECT_EQ(found(list, february, Prop::Subject), c.subjects);
    }
}

// Windows shorter than a day, as the lookups of single entries use them:
// occurrences at either side of midnight and at the window's edges.
TEST_F(FindTest, OccurrencesInShortWindows)
{
    // Two daily series from 5 January, one ending at 00:30 on the next day and one starting at
    // 00:15. Their occurrences overlap just after midnight, but the filters look at the start
    // alone.
    for (const auto& [subject, hour, minute] : {std::tuple{"late", 23, 30}, std::tuple{"early", 0, 15}}) {
        auto daily = appointment(QString::fromUtf8(subject), at(2026, 1, 5, hour, minute));
        daily->GetRecurrencePattern()->setRecurrenceType(olRecursDaily);
        daily->Save();
    }
    appointment(QStringLiteral("single"), at(2026, 1, 7, 23, 45))->Save();
    calendar->setIncludeRecurrences(true);
    calendar->Sort(QStringLiteral("[Start]"));
    // Both bounds belong to the window: 23:30 to 23:30 finds the late entry, while 23:31 to 00:14
    // misses both series by a minute and leaves the single one at 23:45. The late entry of 7
    // January still runs at 00:15 on the 8th and is not found there. The last window opens the
    // evening before the series begin, so 4 January gives nothing.
    const struct {
        const char* filter;
        QStringList starts;
    } cases[] = {
        {"[Start]=\"07.01.2026 23:30\" ", {"01-07 23:30"}},
        {"[Start]=\"07.01.2026 23:31\" ", {}},
        {"[Start]=\"08.01.2026 00:15\" ", {"01-08 00:15"}},
        {"[Start]>=\"07.01.2026 23:00\" and [Start] <=\"08.01.2026 00:30\"", {"01-07 23:30", "01-07 23:45", "01-08 00:15"}},
        {"[Start]>=\"07.01.2026 23:30\" and [Start] <=\"07.01.2026 23:30\"", {"01-07 23:30"}},
        {"[Start]>=\"07.01.2026 23:31\" and [Start] <=\"08.01.2026 00:14\"", {"01-07 23:45"}},
        {"[Start]>=\"08.01.2026 00:15\" and [Start] <=\"08.01.2026 23:29\"", {"01-08 00:15"}},
        {"[Start]>=\"04.01.2026 23:00\" and [Start] <=\"05.01.2026 01:00\"", {"01-05 00:15"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(calendar, QString::fromUtf8(c.filter), Prop::Start), c.starts) << c.filter;
}

// Series without end stop at the filter's last start (what it costs is
// checked by the timing test).
TEST_F(FindTest, OpenSeriesStopAtTheWindowEnd)
{
    // The hours run from 7 to 16, each used by two series, so equal starts occur on every day.
    for (int i = 0; i < 20; ++i) {
        auto daily = appointment(QStringLiteral("daily %1").arg(i), at(2020, 1, 1, 7 + i % 10));
        // No end date is set, so nothing in the pattern itself ends the series; the upper bound of
        // the filter has to.
        daily->GetRecurrencePattern()->setRecurrenceType(olRecursDaily);
        daily->Save();
    }
    calendar->setIncludeRecurrences(true);
    calendar->Sort(QStringLiteral("[Start]"));
    const QStringList starts =
        found(calendar, QStringLiteral("[Start]>=\"02.03.2026 00:00\" and [Start] <=\"08.03.2026 23:59\""), Prop::Start);
    // Seven full days, 2 to 8 March, times 20 series.
    EXPECT_EQ(starts.size(), 140);
}

} // namespace
