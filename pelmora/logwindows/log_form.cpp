/*
 * Runs the window with the calendar, contact and error logs. LogInitlogForm sizes the window and
 * sets up captions, columns and font; the bind functions attach the log tables to the grids. On a
 * resize the row counts decide which grids are shown, computeLogLayout works out their places as
 * plain numbers, and the form applies them before fitting the columns. Measures are in twips, kept
 * as doubles until a control is set.
 */
#include "pelmora/logwindows/log_form.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/logwindows/step_p.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/pictures.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

using logwindows::step;

namespace {

// Halves go to the even neighbour: 2522.5 becomes 2522, 2523.5 becomes 2524.
int twips(double value)
{
    return int(std::nearbyint(value));
}

// caption and tip are indexes into the language texts; the column gets the grid width divided by
// divisor.
struct ColumnSpec {
    int caption;
    int tip;
    double divisor;
};

// With a width of 5700 the first eight columns get 570 each and the last 3800. The sum is wider
// than the grid; Form_Resize later fits the columns to the window.
constexpr ColumnSpec kCalendarColumns[] = {
    {813, 814, 10}, {783, 784, 10}, {785, 786, 10}, {787, 788, 10},  {789, 790, 10},
    {791, 792, 10}, {793, 794, 10}, {795, 796, 10}, {797, 798, 1.5},
};
constexpr ColumnSpec kContactColumns[] = {
    {813, 814, 8}, {783, 784, 8}, {785, 786, 8}, {494, 799, 8}, {498, 800, 8}, {795, 796, 8}, {797, 798, 1.5},
};
constexpr ColumnSpec kErrorColumns[] = {
    {804, 805, 6}, {806, 807, 6}, {797, 798, 1.5}, {808, 809, 6}, {810, 811, 6},
};

template <std::size_t N> void setColumns(forms::Grid& grid, double W, const ColumnSpec (&specs)[N])
{
    const LanguageTextTable& t = prog().LanguageTexts;
    for (std::size_t i = 0; i < N; ++i) {
        // Grid columns count from 1, the table from 0. The order of a table's rows is therefore
        // the order of the columns on screen.
        const int col = int(i) + 1;
        step([&] { grid.Columns(col).setCaption(t[specs[i].caption]); });
        step([&] { grid.Columns(col).setVisible(true); });
        step([&] { grid.Columns(col).setHeaderToolTip(t[specs[i].tip]); });
        step([&] { grid.Columns(col).setWidth(twips(W / specs[i].divisor)); });
    }
}

} // namespace

// Pure arithmetic with no access to the controls. With W and H at 6500 and three logs, each grid
// is about 1767 high, the tops are 400, 2187 and 3973, and the button lands at 5840. Two logs give
// 2600 each, tops 400 and 3020, and the button at 5720.
LogLayout computeLogLayout(double W, double H, bool cal, bool con, bool err, double buttonWidth)
{
    LogLayout l;
    l.width = W - 800;
    l.buttonLeft = W / 2 - buttonWidth / 2;
    const int shown = int(cal) + int(con) + int(err);
    // Without a log to show, changes is not set, and the caller leaves the window as it is.
    if (shown == 0)
        return l;
    l.changes = true;
    const double height = shown == 3 ? H / 3 - 400 : shown == 2 ? H / 2 - 650 : H - 1400;
    double top = 400;
    LogLayout::Place* last = nullptr;
    // The order of this list is the order from top to bottom. A log that is not shown takes no
    // space, so the next one moves up.
    for (auto [on, place] :
         {std::pair{cal, &l.calendar}, std::pair{con, &l.contact}, std::pair{err, &l.error}}) {
        if (!on)
            continue;
        place->shown = true;
        place->top = top;
        place->height = height;
        top += height + 20;
        last = place;
    }
    // At least one log is shown here, so last points to the lowest grid.
    if (shown > 1)
        l.buttonTop = last->top + last->height + 100;
    else
        // One grid: 100 twips under the calendar log, 40 under the others.
        l.buttonTop = last->height + (cal ? 500 : 440);
    return l;
}

