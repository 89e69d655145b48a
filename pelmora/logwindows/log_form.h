#pragma once
// The detail log window: the calendar log, the contact log and the error
// log of the run in three grids, one above the other. A log without rows is
// hidden; the logs with rows share the window's height.

#include "pelmora/foundation/logmodul.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <vector>

// Where the grids and the close button go for the logs that hold rows
// (twips; a grid not shown is hidden). `changes` is false when no log holds
// rows: then nothing moves.
struct LogLayout {
    struct Place {
        bool shown = false;
        double top = 0;
        double height = 0;
    };
    bool changes = false;
    double left = 400;
    double width = 0;
    Place calendar, contact, error;
    double buttonTop = 0;
    double buttonLeft = 0;
};
LogLayout computeLogLayout(double W, double H, bool calendarRows, bool contactRows, bool errorRows,
                           double buttonWidth);

class log_Form : public forms::Form, public logModul::LogViews {
public:
    static log_Form& instance();

    forms::Grid logAuflistung{this, QStringLiteral("logAuflistung")};
    forms::Grid logContact{this, QStringLiteral("logContact")};
    forms::Grid GridEXPLMFehler{this, QStringLiteral("GridEXPLMFehler")};
    forms::CommandButton closeButton{this, QStringLiteral("closeButton")};

    // Lays out the grids and the close button by which logs hold rows.
    void log_FormResize();
    // Binds the three log tables of the run to their grids; with
    // `detach` each grid gets an empty data source instead.
    void bindLogTables(bool detach = false);

    void rebindTransferLogs(adodb::Recordset& calendarLog, adodb::Recordset& contactLog) override;
    void rebindErrorLog(adodb::Recordset& errorLog) override;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;

private:
    log_Form();
    void design() override;
    void closeButton_Click();

    // The transfer logs' change counts when rebindTransferLogs last bound them.
    uint64_t m_calendarLogBoundAt = 0;
    uint64_t m_contactLogBoundAt = 0;
};

namespace logModul {

// Sets the detail log window up: 60 % of the screen, captions, icon, the
// columns of the three grids and the user's font.
void LogInitlogForm();

} // namespace logModul
