// The contact list as the user reads it after reading the phone and the
// PIM store in any order: by last name, then first name, as the user's
// language orders letters (an accented initial beside its plain letter).

#include "running_program.h"

#include "pelmora/smallwindows/sort.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class ContactOrder : public RunningProgram {
protected:
    // The last names the contact grid shows, top to bottom.
    static QStringList shownLastNames()
    {
        const QAbstractItemModel* model = main().GridEXCard.view()->model();
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 2).data().toString();
        return names;
    }
};

TEST_F(ContactOrder, ReadsInAnyOrderListTheContactsAlphabetically)
{
    const std::vector<std::vector<const char*>> journeys = {
        {"PLMReadOrganizerCard"},
        {"PLMReadMobileCard", "PLMReadOrganizerCard"},
        {"PLMReadOrganizerCard", "PLMReadMobileCard"},
        {"PLMReadMobileBoth", "PLMReadOrganizerBoth"},
    };
    // Names of the store's contacts, each pair as it must follow in the list.
    const std::pair<const char*, const char*> before[] = {
        {"Álvarez", "Berger"}, {"Kim", "Kovač"},    {"Larsson", "Łukasik"}, {"Łukasik", "Moreau"},
        {"Nguyen", "Novák"},   {"Novák", "O'Brien"}, {"Schröder", "Smith"},  {"Weiß", "Yılmaz"},
    };
    start();
    for (size_t j = 0; j < journeys.size(); ++j) {
        SCOPED_TRACE(j);
        run("vCardView");
        run("PLMClearWindowCard");
        for (const char* command : journeys[j])
            run(command);
        const QStringList shown = shownLastNames();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front(), QStringLiteral("Álvarez"));
        EXPECT_EQ(shown.back(), QStringLiteral("Yılmaz"));
        for (const auto& [first, second] : before) {
            const QString a = QString::fromUtf8(first);
            const QString b = QString::fromUtf8(second);
            const qsizetype lastOfA = shown.lastIndexOf(a);
            const qsizetype firstOfB = shown.indexOf(b);
            EXPECT_TRUE(lastOfA >= 0 && firstOfB >= 0 && lastOfA < firstOfB)
                << first << " at " << lastOfA << ", " << second << " at " << firstOfB;
        }
        if (j + 1 == journeys.size()) {
            main().Move(0, 0, 15000, 9000);
            EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("contacts_alphabetical")).isEmpty());
        }
    }
    EXPECT_TRUE(boxes.unexpected().empty());
}

// The phone column shows the home number, or greyed the work or mobile
// number where there is none; a click on its header and the Sort dialog
// order the contacts by the numbers it shows, up and down.
TEST_F(ContactOrder, ThePhoneColumnSortsByTheNumbersItShows)
{
    start();
    run("vCardView");
    run("PLMReadMobileCard");
    run("PLMReadOrganizerCard");
    forms::Grid& grid = main().GridEXCard;
    const auto shownNumbers = [&] {
        const QAbstractItemModel* model = grid.view()->model();
        QStringList numbers;
        for (int r = 0; r < model->rowCount(); ++r)
            numbers << model->index(r, 5).data().toString();
        return numbers;
    };
    // In the order the table's sort uses: the user's language, without
    // regard to case.
    const auto ordered = [](QStringList numbers, bool up) {
        QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(numbers.begin(), numbers.end(), [&](const QString& a, const QString& b) {
            return up ? collator.compare(a, b) < 0 : collator.compare(a, b) > 0;
        });
        return numbers;
    };
    // Most numbers shown are stand-ins: the phone's contacts carry only a
    // mobile number.
    int standIns = 0;
    adodb::Recordset& table = *prog().ContactGridRecordset;
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
        standIns += rowaccess::text(table, "Phone").isEmpty() && !rowaccess::text(table, "PhoneMobile").isEmpty();
    ASSERT_GT(standIns, 10);
    const QStringList before = shownNumbers();
    ASSERT_GT(before.size(), 20);
    ASSERT_NE(before, ordered(before, true)) << "the list is ordered by name, not by number";

    // A click on the header: up; another: down.
    QHeaderView* header = grid.view()->horizontalHeader();
    const auto clickHeader = [&] {
        const int x = header->sectionViewportPosition(5) + header->sectionSize(5) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickHeader();
    EXPECT_EQ(shownNumbers(), ordered(before, true));
    main().Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main(), QStringLiteral("contacts_by_phone_number")).isEmpty());
    clickHeader();
    EXPECT_EQ(shownNumbers(), ordered(before, false));

    // The Sort dialog: Phone number, up.
    bool sorted = false;
    const auto dialog = forms::drive::whenShownModally([]() -> forms::Form& { return Sort::instance(); }, [&] {
        Sort& sort = Sort::instance();
        const int phone = sort.SortCombo(0).ListCount() > 5 ? 5 : -1;
        ASSERT_EQ(sort.SortCombo(0).List(phone), QStringLiteral("Phone number"));
        sort.SortCombo(0).setListIndex(phone);
        forms::drive::mouseClick(sort.SortOK);
        sorted = true;
    });
    run("PLMSort");
    EXPECT_TRUE(sorted);
    EXPECT_EQ(shownNumbers(), ordered(before, true));
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
