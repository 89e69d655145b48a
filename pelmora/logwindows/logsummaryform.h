#pragma once
// The sync summary window: seven label and value rows telling what the run
// has transferred so far (an eighth for contacts a full phone book left
// off), the Details button to the detail log window, and
// the print menu (printer choice, all, summary, details).

#include "platform/adodb/recordset.h"
#include "platform/forms/bar.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <cstdint>
#include <memory>

class logSummaryForm : public forms::Form {
public:
    static logSummaryForm& instance();

    forms::Bar ActiveBarlog{this, QStringLiteral("ActiveBarlog")};
    forms::Grid Zusammenfassung{this, QStringLiteral("Zusammenfassung")};
    forms::CommandButton OKButton{this, QStringLiteral("OKButton")};
    forms::CommandButton detailButton{this, QStringLiteral("detailButton")};

    // The rows of the summary, built anew on each load (null while unloaded).
    std::unique_ptr<adodb::Recordset> SummaryRecordset;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    logSummaryForm();
    void design() override;
    void OKButton_Click();
    void detailButton_Click();
    void ActiveBarlog_ToolClick(forms::Tool& tool);
    void ActiveBarlog_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void Zusammenfassung_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void showPrintPopup(forms::Control& over, float X, float Y);
};

namespace logModul {

// Fills the summary rows and SummaryPrintText and sets up the window's
// texts and tools; called by the window's load.
void LogInitlogSummaryform(int32_t& TransferErrorCount, QString& TransferDateText, QString& TransferStartText,
                           QString& TransferEndText, int16_t& ProgramErrorCount);

} // namespace logModul
