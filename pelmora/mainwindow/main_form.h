#pragma once
// The main window: the bar with every command, the calendar and contact
// grids, the banner, the status bar and the calendar's date-range frame.
//
// Its procedures are split by topic over main_form_*.cpp: set-up and layout,
// bars and pictures, command enabling, the command dispatcher, views and
// grid layouts, the date-range frame, the phone commands and the lifecycle.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/sync_state.h"
#include "pelmora/mainwindow/grid_change_log.h"
#include "pelmora/phone/phone_window.h"
#include "platform/dde/dde.h"
#include "platform/forms/activation.h"
#include "platform/forms/bar.h"
#include "platform/forms/controls.h"
#include "platform/forms/datecontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/statusbar.h"
#include "platform/forms/timer.h"
#include "platform/oledate/oledate.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class Main_Form : public forms::Form,
                  private SyncViewLink,
                  private Mobile::PhoneWindowLink,
                  private ErrorsCode::MainWindowLink {
public:
    static Main_Form& instance();
    // Whether the window exists and is loaded (does not load it).
    static bool exists();

    forms::Bar ActiveBar21{this, QStringLiteral("ActiveBar21")};
    forms::Grid GridEXCal{this, QStringLiteral("GridEXCal")};
    forms::Grid GridEXCard{this, QStringLiteral("GridEXCard")};
    forms::StatusBar MOSStatusBar{this, QStringLiteral("MOSStatusBar")};
    forms::Frame Banner{this, QStringLiteral("Banner")};
    forms::Label BannerLabel{this, QStringLiteral("BannerLabel")};
    forms::Label Line3{this, QStringLiteral("Line3")};
    forms::Label Line4{this, QStringLiteral("Line4")};
    forms::Label Line5{this, QStringLiteral("Line5")};
    forms::Timer AppTimer{this, QStringLiteral("AppTimer")};
    forms::TextBox Text1{this, QStringLiteral("Text1"), true};
    forms::Image ImageKV62{this, QStringLiteral("ImageKV62")};
    forms::Image ImageKV62grau{this, QStringLiteral("ImageKV62grau")};

    // The date-range frame.
    forms::Frame StartCalendarFrame{this, QStringLiteral("StartCalendarFrame")};
    forms::Frame DateFieldsFrame{this, QStringLiteral("DateFieldsFrame")};
    forms::Label StartDateLabel{this, QStringLiteral("StartDateLabel")};
    forms::Label EndDateLabel{this, QStringLiteral("EndDateLabel")};
    forms::Label PeriodLabel{this, QStringLiteral("PeriodLabel")};
    forms::DateControl StartDatePicker{this, QStringLiteral("StartDatePicker")};
    forms::DateControl EndDatePicker{this, QStringLiteral("EndDatePicker")};
    forms::TextBox StartDateText{this, QStringLiteral("StartDateText")};
    forms::TextBox EndDateText{this, QStringLiteral("EndDateText")};
    forms::TextBox PeriodeText{this, QStringLiteral("PeriodeText")};
    forms::ComboBox PeriodeCombo{this, QStringLiteral("PeriodeCombo")};
    forms::CommandButton CalCommandOK{this, QStringLiteral("CalCommandOK")};
    forms::CommandButton CalCommandCancel{this, QStringLiteral("CalCommandCancel")};
    forms::ControlArray<forms::Label> Line1{this, QStringLiteral("Line1"), 2};
    forms::ControlArray<forms::Label> Line2{this, QStringLiteral("Line2"), 2};

    // Set-up, status bar and layout.
    void PLMInitForm();
    void SetStatusBar();
    void SetProgressStatus(const QString& text, bool clear);
    void PLMResize();

    // Bars and pictures.
    void InitActiveBar();
    void setCVNK62Toolbar();
    void SetImages();

    // Command enabling. OnOffActiveBar sets the four main-menu entries
    // (false while a command runs) and then the entry items and tools.
    void SetMenus_Click() override;
    void OnOffActiveBar(bool menusEnabled);
    void OnOffActiveBarButton();
    void ActiveBar21_BandOpen(const QString& bandKey, int16_t& Cancel);
    void ActiveBar21_MenuItemEnter(forms::Tool& tool);

    // The command dispatcher and the search combo.
    void ActiveBar21_ToolClick(forms::Tool& tool);
    void ActiveBar21_ComboSelChange(forms::Tool& tool);
    void ActiveBar21_SearchKey(forms::Tool& tool, int16_t KeyCode, int16_t Shift);
    void ActiveBar21_CloseCalendarFrame();
    // The options dialog ends its command when it unloads.
    void endOptionsCommand();

    // Views and grid layouts.
    void vcalView_Click();
    void vcardView_click();
    void SwitchGridView();

    // Phone clear and test.
    void vCalClearMobile();
    void vCardClearMobile();
    void TestMobile_Click();

    // The date-range frame.
    void PLMCalendar_Click();
    void CalCommandOK_Click();
    void CalCommandCancel_Click();
    void Form_Click();
    void StartDatePicker_Change();
    void StartDatePicker_LostFocus();
    void EndDatePicker_Change();
    void EndDatePicker_LostFocus();
    // DateRange becomes the calendar days from `from` to `to` when `from` is
    // the earlier; a length beyond 16 bits is reported and changes nothing.
    void PeriodeAct(oledate::Date from, oledate::Date to);

    // The grids' edit cycle and view notifications.
    void GridEXCal_BeforeColEdit(int16_t ColIndex, int16_t& Cancel);
    void GridEXCal_BeforeColUpdate(int32_t Row, int16_t ColIndex, const QString& OldValue, int16_t& Cancel);
    void GridEXCal_AfterUpdate();
    void GridEXCard_BeforeColEdit(int16_t ColIndex, int16_t& Cancel);
    void GridEXCard_BeforeColUpdate(int32_t Row, int16_t ColIndex, const QString& OldValue, int16_t& Cancel);
    void GridEXCard_AfterUpdate();
    void GridEXCal_ColumnHeaderClick(forms::GridColumn& Column);
    void GridEXCard_ColumnHeaderClick(forms::GridColumn& Column);
    void GridEXCal_DblClick();
    void GridEXCard_DblClick();
    void GridEXCal_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void GridEXCard_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void GridEXCal_KeyDown(int16_t& KeyCode, int16_t Shift);
    void GridEXCard_KeyDown(int16_t& KeyCode, int16_t Shift);
    void GridEXCal_BeforeDelete(int16_t& Cancel);
    void GridEXCal_Change();
    void GridEXCal_LostFocus();
    void GridEXCard_LostFocus();

    // Lifecycle.
    void Form_Load() override;
    void AppTimer_Timer();
    void Form_LinkExecute(const QString& CmdStr, int16_t& Cancel);
    void Text1_KeyPress(int16_t& KeyAscii);
    void Text1_LostFocus();
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
    void Form_Unload(int16_t& Cancel) override;
    void Form_Resize() override;
    void windowShown() override;
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift) override;
    void Form_KeyUp(int16_t& KeyCode, int16_t Shift) override;

    // The DDE source of this window (listening while the window is loaded).
    dde::Source& linkSource() { return m_link; }
    // The width of the view band in twips.
    int shortcutsWidth() const { return m_shortcutsWidth; }
    // The bar's title: the name of the view shown.
    const QString& viewTitle() const { return m_viewTitle; }

