#pragma once
// The grid search: the dialog that searches one column of the view's grid,
// and the all-columns search behind the main window's search box, which uses
// this module without loading the window.

#include "platform/adodb/recordset.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class Find : public forms::Form {
public:
    static Find& instance();

    forms::ComboBox ComboSearchText{this, QStringLiteral("ComboSearchText"), 0};
    forms::ComboBox SearchCombo{this, QStringLiteral("SearchCombo")};
    forms::ComboBox ComboDirection{this, QStringLiteral("ComboDirection")};
    forms::CheckBox CheckFromStartRow{this, QStringLiteral("CheckFromStartRow")};
    forms::Label Label1{this, QStringLiteral("Label1")};
    forms::CheckBox CheckWholeWord{this, QStringLiteral("CheckWholeWord")};
    forms::Label Label2{this, QStringLiteral("Label2")};
    forms::CommandButton SearchOK{this, QStringLiteral("SearchOK")};
    forms::CommandButton SearchCancel{this, QStringLiteral("SearchCancel")};
    forms::Label SearchLabelText{this, QStringLiteral("SearchLabelText")};
    forms::Label SearchLabelColumn{this, QStringLiteral("SearchLabelColumn")};
    forms::Label SearchLabelDirection{this, QStringLiteral("SearchLabelDirection")};

    // Shows the window modeless (an open window keeps its contents).
    static void GridexFindInColStart();
    // The column search in the grid of `table` (its field Recordset picks it).
    static void GridexFindInCol(adodb::Recordset& table, const QString& searchText, int column, int compare,
                                int direction, int startRow);
    // The all-columns search; does not load the window.
    static void GridexFind(adodb::Recordset& table, const QString& searchText);
    // "Continue search?": true for Yes.
    static bool GridExFindNext();

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    Find();
    void design() override;
    void ComboSearchText_Change();
    void ComboSearchText_Click();
    void ComboSearchText_KeyDown(int16_t& KeyCode, int16_t Shift);
    void SearchOK_Click();
    void SearchCancel_Click();
};
