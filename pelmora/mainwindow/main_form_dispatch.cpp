// The command dispatcher: every tool click of the bar runs its operation
// inside one frame (busy guard, commit of the grids, main menu off while the
// command runs, tool states, focus and a deferred close afterwards).

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/calendar_frame.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/mainwindow/tool_command_table.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"

namespace {

constexpr int32_t ErrFormUnloaded = 364;

// Runs the operation of a command; false for PLMEnd, which the caller
// carries out after the command has ended.
void runCommand(Main_Form& w, ToolCommand command, forms::Tool& clicked)
{
    MainOperations& op = mainOperations();
    auto& p = prog();
    switch (command) {
    case ToolCommand::None:
    case ToolCommand::ClearOrgCol:
    case ToolCommand::End: break;
    case ToolCommand::ReadOrganizer: op.ReadOrganizer(); break;
    case ToolCommand::ReadOrganizerBoth: op.ReadOrganizerBoth(); break;
    case ToolCommand::ReadOrganizerCal: op.ReadOrganizerCal(); break;
    case ToolCommand::ReadOrganizerCard: op.ReadOrganizerCard(); break;
    case ToolCommand::ReadMobile: op.ReadMobile(); break;
    case ToolCommand::ReadMobileBoth: op.ReadMobileBoth(); break;
    case ToolCommand::ReadMobileCal: op.ReadMobileCal(); break;
    case ToolCommand::ReadMobileCard: op.ReadMobileCard(); break;
    case ToolCommand::TransferBoth: op.TransferBoth(); break;
    case ToolCommand::TransferCal: op.TransferCal(); break;
    case ToolCommand::TransferCard: op.TransferCard(); break;
    case ToolCommand::ClearGrid: op.ClearGrid(); break;
    case ToolCommand::ClearGridBoth: op.ClearGridBoth(); break;
    case ToolCommand::ClearGridCal: op.ClearGridCal(); break;
    case ToolCommand::ClearGridCard: op.ClearGridCard(); break;
    case ToolCommand::SwitchGridView: w.SwitchGridView(); break;
    case ToolCommand::ClearMobile: op.ClearMobile(); break;
    case ToolCommand::ClearMobileBoth: op.ClearMobileBoth(); break;
    case ToolCommand::ClearMobileCal: op.ClearMobileCal(); break;
    case ToolCommand::ClearMobileCard: op.ClearMobileCard(); break;
    case ToolCommand::FindEntry: op.GridexFindInColStart(); break;
    case ToolCommand::Search: op.GridExFindStart(clicked.Text()); break;
    case ToolCommand::Sort: op.SortGridEX(); break;
    case ToolCommand::Calendar: w.PLMCalendar_Click(); break;
    case ToolCommand::Help: op.CallHelp(); break;
    case ToolCommand::About: op.ShowAbout(); break;
    case ToolCommand::ComSettings: op.ShowOptions(); break;
    case ToolCommand::TestMobile: w.TestMobile_Click(); break;
    case ToolCommand::NewEntry: op.NewEntry(); break;
    case ToolCommand::OpenEntry: op.OpenEntry(); break;
    case ToolCommand::DeleteEntry: op.DeleteEntry(); break;
    case ToolCommand::Log: op.ShowLog(); break;
    case ToolCommand::Save:
        if (p.ContactPendingRecordset && p.CalendarPendingRecordset)
            op.TransfertoMobile(*p.ContactPendingRecordset, *p.CalendarPendingRecordset);
        break;
    case ToolCommand::AutoSync: op.SyncMain(); break;
    case ToolCommand::CalendarView: w.vcalView_Click(); break;
    case ToolCommand::ContactView: w.vcardView_click(); break;
    }
}

// The grid's current row within its table's rows before a command runs.
void fixCurrentRow(forms::Grid& grid, const std::shared_ptr<adodb::Recordset>& table)
{
    if (!table || table->RecordCount() < 1 || grid.DataSource() != table.get())
        return;
    const int count = table->RecordCount();
    if (grid.Row() > count || grid.Row() < 1)
        grid.setRow(count);
}

void toFirstWhenPastEnd(const std::shared_ptr<adodb::Recordset>& table)
{
    if (table && table->RecordCount() > 0 && table->isEOF())
        table->MoveFirst();
}

} // namespace

