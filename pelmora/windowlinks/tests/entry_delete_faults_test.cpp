// The calendar delete decision against a PIM store and a simulated phone,
// with the removal on one side failing: the store and the phone afterwards
// hold the entry on every side that was not reached or not to be removed,
// and the grid table still shows every side that holds the entry.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "pelmora/foundation/rowaccess.h"
#include "platform/rlx/testing/image_dump.h"

namespace {

using adodb::Recordset;
using vb::Variant;

enum class Fault { None, Outlook, Phone };

struct DeleteCase {
    const char* name;
    bool series;
    int16_t type; // 1 Outlook, 2 phone, 3 both
    bool pim;     // keep in Outlook
    bool mobile;  // keep on the phone
    Fault fault;
    bool inStore; // the appointment is still in the store afterwards
    bool onPhone; // place 2 still holds its entry afterwards
    QStringList rows; // the grid rows of the entry afterwards, as entryRows() gives them
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

// The appointment "O7" (a daily series for the series cases) is linked to
// the phone's place 2 as the type says. A failed Outlook removal leaves the
// phone untouched, and the grid shows both sides again; a failed phone
// removal withdraws the phone's side from the grid until the phone is read
// again.
const DeleteCase kCases[] = {
    // Single entries.
    {"BothFromBoth", false, 3, false, false, Fault::None, false, false, {}},
    {"BothFromBothOutlookFails", false, 3, false, false, Fault::Outlook, true, true, {"O7 0/1/2", "O7 1/0/1"}},
    {"BothFromBothPhoneFails", false, 3, false, false, Fault::Phone, false, true, {}},
    {"BothFromOutlookOutlookFails", false, 3, false, true, Fault::Outlook, true, true, {"O7 0/1/2", "O7 1/0/1"}},
    {"BothFromPhonePhoneFails", false, 3, true, false, Fault::Phone, true, true, {"O7 1/0/1"}},
    {"PhoneOnlyPhoneFails", false, 2, false, false, Fault::Phone, true, true, {}},
    {"OutlookOnlyOutlookFails", false, 1, false, false, Fault::Outlook, true, true, {"O7 1/0/1"}},
    // Series.
    {"SeriesBothFromBoth", true, 3, false, false, Fault::None, false, false, {}},
    {"SeriesBothFromBothOutlookFails", true, 3, false, false, Fault::Outlook, true, true, {"O7 0/1/2", "O7 1/0/1"}},
    {"SeriesBothFromBothPhoneFails", true, 3, false, false, Fault::Phone, false, true, {}},
    {"SeriesBothFromOutlookOutlookFails", true, 3, false, true, Fault::Outlook, true, true, {"O7 0/1/2", "O7 1/0/1"}},
    {"SeriesBothFromPhone", true, 3, true, false, Fault::None, true, false, {"O7 1/0/1"}},
    {"SeriesBothFromPhonePhoneFails", true, 3, true, false, Fault::Phone, true, true, {"O7 1/0/1"}},
    {"SeriesPhoneOnly", true, 2, false, false, Fault::None, true, false, {}},
    {"SeriesPhoneOnlyPhoneFails", true, 2, false, false, Fault::Phone, true, true, {}},
    {"SeriesOutlookOnly", true, 1, false, false, Fault::None, false, true, {}},
    {"SeriesOutlookOnlyOutlookFails", true, 1, false, false, Fault::Outlook, true, true, {"O7 1/0/1"}},
};

class EntryDeleteFaultTest : public WindowLinksTest, public ::testing::WithParamInterface<DeleteCase> {
protected:
    // The rows showing the entry: their side flags as "PIM/Mobile/type".
    static QStringList entryRows()
    {
        QStringList rows;
        Recordset& grid = *prog().CalendarGridRecordset;
        for (grid.MoveFirst(); !grid.isEOF(); grid.MoveNext())
            if (rowaccess::text(grid, "Text").contains(QStringLiteral("O7"))
                || rowaccess::text(grid, "Text").contains(QStringLiteral("M2")))
                rows << QStringLiteral("%1 %2/%3/%4")
                            .arg(rowaccess::text(grid, "Text"))
                            .arg(rowaccess::flag(grid, "PIM") ? 1 : 0)
                            .arg(rowaccess::flag(grid, "Mobile") ? 1 : 0)
                            .arg(rowaccess::text(grid, "EntryType"));
        rows.sort();
        return rows;
    }
};

TEST_P(EntryDeleteFaultTest, EachSideIsRemovedOrUntouched)
{
    const DeleteCase& c = GetParam();
    ProgramState& p = prog();
    p.SaveTyp = 1;
    phoneWith({1, 2});
    storeWith(7, c.series);
    run("PLMReadOrganizerCal");
    Recordset& grid = *p.CalendarGridRecordset;
    ASSERT_GE(grid.RecordCount(), 1);
    // Every row of the entry carries the sides of the case.
    for (grid.MoveFirst(); !grid.isEOF(); grid.MoveNext()) {
        ASSERT_EQ(rowaccess::flag(grid, "IsRecurring"), c.series);
        rowaccess::set(grid, "EntryType", Variant(c.type));
        rowaccess::set(grid, "SubType", Variant(int16_t(2)));
        rowaccess::set(grid, "PIM", Variant(c.type != 2));
        rowaccess::set(grid, "Mobile", Variant(c.type != 1));
        grid.Update();
    }
    grid.MoveFirst();
    rowaccess::set(grid, "PIM", Variant(c.pim));
    rowaccess::set(grid, "Mobile", Variant(c.mobile));
    grid.Update();
    QString error;
    if (c.fault == Fault::Outlook) {
        ASSERT_TRUE(store->setFaultPlan({QStringLiteral("Delete hr=0x80004005")}, &error)) << error.toStdString();
    } else if (c.fault == Fault::Phone) {
        ASSERT_TRUE(image->setFaultPlan({QStringLiteral("DeleteCalendarEntry hr=ATC_E_PHONEFAILURE")}, &error))
            << error.toStdString();
    }
    failOnUnexpectedBoxes = false;

    const bool done = mainOperations().EntryDelete(grid, 1, 0, -1);

    store->setFaultPlan({});
    image->setFaultPlan({});
    const QString pim = store->dump(false);
    const QString phone = rlx::testing::dumpText(*image);
    EXPECT_EQ(done, c.fault == Fault::None);
    EXPECT_EQ(pim.contains(QStringLiteral("O7")), c.inStore) << pim.toStdString();
    EXPECT_EQ(phone.contains(QStringLiteral("DESCRIPTION:M2")), c.onPhone) << phone.toStdString();
    EXPECT_TRUE(phone.contains(QStringLiteral("DESCRIPTION:M1")));
    EXPECT_EQ(entryRows(), c.rows);
    ErrorsCode::clearReports();
}

INSTANTIATE_TEST_SUITE_P(Decisions, EntryDeleteFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
