// Main_Form: the checks of the contact grid's cell edits before the grid
// takes a new value over, and the change-log records of the accepted ones.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_cells.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/mainwindow/main_form.h"

using gridcells::cellFlag;
using gridcells::cellText;

// A leftover block refuses one edit, a running command refuses outright, and the phone cell opens
// only if it is ticked or a place is free. Any failure in these checks refuses the edit as well.
void Main_Form::GridEXCard_BeforeColEdit(int16_t ColIndex, int16_t& Cancel)
{
    if (!trappedVoid("Main_Form", "GridEXCard_BeforeColEdit", [&] {
            auto& p = prog();
            auto& g = gridEdit();
            if (g.CardBlockNextEdit != 0) {
                Cancel = -1;
                g.CardBlockNextEdit = 0;
            }
            if (p.CommandBusy != 0) {
                Cancel = -1;
                return;
            }
            if (ColIndex == 2 && !(p.MobileContactsRead != 0 && p.MobileContactCount < p.MobileContactCapacity)
                && !cellFlag(GridEXCard, 2))
                Cancel = -1;
            // The commit noted by BeforeColUpdate for a lone contact is made up for here, before
            // its next cell is edited, and then noted as done.
            if (GridEXCard.RowCount() == 1 && g.CardSingleRowCommit == 1) {
                GridEXCard.Update();
                GridEXCard.Refetch();
                g.CardSingleRowCommit = 0;
            }
        }))
        Cancel = -1;
}

void Main_Form::GridEXCard_BeforeColUpdate(int32_t Row, int16_t ColIndex, const QString& OldValue, int16_t& Cancel)
{
    auto& p = prog();
    auto& g = gridEdit();
    if (!trappedVoid("Main_Form", "GridEXCard_BeforeColUpdate", [&] {
            adodb::Recordset& table = *p.ContactGridRecordset;
            auto record = [&] { g.CellChangeLog.append(Row, ColIndex, OldValue); };
            // The checks sit in an inner function so that their early returns leave only it. The
            // single-row note below is thus reached after refused edits too.
            [&] {
                if (ColIndex == 1 || ColIndex == 2) {
                    if (table.RecordCount() == 0)
                        return;
                    const int16_t otherSideOnly = ColIndex == 2 ? 1 : 2;
                    // Only a side that holds the contact asks: clearing column 2 of a type 1 row,
                    // which is in Outlook only, needs no question, while type 2 or 3 does.
                    if (rowaccess::number(table, "EntryType") != otherSideOnly && !cellFlag(GridEXCard, ColIndex)) {
                        if (removalCancelled(table, GridEXCard, ColIndex == 2 ? 2 : 1, 2)) {
                            Cancel = -1;
                            // Besides the cancel, the old tick is put back into the cell, so it
                            // does not go on showing the flag as cleared.
                            GridEXCard.setValue(ColIndex, vb::Variant(OldValue));
                            return;
                        }
                    }
                    return record();
                }
                const QString text = Allgemein::RemoveCTRLCharactersFromString(cellText(GridEXCard, ColIndex));
                GridEXCard.setValue(ColIndex, vb::Variant(text));
                // The test follows the cleaning, so a name whose characters were all removed
                // counts as empty. Clearing the last name while the first name is empty brings the
                // old last name back.
                if ((ColIndex == 3 || ColIndex == 4) && cellText(GridEXCard, 3).isEmpty()
                    && cellText(GridEXCard, 4).isEmpty()) {
                    // A contact keeps a last or a first name.
                    Cancel = -1;
                    GridEXCard.setValue(ColIndex, vb::Variant(OldValue));
                    return;
                }
                // The cleaned text is compared, and an edit without effect leaves no record, so it
                // causes no write later.
                if (text == OldValue) {
                    Cancel = -1;
                    return;
                }
                record();
            }();
            // With just one row left, BeforeColEdit has to commit it before the next edit.
            if (GridEXCard.RowCount() == 1)
                g.CardSingleRowCommit = 1;
        }))
        Cancel = -1;
}
