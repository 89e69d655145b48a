#pragma once
// The calendar entry editor: one calendar entry (the one row of
// CalendarWorkRecordset), new or existing, with its kind, start and end,
// alarm, text, series and targets, shown modally over the main window.

#include "platform/forms/bar.h"
#include "platform/forms/controls.h"
#include "platform/forms/datecontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/timer.h"
#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>

namespace adodb {
class Recordset;
}

class MobileEntry : public forms::Form {
public:
    static MobileEntry& instance();
    // Loads, lays out and shows the editor modally; returns when it closed.
    static void MobileEntryFormShow();

    forms::Bar ActiveBar21{this, QStringLiteral("ActiveBar21")};
    forms::Frame StartFrame{this, QStringLiteral("StartFrame")};
    forms::DateControl DTPickerDatum{this, QStringLiteral("DTPickerDatum")};
    forms::ComboBox StartTime{this, QStringLiteral("StartTime"), 0};
    forms::Frame EndFrame{this, QStringLiteral("EndFrame")};
    forms::DateControl EndDatePicker{this, QStringLiteral("EndDatePicker")};
    forms::ComboBox EndTime{this, QStringLiteral("EndTime"), 0};
    forms::TextBox EntryDescriptionText{this, QStringLiteral("EntryDescriptionText"), true};
    forms::TextBox EntrySummaryText{this, QStringLiteral("EntrySummaryText")};
    forms::Frame EntryFrame{this, QStringLiteral("EntryFrame")};
    forms::ControlArray<forms::Image> EntryOptionImages{this, QStringLiteral("EntryOptionImages"), 6};
    forms::ControlArray<forms::OptionButton> EntryOptions{this, QStringLiteral("EntryOptions"), 6};
    forms::Image EntryAlarmImage{this, QStringLiteral("EntryAlarmImage")};
    forms::CheckBox EntryAlarm{this, QStringLiteral("EntryAlarm")};
    forms::Image ImagePIM{this, QStringLiteral("ImagePIM")};
    forms::CheckBox CheckPIM{this, QStringLiteral("CheckPIM")};
    forms::Image ImageMobile{this, QStringLiteral("ImageMobile")};
    forms::CheckBox CheckMobile{this, QStringLiteral("CheckMobile")};
    forms::Frame Wochentage{this, QStringLiteral("Wochentage")};
    forms::CheckBox CheckMo{this, QStringLiteral("CheckMo")};
    forms::CheckBox CheckDi{this, QStringLiteral("CheckDi")};
    forms::CheckBox CheckMi{this, QStringLiteral("CheckMi")};
    forms::CheckBox CheckDo{this, QStringLiteral("CheckDo")};
    forms::CheckBox CheckFr{this, QStringLiteral("CheckFr")};
    forms::CheckBox CheckSa{this, QStringLiteral("CheckSa")};
    forms::CheckBox CheckSo{this, QStringLiteral("CheckSo")};
    forms::Timer EntryFormTimer{this, QStringLiteral("EntryFormTimer")};

    // Puts a date control's value back as it was read (a date or a text).
    static void restoreValue(forms::DateControl& control, const QVariant& value);

    // The seven weekday boxes, Sunday first (bit k is box k).
    forms::CheckBox& weekdayBox(int k);

    // Values remembered at load (change detection and the save's old side).
    int16_t LoadedAlarm = 0;
    int16_t LoadedKindIndex = 0;
    oledate::Date LoadedStart = 0;
    oledate::Date LoadedEnd = 0;
    QString LoadedText;
    int16_t LoadedIsRecurring = 0;
    QString LoadedRecurrenceType;
    QString LoadedWeekdayMask;
    int16_t LoadedPIM = 0;
    int16_t LoadedMobile = 0;
    QString LoadedEntryType;
    oledate::Date LoadedStartDate = 0;
    // The last accepted start and end dates.
    oledate::Date StartDateValue = 0;
    oledate::Date EndDateValue = 0;
    int16_t CheckForChanges = 0;
    QString SavedDescriptionText, SavedStartTimeText, SavedEndTimeText;
    int16_t SelectedKindIndex = 0;

    // Layout and bar (mobileentry_layout.cpp).
    void InitFrame();
    void InitEntryToolbar();
    int16_t InitEntryActiveBar();
    void SetImages_MobileEntry();
    void ActiveBarEntrySerie_Click(bool toggle);
    void EnableTabStops();
    void OnOffActiveBarEntry();
    forms::Tool& entryTool(const QString& key);
    // The delete items: enabled for an existing entry with a side ticked.
    void setDeleteTools();

    // Change detection.
    int16_t Check4Changes(int16_t checkForChanges);
    bool CheckEntryAlarm();
    void ClearSaveArray();

    // Commands and closing (mobileentry_tools.cpp).
    void ActiveBar21_ToolClick(forms::Tool& tool);
    void ActiveBar21_QueryUnload(int16_t& Cancel);
    void ActiveBar21_ComboDrop(forms::Tool& tool);
    void ActiveBar21_TextChange(forms::Tool& tool);

    // Input events (mobileentry_input.cpp).
    void DTPickerDatum_Change();
    void EndDatePicker_Change();
    void DatePicker_LostFocus();
    void EndTime_DropDown();
    void EndTime_GotFocus();
    void EndTime_LostFocus();
    void StartTime_DropDown();
    void StartTime_GotFocus();
    void StartTime_LostFocus();
    void Weekday_Click(const char* proc);
    void CheckMobile_Click();
    void CheckPIM_Click();
    void EntryDescriptionText_Change();
    void EntryDescriptionText_KeyDown(int16_t& KeyCode, int16_t Shift);
    void EntryDescriptionText_LostFocus();
    void EntryOptions_Click(int16_t index);
    void EntryOptionImages_Click(int16_t index);
    void EntryFormTimer_Timer();

    // The save (mobileentry_save*.cpp): true after a completed save.
    bool vCalEntrySave(adodb::Recordset& grid, adodb::Recordset& work);

    void Form_Load() override;
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift) override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
    void Form_Unload(int16_t& Cancel) override;

private:
    MobileEntry();
    void design() override;
    void buildBar();
    void fillPeriodList();
    void loadEntry();
    int16_t kindIndexOfControls();
    int periodIndex();
    QString periodCode();
    bool saveCommand();
    bool deleteCommand();
};

namespace MobileEntryText {
// A language text by number.
QString text(int id);
// The digits and "*", "#", "?", "+".
bool isDialChar(QChar c);
} // namespace MobileEntryText