log_Form::log_Form() : Form(QStringLiteral("log_Form"))
{
    closeButton.Click = [this] { closeButton_Click(); };
}

log_Form& log_Form::instance()
{
    static log_Form form;
    return form;
}

void log_Form::design()
{
    Move(0, 0, 6345, 5790);
    setCaption(QStringLiteral("log_Form"));
    logAuflistung.Move(360, 240, 5295, 2295);
    logContact.Move(360, 2640, 5295, 2055);
    GridEXPLMFehler.Move(360, 4920, 5295, 375);
    // Stays hidden until the layout finds rows in the error log.
    GridEXPLMFehler.setVisible(false);
    closeButton.Move(2400, 5280, 1455, 375);
    // Esc closes the window, as its close button does.
    closeButton.setCancel(true);
    // Narrow columns show the start of their captions.
    for (forms::Grid* g : {&logAuflistung, &logContact, &GridEXPLMFehler})
        g->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The transfer logs are read-only; the error grid keeps the default.
    for (forms::Grid* g : {&logAuflistung, &logContact})
        g->BeforeColEdit = [](int16_t, int16_t& Cancel) { Cancel = -1; };
}

void log_Form::Form_Load()
{
    trappedVoid("log_Form", "Form_Load", [&] {
        // Starting sizes only: the contact and error grids share the top 2600 here, and the layout
        // gives each shown grid a place of its own.
        setHeight(6500);
        setWidth(6500);
        logAuflistung.setHeight(2050);
        logContact.setHeight(2050);
        logContact.setTop(2600);
        GridEXPLMFehler.setHeight(2000);
        GridEXPLMFehler.setTop(2600);
    });
}

void log_Form::Form_Resize()
{
    trappedVoid("log_Form", "Form_Resize", [&] {
        // Must come first: it decides which grids are visible and how wide they are, and the
        // fitting below depends on both.
        log_FormResize();
        // Each column as wide as what it shows, within the window; the error
        // description takes what is left.
        const std::pair<forms::Grid*, int> grids[] = {{&logAuflistung, 9}, {&logContact, 7}, {&GridEXPLMFehler, 3}};
        for (const auto& entry : grids)
            if (entry.first->Visible())
                step([&] { entry.first->FitColumnsToContents(entry.second); });
    });
}

void log_Form::Form_QueryUnload(int16_t&, int16_t) {}

void log_Form::closeButton_Click()
{
    trappedVoid("log_Form", "closeButton_Click", [&] {
        // The summary window is brought to the front and given the focus before this one is
        // unloaded.
        Hide();
        logSummaryForm& summary = logSummaryForm::instance();
        summary.ZOrder(0);
        summary.SetFocus();
        Unload();
    });
}

void log_Form::log_FormResize()
{
    double W = 0, H = 0, buttonWidth = 0;
    bool cal = false, con = false, err = false;
    step([&] { W = Width(); });
    step([&] { H = Height(); });
    step([&] { buttonWidth = closeButton.Width(); });
    // A log counts as present when its grid has rows, so the tables must be bound before the
    // layout can show them.
    step([&] { cal = logAuflistung.RowCount() != 0; });
    step([&] { con = logContact.RowCount() != 0; });
    step([&] { err = GridEXPLMFehler.RowCount() != 0; });
    const LogLayout l = computeLogLayout(W, H, cal, con, err, buttonWidth);
    if (!l.changes)
        return;
    const std::pair<forms::Grid*, const LogLayout::Place*> grids[] = {
        {&logAuflistung, &l.calendar}, {&logContact, &l.contact}, {&GridEXPLMFehler, &l.error}};
    for (const auto& entry : grids) {
        forms::Grid* const grid = entry.first;
        const LogLayout::Place* const place = entry.second;
        // A grid that is not shown is only hidden; its position and size stay as they were.
        if (!place->shown) {
            step([&] { grid->setVisible(false); });
            continue;
        }
        step([&] { grid->setVisible(true); });
        step([&] { grid->setLeft(twips(l.left)); });
        step([&] { grid->setWidth(twips(l.width)); });
        step([&] { grid->setTop(twips(place->top)); });
        step([&] { grid->setHeight(twips(place->height)); });
    }
    step([&] { closeButton.setLeft(twips(l.buttonLeft)); });
    step([&] { closeButton.setTop(twips(l.buttonTop)); });
}

