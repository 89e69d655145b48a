// The calendar and contact views and the table or card layout of the grids.

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/table_rows.h"
#include "pelmora/phone/mobile_status.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/pictures.h"

namespace {

// The search and sort dialogs work on the grid of the view.
void unloadSearchAndSort()
{
    for (const char* name : {"Sort", "Find"})
        if (const void* f = forms::loaded::find(QString::fromLatin1(name)))
            const_cast<forms::Form*>(static_cast<const forms::Form*>(f))->Unload(forms::vbFormCode);
}

} // namespace

// The layout switch shows the layout a click would switch to.
void Main_Form::setSwitchViewTool(forms::Grid& grid)
{
    const bool cards = grid.View() != 0;
    const QString picture = cards ? QStringLiteral("TABELLE") : QStringLiteral("KARTEN");
    tool(QStringLiteral("PLMTools"), QStringLiteral("PLMSwitchView")).setPicture(0, forms::pictures::LoadResPicture(picture));
    tool(QStringLiteral("PLMExtraMenu"), QStringLiteral("PLMSwitchView"))
        .setPicture(0, forms::pictures::LoadResPicture(picture));
    tool(QStringLiteral("PLMTools"), QStringLiteral("PLMSwitchView"))
        .setToolTipText(prog().LanguageTexts[cards ? 831 : 830]);
}

// Brings a view to the front (0 calendar, 1 contacts); the view shown
// already is left as it is.
void Main_Form::showView(int16_t view)
{
    auto& p = prog();
    if (p.ContactsViewFlag == view)
        return;
    const bool calendar = view == 0;
    forms::Grid& shown = calendar ? GridEXCal : GridEXCard;
    unloadSearchAndSort();
    BannerLabel.setForeColor(shown.BackColorHeader());
    shown.setVisible(true);
    (calendar ? GridEXCard : GridEXCal).setVisible(false);
    BannerLabel.setCaption(p.LanguageTexts[calendar ? 515 : 516]);
    setViewTitle(calendar ? 876 : 596);
    p.ContactsViewFlag = view;
    Mobile::SetStatusBarMobile(view);
    SetProgressStatus(p.OutlookName, false);
    tool(QStringLiteral("PLMTools"), QStringLiteral("PLMSave"))
        .setEnabled(hasRows(calendar ? p.CalendarPendingRecordset : p.ContactPendingRecordset));
    OnOffActiveBarButton();
    setSwitchViewTool(shown);
}

void Main_Form::vcalView_Click()
{
    trappedVoid("Main_Form", "vcalView_Click", [&] { showView(0); });
}

void Main_Form::vcardView_click()
{
    trappedVoid("Main_Form", "vcardView_click", [&] { showView(1); });
}

void Main_Form::SwitchGridView()
{
    trappedVoid("Main_Form", "SwitchGridView", [&] {
        forms::Grid& grid = GridEXCal.Visible() ? GridEXCal : GridEXCard;
        if (grid.View() != 0) {
            grid.setView(0);
            setSwitchViewTool(grid);
            if (&grid == &GridEXCal)
                GridEXCal.Refresh();
        } else {
            grid.setView(1);
            setSwitchViewTool(grid);
        }
        ActiveBar21.Bands(QStringLiteral("PLMTools")).Refresh();
    });
}
