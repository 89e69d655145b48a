#pragma once
// The grid sort dialog: up to four sort levels for the grid of the view
// shown, each ascending or descending. OK rebuilds the grid's sort keys and
// hides the window, which keeps its choices for the next opening.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class Sort : public forms::Form {
public:
    static Sort& instance();

    // One frame per level holds its pair of options, so that each pair is
    // a group of its own.
    forms::ControlArray<forms::Frame> Frame1{this, QStringLiteral("Frame1"), 4};
    forms::ControlArray<forms::ComboBox> SortCombo{this, QStringLiteral("SortCombo"), 4};
    forms::ControlArray<forms::OptionButton> Option1{this, QStringLiteral("Option1"), 2};
    forms::ControlArray<forms::OptionButton> Option2{this, QStringLiteral("Option2"), 2};
    forms::ControlArray<forms::OptionButton> Option3{this, QStringLiteral("Option3"), 2};
    forms::ControlArray<forms::OptionButton> Option4{this, QStringLiteral("Option4"), 2};
    forms::CommandButton SortOK{this, QStringLiteral("SortOK")};
    forms::CommandButton SortCancel{this, QStringLiteral("SortCancel")};

    // The option pair of level k (1 to 4).
    forms::ControlArray<forms::OptionButton>& Options(int level);

    // Shows the window modally.
    static void SortGridEX();

    void Form_Load() override;

private:
    Sort();
    void design() override;
    void SortCombo_Click(int16_t Index);
    void SortOK_Click();
    void SortCancel_Click();
};
