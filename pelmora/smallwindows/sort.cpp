/*
 * Offers the columns of the shown grid in four lists and turns the choices into that grid's sort
 * keys. Form_Load fills every list with the same items, a first choice enables OK, and OK adds the
 * keys from level 1 to level 4. The view must be the same at loading and at OK, since both ask
 * viewGrid() anew.
 */
#include "pelmora/smallwindows/sort.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/smallwindows/main_window_link.h"

using SmallWindows::text;

namespace {
constexpr int Levels = 4;
}

Sort::Sort() : Form(QStringLiteral("Sort"))
{
    SortCombo.Click = [this](int16_t i) { SortCombo_Click(i); };
    SortOK.Click = [this] { SortOK_Click(); };
    SortCancel.Click = [this] { SortCancel_Click(); };
}

Sort& Sort::instance()
{
    static Sort form;
    return form;
}

forms::ControlArray<forms::OptionButton>& Sort::Options(int level)
{
    // Levels count from 1 while the control arrays count from 0, so design() passes k + 1. Other
    // numbers raise an error.
    switch (level) {
    case 1:
        return Option1;
    case 2:
        return Option2;
    case 3:
        return Option3;
    case 4:
        return Option4;
    default:
        vb::Raise(vb::err::SubscriptOutOfRange, QStringLiteral("Sort"));
    }
}

void Sort::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    Move(0, 0, 6000, 3420);
    // Each frame holds its level's list, centred in its height, and the
    // pair of options beside it, clear of the frame's line.
    for (int k = 0; k < Levels; ++k) {
        // Level 3 (k = 2) starts at 120 + 2 * 810 = 1740; frames 750 high leave a gap of 60.
        const int top = 120 + k * 810;
        Frame1(k).Move(120, top, 4230, 750);
        SortCombo(k).setContainer(&Frame1(k));
        SortCombo(k).Move(150, 240, 2220, 315);
        auto& options = Options(k + 1);
        for (int o = 0; o < 2; ++o) {
            options(o).setContainer(&Frame1(k));
            // The two options stand at 135 and 390 within their frame.
            options(o).Move(2490, 135 + o * 255, 1650, 255);
        }
    }
    SortOK.Move(4560, 195, 1215, 375);
    SortCancel.Move(4560, 675, 1215, 375);
    // Esc closes the window, as Cancel does.
    SortCancel.setCancel(true);
}

void Sort::Form_Load()
{
    trappedVoid("Sort", "Form_Load", [&] {
        // Emptied first, so that a load does not add to items left from an earlier one.
        for (int k = 0; k < Levels; ++k)
            SortCombo(k).Clear();

        const bool calendar = prog().ContactsViewFlag == 0;
        QStringList items{text(942), text(943)};
        forms::Grid& grid = SmallWindows::viewGrid();
        const int columns = grid.ColumnCount();
        // Fixed texts stand for the first columns, three in the calendar and two in the contacts,
        // so the further ones start at 4 or 3. The contacts' last column is left out: of 10
        // columns, 3 to 9 are looked at.
        const int firstFurther = calendar ? 4 : 3;
        const int lastFurther = calendar ? columns : columns - 1;
        if (calendar)
            items << text(927);
        for (int c = firstFurther; c <= lastFurther; ++c)
            if (grid.Columns(c).Visible())
                items << grid.Columns(c).Caption();
        for (int k = 0; k < Levels; ++k)
            for (const QString& item : items)
                SortCombo(k).AddItem(item);

        for (int level = 1; level <= Levels; ++level) {
            Options(level)(0).setCaption(text(928));
            Options(level)(1).setCaption(text(929));
            Options(level)(0).setValue(true);
        }

        SortOK.setEnabled(false);
        setCaption(text(930));
        setIcon(SmallWindows::mainWindow().mainIcon());
        SortOK.setCaption(text(691));
        SortCancel.setCaption(text(453));
        Allgemein::SetFont(*this, prog().UserSizeFont, prog().UserFont);
    });
}

void Sort::SortGridEX()
{
    // Raises when no main window is linked, before anything is shown.
    instance().Show(forms::vbModal, &SmallWindows::mainWindow().mainForm());
}

void Sort::SortCombo_Click(int16_t /*Index*/)
{
    trappedVoid("Sort", "SortCombo_Click", [&] {
        // A choice at any level is enough, not just at the first.
        for (int k = 0; k < Levels; ++k)
            if (SortCombo(k).ListIndex() >= 0) {
                SortOK.setEnabled(true);
                return;
            }
    });
}

void Sort::SortOK_Click()
{
    trappedVoid("Sort", "SortOK_Click", [&] {
        forms::Grid& grid = SmallWindows::viewGrid();
        grid.ClearSortKeys();
        for (int level = 1; level <= Levels; ++level) {
            forms::ComboBox& list = SortCombo(level - 1);
            // A level without a choice is passed over and does not end the loop: choices at levels
            // 1 and 3 give two keys, in that order.
            if (list.Text().isEmpty())
                continue;
            // The second item with the descending option gives the key (2, -1, 0).
            grid.AddSortKey(list.ListIndex() + 1, Options(level)(0).Value() ? 1 : -1, 0);
        }
        grid.Refresh();
        grid.setRow(1);
        Hide();
    });
}

void Sort::SortCancel_Click()
{
    // Unloading, unlike the hiding after OK, makes the next opening run Form_Load again, with
    // fresh lists and each level ascending.
    trappedVoid("Sort", "SortCancel_Click", [&] { Unload(); });
}