// The grids get plain pointers and the program state keeps the tables. Detaching sets all three to
// null, so that no grid refers to a table any longer.
void log_Form::bindLogTables(bool detach)
{
    ProgramState& p = prog();
    logAuflistung.setDataSource(detach ? nullptr : p.CalendarLogRecordset.get());
    logContact.setDataSource(detach ? nullptr : p.ContactLogRecordset.get());
    GridEXPLMFehler.setDataSource(detach ? nullptr : p.ErrorLogRecordset.get());
}

void log_Form::rebindTransferLogs(adodb::Recordset& calendarLog, adodb::Recordset& contactLog)
{
    // Each entry logged rebinds both logs, and changes one: a grid still bound
    // here to its log with no row committed, removed or reordered since (a
    // value written into the row being added the grid follows as it comes)
    // would be bound to the same again.
    const auto rebind = [](forms::Grid& grid, adodb::Recordset& log, uint64_t& boundAt) {
        // Each grid remembers the change count of its log. If the calendar log goes from 12 to 13
        // while the contact log stays at 5, only the calendar grid is bound again. A grid in edit
        // mode or a log that is not open is never skipped.
        const uint64_t now = log.ChangeCount();
        if (grid.DataSource() == &log && boundAt == now && !grid.EditMode() && log.State() == adodb::adStateOpen)
            return;
        grid.setDataSource(&log);
        // The count was read before binding, so a change made during the binding still leads to a
        // new one next time.
        boundAt = now;
    };
    rebind(logAuflistung, calendarLog, m_calendarLogBoundAt);
    rebind(logContact, contactLog, m_contactLogBoundAt);
}

void log_Form::rebindErrorLog(adodb::Recordset& errorLog)
{
    // Bound anew at each call, without the comparison used for the transfer logs.
    GridEXPLMFehler.setDataSource(&errorLog);
}

namespace logModul {

namespace {

// With a form width of 6500 the grids become 5700 wide, and the error columns get 950 each, the
// description 3800.
void LogGridColumns()
{
    log_Form& f = log_Form::instance();
    double W = 0;
    step([&] { f.logAuflistung.setWidth(f.Width() - 800); });
    step([&] { f.logContact.setWidth(f.logAuflistung.Width()); });
    step([&] { f.GridEXPLMFehler.setWidth(f.logAuflistung.Width()); });
    // The widths follow the width the set-up gave, not its pixel rounding.
    step([&] { W = f.Width() - 800; });
    setColumns(f.logAuflistung, W, kCalendarColumns);
    setColumns(f.logContact, W, kContactColumns);
    setColumns(f.GridEXPLMFehler, W, kErrorColumns);
}

} // namespace

void LogInitlogForm()
{
    trappedVoid("logModul", "LogInitlogForm", [&] {
        ProgramState& p = prog();
        log_Form& f = log_Form::instance();
        // The size comes before LogGridColumns because the column widths are taken from the form's
        // width.
        f.setHeight(twips(forms::Screen::Height() * 0.6));
        f.setWidth(twips(forms::Screen::Width() * 0.6));
        f.setCaption(p.LanguageTexts[780]);
        f.closeButton.setCaption(p.LanguageTexts[781]);
        f.setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
        LogGridColumns();
        // Comes last, once captions and columns are in place. It also clears the name and bold of
        // UserSizeFont.
        Allgemein::SetFont(f, p.UserSizeFont, p.UserFont);
    });
}

} // namespace logModul