private:
    Main_Form();
    void design() override;
    void buildBands();
    void wireEvents();
    void commitGrids();
    void endCommandAfterError();
    void setSwitchViewTool(forms::Grid& grid);
    void showView(int16_t view);
    void fitPanel(forms::StatusBar::Panel& panel);
    void setViewTitle(int textId);
    bool gridHasRows(forms::Grid& grid);
    void applyDateRange(bool fromStart);
    forms::Tool& tool(const QString& band, const QString& key);
    void wireGridEvents();
    // The grids' edit cycle (main_form_cal*.cpp, main_form_card*.cpp).
    enum class WriteEnd { Done, Stopped };
    void showUnknownDataNotice();
    bool removalCancelled(adodb::Recordset& table, forms::Grid& grid, int16_t entryTypeForQuestion, int16_t kind);
    void repairEndTime(adodb::Recordset& table, oledate::Date time);
    void calendarRowWriteBack();
    WriteEnd writeOutCalendarRow(adodb::Recordset& table, const std::vector<ColumnMark>& marks, bool contentEdited,
                                 bool& rowRemoved);
    void rereadOutlookCalendar(adodb::Recordset& table);
    void contactRowWriteBack();
    void closeDateFrameFromGrid();
    void showGridPopup(bool rowsShown, bool openEnabled, float x, float y);

    // SyncViewLink
    void rebindGrid(int16_t view) override;
    void SetProgressStatus() override;
    void detachGrid(int16_t view) override;
    void bindGrid(int16_t view, adodb::Recordset& table) override;
    // PhoneWindowLink
    void setStatusPanel(const QString& key, const QString& text, const QString& pictureName) override;
    void setToolEnabled(const QString& band, const QString& tool, bool enabled) override;
    // MainWindowLink
    bool isVisibleAndEnabled() const override;
    void setFocus() override;
    void disableClearTool() override;
    void showPhoneOffline() override;

    dde::Source m_link;
    // Brings this window to the front when a second start asks.
    forms::ActivationTarget m_activation{*this};
    int m_shortcutsWidth = 1300;
    // What each status panel was last fitted to (fitPanel), by key.
    struct FittedPanel {
        QString text;
        QFont font;
        bool picture = false;
        int width = -1;
    };
    QHash<QString, FittedPanel> m_fitted;
    // Panels whose contents changed while the window was hidden: fitted
    // when it is shown (a silent sync sets a count per entry).
    QSet<QString> m_unfitted;
    QString m_viewTitle;
    // Saved when the date-range frame opens, for Cancel.
    QVariant m_savedStart, m_savedEnd;
    int16_t m_savedDateRange = 0;
    oledate::Date m_savedWindowStart = 0;
    oledate::Date m_savedWindowEnd = 0;
    bool m_frameOpened = false;
    // The last dates the change handlers saw.
    QVariant m_lastStart, m_lastEnd;
};
