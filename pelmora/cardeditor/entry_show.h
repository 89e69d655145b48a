#pragma once
// EntryShow: a contact held on the phone and in Outlook shown property by
// property, the differing properties marked, and the user's choice of which
// version wins (EntryShowChoice: 1 phone over Outlook, 2 Outlook over phone,
// 3 both unchanged).

#include "platform/adodb/recordset.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <cstdint>
#include <memory>

class EntryShow : public forms::Form {
public:
    static EntryShow& instance();

    forms::Grid ShowGrid{this, QStringLiteral("ShowGrid")};
    forms::Frame SelectFrame{this, QStringLiteral("SelectFrame")};
    forms::OptionButton ch_MobandPIM{this, QStringLiteral("ch_MobandPIM")};
    forms::OptionButton ch_MobileoverPIM{this, QStringLiteral("ch_MobileoverPIM")};
    forms::OptionButton ch_PIMoverMobile{this, QStringLiteral("ch_PIMoverMobile")};
    forms::CommandButton Bu_OK{this, QStringLiteral("Bu_OK")};

    // Fills and marks the grid from the current rows of both contact tables;
    // does not show the window.
    void WriteGrid(adodb::Recordset& phone, adodb::Recordset& outlook);
    // The comparison table shown (Typ, Mobile, PIM).
    adodb::Recordset* comparison() { return m_table.get(); }

    // The whole comparison: load, fill, show modally over `owner`, and the
    // user's choice. What the transfer windows' compareContacts runs (with
    // the progress window hidden around it).
    static int16_t compareContacts(adodb::Recordset& phone, adodb::Recordset& outlook, forms::Form* owner);

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    EntryShow();
    void design() override;
    void InitForm();
    void InitGrid();
    void setGridBackColor();
    void markFoundRows();
    void fitChoices();
    int columnWidth();

    std::unique_ptr<adodb::Recordset> m_table;
};
