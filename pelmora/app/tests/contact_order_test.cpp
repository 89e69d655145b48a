// The contact list as the user reads it after reading the phone and the
// PIM store in any order: by last name, then first name, as the user's
// language orders letters (an accented initial beside its plain letter).

#include "running_program.h"

#include <QAbstractItemModel>
#include <QTableView>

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

} // namespace
