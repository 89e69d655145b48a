// Combo boxes: the sorted list and the event before the list opens.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/testsupport/testenv.h"

#include <QComboBox>

using namespace forms;

namespace {

// Fills two combo boxes on a small window and checks what their lists, chosen rows and event
// counters show afterwards. The window's handlers only count: a choice in the sorted box raises
// clicks, an opening list in the plain box raises drops, so a test compares these numbers before
// and after a step.
class ComboForm : public Form {
public:
    ComboForm() : Form(QStringLiteral("ComboForm"))
    {
        Sorted.setSorted(true);
        Sorted.Click = [this] { ++clicks; };
        Plain.DropDown = [this] { ++drops; };
    }
    ComboBox Sorted{this, QStringLiteral("Sorted")};
    ComboBox Plain{this, QStringLiteral("Plain")};
    int clicks = 0;
    int drops = 0;
};

class ComboBoxTest : public testsupport::TestEnv {};

TEST_F(ComboBoxTest, SortedListKeepsAlphabeticalOrderAndTheChosenItem)
{
    ComboForm form;
    for (const char* item : {"Liberation Serif", "Default-Font", "DejaVu Sans", "bitstream"})
        form.Sorted.AddItem(QString::fromLatin1(item));
    QStringList items;
    for (int i = 0; i < form.Sorted.ListCount(); ++i)
        items << form.Sorted.List(i);
    // The order ignores case: by character code the lower-case "bitstream" would come last, not
    // first.
    EXPECT_EQ(items, QStringList({QStringLiteral("bitstream"), QStringLiteral("Default-Font"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif")}));
    EXPECT_EQ(form.Sorted.ListIndex(), -1);
    form.Sorted.setListIndex(1);
    EXPECT_EQ(form.clicks, 1);
    // An item sorted in before the chosen one moves it without a click.
    form.Sorted.AddItem(QStringLiteral("Arial"));
    // "Arial" takes row 0, so "Default-Font" moves from row 1 to row 2 and the index has to follow
    // it.
    EXPECT_EQ(form.Sorted.ListIndex(), 2);
    EXPECT_EQ(form.Sorted.Text(), "Default-Font");
    EXPECT_EQ(form.clicks, 1);
    // An explicit index is kept as given.
    form.Sorted.AddItem(QStringLiteral("zzz"), 0);
    EXPECT_EQ(form.Sorted.List(0), "zzz");
}

TEST_F(ComboBoxTest, DropDownComesBeforeTheListOpens)
{
    ComboForm form;
    form.Plain.AddItem(QStringLiteral("one"));
    form.Plain.dropDown();
    EXPECT_EQ(form.drops, 1);
    static_cast<QComboBox*>(form.Plain.widget())->showPopup();
    EXPECT_EQ(form.drops, 2);
    static_cast<QComboBox*>(form.Plain.widget())->hidePopup();
    // A disabled box neither opens nor raises the event, so the count stays at 2.
    form.Plain.setEnabled(false);
    form.Plain.dropDown();
    EXPECT_EQ(form.drops, 2);
    form.Unload();
}

} // namespace
