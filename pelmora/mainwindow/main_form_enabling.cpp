// Which commands of the main window can be used: the Enabled and Visible
// state of the bar's tools from the view, the rows, the queued changes, the
// phone counts and the settings.

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/table_rows.h"
#include "platform/adodb/recordset.h"
#include "platform/msgbox/msgbox.h"

#include <QDateTime>
#include <QFile>

// Derives the state of the bar's tools afresh from the program state and the two grids, so the
// methods can be called again at any time and in either view. OnOffActiveBar is the full pass: it
// switches the main menu, sets the entry and sort tools, then runs OnOffActiveBarButton and
// finally this method, which recalculates the layout. The dispatcher and the grids' double clicks
// call it with false before a command and with true afterwards. ActiveBar21_BandOpen refreshes a
// single menu at the moment it opens, when rows and counts may have changed since the last full
// pass.
void Main_Form::SetMenus_Click()
{
    trappedVoid("Main_Form", "SetMenus_Click", [&] {
        auto& p = prog();
        if (p.GlobalCommandDebug)
            msgbox::MsgBox(QStringLiteral("Debug: SetMenus_Click"), msgbox::vbOKOnly);
        for (const char* key : {"PLMClearBothCol", "PLMClearMobileCol", "PLMClearOrgCol"})
            tool(QStringLiteral("PLMClearGridMenu"), QString::fromLatin1(key)).setEnabled(false);
        const QString tools = QStringLiteral("PLMTools");
        tool(tools, QStringLiteral("PLMNewEntry")).setEnabled(true);
        // A ContactsViewFlag of 0 means the calendar view; any other value is treated here as the
        // contact view. The Clear tool follows the rows of the grid in view, so rows in the other
        // grid do not enable it.
        const bool calendarView = p.ContactsViewFlag == 0;
        tool(tools, QStringLiteral("PLMClear"))
            .setEnabled(calendarView ? gridHasRows(GridEXCal) : gridHasRows(GridEXCard));
        tool(tools, QStringLiteral("PLMCalendar")).setVisible(calendarView);
        tool(tools, QStringLiteral("PLMReadOrganizer")).setVisible(p.OutlookAvailable != 0);
        // Visibility only. Whether automatic sync can be clicked is decided in
        // OnOffActiveBarButton, so both have to agree before the command is usable.
        tool(QStringLiteral("PLMOrganizerMenu"), QStringLiteral("PLMAutoSync"))
            .setVisible(p.Sync == 1 && p.OutlookAvailable != 0);
        tool(tools, QStringLiteral("PLMClearMobileCal")).setEnabled(p.MobileEntryCount > 0);
        // Runs after the visibility changes above, so that the bar is laid out once with its final
        // set of tools.
        ActiveBar21.RecalcLayout();
    });
}

// The argument reaches the four main menu entries only. The other tools follow the rows and
// settings whatever is passed, so a call with false does not grey out the whole bar.
void Main_Form::OnOffActiveBar(bool menusEnabled)
{
    trappedVoid("Main_Form", "OnOffActiveBar", [&] {
        for (const char* key : {"PLMOrganizer", "mnuEntry", "PLMExtra", "mnuHelp"})
            tool(QStringLiteral("MainMenu"), QString::fromLatin1(key)).setEnabled(menusEnabled);
        const QString entry = QStringLiteral("PLMEntryMenu");
        if (prog().ContactsViewFlag != 0) {
            const bool rows = gridHasRows(GridEXCard);
            tool(entry, QStringLiteral("PLMOpenEntry")).setEnabled(rows);
            tool(entry, QStringLiteral("PLMDeleteEntry")).setEnabled(rows);
            tool(entry, QStringLiteral("PLMFindEntry")).setEnabled(rows);
            tool(QStringLiteral("PLMExtraMenu"), QStringLiteral("PLMSort")).setEnabled(rows);
        } else {
            const bool rows = gridHasRows(GridEXCal);
            tool(entry, QStringLiteral("PLMDeleteEntry")).setEnabled(rows);
            tool(entry, QStringLiteral("PLMFindEntry")).setEnabled(rows);
            tool(QStringLiteral("PLMExtraMenu"), QStringLiteral("PLMSort")).setEnabled(rows);
        }
        // The order matters: both calls touch the calendar tool's visibility, and SetMenus_Click
        // must come last because it ends with the new layout.
        OnOffActiveBarButton();
        SetMenus_Click();
    });
}