void Main_Form::commitGrids()
{
    // Only the cell edits: an edited row stays open with its change log, so
    // that a command can see that an edit is still pending.
    GridEXCard.CommitEdit();
    GridEXCal.CommitEdit();
    fixCurrentRow(GridEXCal, prog().CalendarGridRecordset);
    fixCurrentRow(GridEXCard, prog().ContactGridRecordset);
}

void Main_Form::ActiveBar21_ToolClick(forms::Tool& clicked)
{
    auto& p = prog();
    const QString key = clicked.Key();
    const ToolCommand command = toolCommand(key);
    bool started = false;
    try {
        // The preamble and the command run only when no command runs: a
        // refused click leaves the running command's progress window and
        // an open date-range frame alone.
        if (p.CommandBusy == 0) {
            PLMResize();
            Status_Anzeige::instance().Quit();
            if (StartCalendarFrame.Visible())
                CalCommandCancel_Click();

            p.CommandBusy = -1;
            started = true;
            OnOffActiveBar(false);
            commitGrids();
            runCommand(*this, command, clicked);

            toFirstWhenPastEnd(p.CalendarGridRecordset);
            toFirstWhenPastEnd(p.ContactGridRecordset);
            // The options dialog ends its command when it unloads; one that
            // is gone without doing so (it failed to load) is ended here.
            if (command != ToolCommand::ComSettings || p.OptionsOpen == 0) {
                if (p.CommandBusy != 0)
                    OnOffActiveBar(true);
                p.CommandBusy = 0;
            }
            started = false;
            p.EntryToolBusy = 0;
            setMousePointer(forms::vbDefault);
            p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
            // End closes the window now that no command runs: the close asks
            // about queued changes like any other.
            if (command == ToolCommand::End) {
                p.GlobalOutsideUnload = 0;
                if (Unload(forms::vbFormCode)) {
                    mainOperations().EndProgram();
                    return;
                }
            }
        }

        SetMenus_Click();
        PLMResize();
        if (Visible() && Enabled() && p.OptionsOpen == 0 && key != QLatin1String("PLMHelp"))
            SetFocus();
        Allgemein::TraceVarItem(QStringLiteral("GlobalOutsideUnload"), QString::number(p.GlobalOutsideUnload),
                                QStringLiteral("Main_Form"), QStringLiteral("ToolClick"));
        if (p.GlobalOutsideUnload != 0 && p.CommandBusy == 0) {
            p.GlobalOutsideUnload = 0;
            if (Unload(forms::vbFormCode))
                mainOperations().EndProgram();
        }
    } catch (...) {
        const vb::Error error = vb::toError(std::current_exception());
        if (error.Number != ErrFormUnloaded)
            ErrorsCode::ErrorHandler(error, QStringLiteral("Main_Form"), QStringLiteral("ActiveBar21_ToolClick"));
        if (started || p.CommandBusy != 0)
            endCommandAfterError();
    }
}

void Main_Form::endCommandAfterError()
{
    auto& p = prog();
    p.CommandBusy = 0;
    if (isLoaded()) {
        OnOffActiveBar(true);
        SetMenus_Click();
    }
    p.EntryToolBusy = 0;
    p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
}

void Main_Form::endOptionsCommand()
{
    prog().CommandBusy = 0;
    if (isLoaded())
        OnOffActiveBar(true);
}

void Main_Form::ActiveBar21_ComboSelChange(forms::Tool& combo)
{
    trappedVoid("Main_Form", "ActiveBar21_ComboSelChange", [&] {
        const int16_t view = prog().ContactsViewFlag;
        const QString text = combo.Text();
        if (!text.isEmpty()
            && ((view == 0 && gridHasRows(GridEXCal)) || (view == 1 && gridHasRows(GridEXCard))))
            mainOperations().GridExFindStart(text);
    });
}

void Main_Form::ActiveBar21_SearchKey(forms::Tool& combo, int16_t KeyCode, int16_t /*Shift*/)
{
    if (KeyCode == 13)
        ActiveBar21_ComboSelChange(combo);
    else if (KeyCode == 27)
        combo.setText(QString());
}

void Main_Form::ActiveBar21_CloseCalendarFrame()
{
    if (StartCalendarFrame.Visible())
        CalCommandCancel_Click();
    Calendar::CalendarFrameClear(*this);
}
