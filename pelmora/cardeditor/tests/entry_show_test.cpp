// The contact comparison dialog: the rows it lists, the rows it marks and
// the choice it returns.

#include "cardeditor_fixture.h"

#include "pelmora/cardeditor/entry_show.h"
#include "platform/forms/testing/driver.h"

#include <QTimer>

namespace cardeditor_test {
namespace {

// Puts one contact into a phone table and one into an Outlook table, has the dialog compare them
// and checks the listed rows, the marked rows and the choice. The dialog is a single shared
// instance that goes through Load, WriteGrid and Unload, and its answers are read from the program
// state: FoundRowPositions after WriteGrid, EntryShowChoice after Unload. The last test takes the
// whole way through compareContacts and its modal window instead.
class EntryShowTest : public CardEditorTest {
protected:
    void TearDown() override
    {
        // The instance outlives the test, so a form left loaded by a failed test would carry its
        // state into the next one.
        if (EntryShow::instance().isLoaded())
            EntryShow::instance().Unload();
        CardEditorTest::TearDown();
    }
    // One contact row in each of two tables: the phone's and Outlook's.
    void fill(const Values& phoneValues, const Values& outlookValues)
    {
        // The pairs hold pointers, so the loop fills the member tables and not copies. Only the
        // first pair names its type; the second takes it over.
        for (auto [table, values] : {std::pair{&phone, &phoneValues}, {&outlook, &outlookValues}}) {
            PLMADODB::vCardInitRS(*table);
            PLMADODB::vCardCreateNewRecord(*table);
            for (const auto& [name, value] : *values)
                rowaccess::set(*table, name, value);
            // Ends the new record; until then the values set above are a pending edit.
            table->Update();
        }
    }
    QStringList rows()
    {
        QStringList out;
        Recordset& t = *EntryShow::instance().comparison();
        // MoveFirst on an empty recordset is an error in ADO, so an empty comparison returns
        // before it.
        if (t.RecordCount() == 0)
            return out;
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            out << QStringLiteral("%1|%2|%3").arg(t.Fields(0).Value().toString(), t.Fields(1).Value().toString(),
                                                  t.Fields(2).Value().toString());
        // The loop ends past the last row; the dialog's table is put back on a row.
        t.MoveFirst();
        return out;
    }
    Recordset phone, outlook;
};

TEST_F(EntryShowTest, ListsMarksAndKeepsTheMarksOnResize)
{
    // One field for each kind of result: FirstName differs, Phone is equal, City differs in case
    // alone, Fax and eMail stand on one side each, and the VIP flag differs.
    fill({{"LastName", Variant(QStringLiteral("Smith"))},
          {"FirstName", Variant(QStringLiteral("Ann"))},
          {"Phone", Variant(QStringLiteral("0301234"))},
          {"City", Variant(QStringLiteral("BERLIN"))},
          {"Fax", Variant(QStringLiteral("0305555"))},
          {"Categories", Variant(true)}},
         {{"LastName", Variant(QStringLiteral("Smith"))},
          {"FirstName", Variant(QStringLiteral("Anne"))},
          {"Phone", Variant(QStringLiteral("0301234"))},
          {"City", Variant(QStringLiteral("Berlin"))},
          {"eMail", Variant(QStringLiteral("ann@example.org"))},
          {"Categories", Variant(false)}});
    EntryShow& form = EntryShow::instance();
    form.Load();
    form.WriteGrid(phone, outlook);
    // Fields empty on both sides, such as the street, get no row. Rows count from 1, which makes
    // the first name row 2 and the VIP entry row 5.
    EXPECT_EQ(rows(), (QStringList{"Last name:|Smith|Smith", "First name:|Ann|Anne", "Privat:|0301234|0301234",
                                   "Location:|BERLIN|Berlin", "VIP entry|Yes|No", "Fax:|0305555|",
                                   "E-Mail:||ann@example.org"}));
    // Case alone is no difference; a value on one side only is one.
    EXPECT_EQ(prog().FoundRowPositions, (QStringList{"2", "5", "6", "7"}));
    // The arguments are row and column, both from 1: row 2 is marked, while row 4, Berlin in two
    // spellings, has no style.
    EXPECT_EQ(form.ShowGrid.CellStyle(2, 1), QStringLiteral("Found"));
    EXPECT_EQ(form.ShowGrid.CellStyle(4, 2), QString());
    EXPECT_EQ(form.ShowGrid.Columns(1).Caption(), QStringLiteral("Input fields"));
    EXPECT_TRUE(form.ch_MobandPIM.Value());

    form.Show(forms::vbModeless);
    form.Move(form.Left(), form.Top(), 9000, 4200);
    EXPECT_EQ(form.ShowGrid.Left(), 240);
    // After the resize the option frame keeps 200 units beside the grid and the button 200 below
    // the frame, give or take a pixel of rounding.
    EXPECT_NEAR(form.SelectFrame.Left(), form.ShowGrid.Left() + form.ShowGrid.Width() + 200, OnePixel);
    EXPECT_NEAR(form.Bu_OK.Top(), form.SelectFrame.Top() + form.SelectFrame.Height() + 200, OnePixel);
    // The last row is still marked after the move, so laying out the grid again did not drop the
    // styles.
    EXPECT_EQ(form.ShowGrid.CellStyle(7, 3), QStringLiteral("Found"));
    forms::drive::grabWindow(form, QStringLiteral("cardeditor_entry_show"));
}

TEST_F(EntryShowTest, ChoiceComesFromTheButtons)
{
    fill({{"LastName", Variant(QStringLiteral("Smith"))}}, {{"LastName", Variant(QStringLiteral("Smith"))}});
    struct Case {
        // A pointer to member lets a case name its button before the form is at hand; null leaves
        // the preselected one.
        forms::OptionButton EntryShow::*button;
        int16_t choice;
    };
    for (const Case& c : {Case{nullptr, 3}, {&EntryShow::ch_MobileoverPIM, 1}, {&EntryShow::ch_PIMoverMobile, 2},
                          {&EntryShow::ch_MobandPIM, 3}}) {
        EntryShow& form = EntryShow::instance();
        form.Load();
        // From the second round on this shows that Load resets the choice, as the round before
        // left 3, 1 or 2 there.
        EXPECT_EQ(prog().EntryShowChoice, 0);
        form.WriteGrid(phone, outlook);
        EXPECT_TRUE(prog().FoundRowPositions.isEmpty());
        if (c.button)
            (form.*c.button).setValue(true);
        // Closing by the window's menu is no cancel: the selected option still becomes the choice,
        // 3 when none was touched.
        form.Unload(forms::vbFormControlMenu);
        EXPECT_EQ(prog().EntryShowChoice, c.choice);
        EXPECT_EQ(prog().EntryShowFilled, 0);
    }
}

TEST_F(EntryShowTest, ComparisonAnswersThroughTheModalWindow)
{
    fill({{"LastName", Variant(QStringLiteral("Smith"))}}, {{"LastName", Variant(QStringLiteral("Smyth"))}});
    // The person answers once the window is up.
    const auto answer = forms::drive::whenShownModally([]() -> forms::Form& { return EntryShow::instance(); }, [] {
        EntryShow& form = EntryShow::instance();
        form.ch_PIMoverMobile.setValue(true);
        form.Bu_OK.Click();
    });
    // Blocks until the dialog is closed, so the answer had to be prepared first. It selects the
    // second option and clicks OK, which gives 2.
    EXPECT_EQ(EntryShow::compareContacts(phone, outlook, &main), 2);
    EXPECT_FALSE(EntryShow::instance().isLoaded());
}

} // namespace
} // namespace cardeditor_test