void Main_Form::OnOffActiveBarButton()
{
    trappedVoid("Main_Form", "OnOffActiveBarButton", [&] {
        const bool calendarView = prog().ContactsViewFlag == 0;
        const bool rows = calendarView ? gridHasRows(GridEXCal) : gridHasRows(GridEXCard);
        const QString entry = QStringLiteral("PLMEntryMenu");
        const QString tools = QStringLiteral("PLMTools");
        tool(entry, QStringLiteral("PLMOpenEntry")).setEnabled(rows);
        tool(entry, QStringLiteral("PLMDeleteEntry")).setEnabled(rows);
        forms::Tool& cal = tool(tools, QStringLiteral("PLMCalendar"));
        if (calendarView) {
            cal.setEnabled(true);
            cal.setVisible(true);
        } else {
            // The enabled state is left as it was. A hidden tool cannot be clicked, and the
            // calendar branch enables it again when the view changes back.
            cal.setVisible(false);
        }
        tool(tools, QStringLiteral("PLMFindEntry")).setEnabled(rows);
        tool(tools, QStringLiteral("PLMSort")).setEnabled(rows);
        // Automatic sync exists in the menu and on the toolbar, and both copies must show the same
        // state. A SaveTyp of 2 disables them whatever else is set. Otherwise they are enabled
        // once MobileInfoRead is not 0; with SaveTyp 1 and MobileInfoRead 0 they keep their
        // present state.
        for (const char* band : {"PLMOrganizerMenu", "PLMTools"}) {
            forms::Tool& sync = tool(QString::fromLatin1(band), QStringLiteral("PLMAutoSync"));
            if (prog().SaveTyp == 2)
                sync.setEnabled(false);
            else if (prog().MobileInfoRead != 0)
                sync.setEnabled(true);
        }
    });
}

// Bands not named in the chain open with the state they already have.
void Main_Form::ActiveBar21_BandOpen(const QString& bandKey, int16_t& Cancel)
{
    trappedVoid("Main_Form", "ActiveBar21_BandOpen", [&] {
        auto& p = prog();
        if (bandKey == QLatin1String("PLMOrganizerMenu")) {
            const QString menu = QStringLiteral("PLMOrganizerMenu");
            tool(menu, QStringLiteral("PLMTransfer")).setVisible(p.SaveTyp == 2);
            tool(menu, QStringLiteral("PLMAutoSync")).setVisible(p.Sync == 1 && p.OutlookAvailable != 0);
            tool(menu, QStringLiteral("PLMReadOrganizer")).setVisible(p.OutlookAvailable != 0);
            // The transfer entries follow the queued changes, not the rows on display. With three
            // calendar changes and no contact change queued, the calendar entry is enabled, while
            // the contact entry and the one for both stay grey.
            const bool cal = hasRows(p.CalendarPendingRecordset);
            const bool card = hasRows(p.ContactPendingRecordset);
            const QString transfer = QStringLiteral("PLMTransferMenu");
            tool(transfer, QStringLiteral("PLMTransferBoth")).setEnabled(card && cal);
            tool(transfer, QStringLiteral("PLMTransferCal")).setEnabled(cal);
            tool(transfer, QStringLiteral("PLMTransferCard")).setEnabled(card);
            const QString clear = QStringLiteral("PLMClearMobileMenu");
            tool(clear, QStringLiteral("PLMClearMobileBoth"))
                .setEnabled(p.MobileContactCount > 0 && p.MobileEntryCount > 0);
            tool(clear, QStringLiteral("PLMClearMobileCal")).setEnabled(p.MobileEntryCount > 0);
            tool(clear, QStringLiteral("PLMClearMobileCard")).setEnabled(p.MobileContactCount > 0);
            SetMenus_Click();
        } else if (bandKey == QLatin1String("PLMEntryMenu")) {
            bool valid = false;
            auto& table = p.CalendarGridRecordset;
            // A field can be read only while the table stands on a record, so an empty table and
            // both end positions are excluded first. The flag may also be null or empty, which
            // counts as not valid.
            if (gridHasRows(GridEXCal) && table && !table->isEOF() && !table->isBOF()) {
                const vb::Variant flag = table->Fields(QStringLiteral("ValidFlag")).Value();
                valid = !flag.isNull() && !flag.isEmpty() && flag.toBool();
            }
            tool(QStringLiteral("PLMEntryMenu"), QStringLiteral("PLMOpenEntry")).setEnabled(valid);
        } else if (bandKey == QLatin1String("PLMExtraMenu")) {
            // Unlike the transfer entries, these look at the tables behind the grids. Clearing
            // both needs rows in both.
            const bool cal = hasRows(p.CalendarGridRecordset);
            const bool card = hasRows(p.ContactGridRecordset);
            const QString clear = QStringLiteral("PLMClearWindowMenu");
            tool(clear, QStringLiteral("PLMClearWindowBoth")).setEnabled(cal && card);
            tool(clear, QStringLiteral("PLMClearWindowCal")).setEnabled(cal);
            tool(clear, QStringLiteral("PLMClearWindowCard")).setEnabled(card);
        } else if (bandKey == QLatin1String("SysCustomize")) {
            // -1 is the Basic True: it tells the bar not to open its customize menu.
            Cancel = -1;
        }
    });
}

void Main_Form::ActiveBar21_MenuItemEnter(forms::Tool& entered)
{
    trappedVoid("Main_Form", "ActiveBar21_MenuItemEnter", [&] {
        // Refreshes the clear commands when the pointer or keyboard reaches their parent entry,
        // before its submenu is used.
        if (entered.Key() == QLatin1String("PLMClearGrids"))
            SetMenus_Click();
    });
}
