#include "pelmora/mainwindow/main_form.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/rlx_link.h"
#include "platform/forms/screen.h"

#include <QFontMetrics>

#include <utility>

namespace {

MainOperations* g_operations = nullptr;

} // namespace

bool MainOperations::missing(const char* command)
{
    ErrorsCode::ErrorHandler(vb::Error(vb::err::NotSupported, vb::standardDescription(vb::err::NotSupported)),
                             QStringLiteral("MainOperations"), QString::fromLatin1(command));
    return false;
}

bool MainOperations::RLXInfoAll()
{
    RLX::FileStoreRef store;
    return RLX::RLXInfoAll(store, prog().MobilePaths);
}

MainOperations& mainOperations()
{
    static MainOperations defaults;
    return g_operations ? *g_operations : defaults;
}

void setMainOperations(MainOperations* operations)
{
    static const ClearOnReset clear([] { g_operations = nullptr; });
    g_operations = operations;
}

namespace {
Main_Form* g_instance = nullptr;
}

Main_Form& Main_Form::instance()
{
    static Main_Form form;
    g_instance = &form;
    return form;
}

bool Main_Form::exists()
{
    return g_instance && g_instance->isLoaded();
}

Main_Form::Main_Form() : forms::Form(QStringLiteral("Main_Form"))
{
    m_link.LinkExecute = [this](const QString& command, int16_t& cancel) { Form_LinkExecute(command, cancel); };
    // What stands inside the banner and the date-range frame.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&BannerLabel, &Line3, &Line4, &Line5})
        c->setContainer(&Banner);
    DateFieldsFrame.setContainer(&StartCalendarFrame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &StartDateLabel, &EndDateLabel, &PeriodLabel, &StartDatePicker, &EndDatePicker, &StartDateText,
             &EndDateText, &PeriodeText, &PeriodeCombo})
        c->setContainer(&DateFieldsFrame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&CalCommandOK, &CalCommandCancel, &Line1(0),
                                                                     &Line1(1), &Line2(0), &Line2(1)})
        c->setContainer(&StartCalendarFrame);
}

void Main_Form::design()
{
    setCaption(QStringLiteral("Pelmora"));
    setMainWindow(true);
    Move(0, 0, 12000, 8000);
    buildBands();
    for (forms::Label* line : {&Line3, &Line4, &Line5})
        line->setBackColor(int32_t(0x808080));
    Banner.Move(20, 800, 9000, 400);
    BannerLabel.setFont(forms::Font{BannerLabel.Font().Name, 12, true});
    Text1.setVisible(false);
    ImageKV62.setVisible(false);
    ImageKV62grau.setVisible(false);
    AppTimer.setEnabled(false);

    // The date-range frame, hidden until opened.
    StartCalendarFrame.setBackColor(int32_t(0x8000000A));
    for (int i = 0; i < 2; ++i) {
        Line1(i).setBackColor(int32_t(0x404040));
        Line2(i).setBackColor(int32_t(0x404040));
    }
    CalCommandOK.setCaption(QStringLiteral("OK"));
    CalCommandCancel.setCaption(QStringLiteral("Cancel"));
    CalCommandOK.Move(0, 0, 1000, 360);
    CalCommandCancel.Move(0, 0, 1000, 360);
    StartDateLabel.Move(0, 0, 600, 285);
    EndDateLabel.Move(0, 0, 600, 285);
    PeriodeCombo.Move(0, 0, 1200, 315);
    StartDateText.setVisible(false);
    EndDateText.setVisible(false);
    StartCalendarFrame.setVisible(false);
    wireEvents();
}

void Main_Form::wireEvents()
{
    ActiveBar21.ToolClick = [this](forms::Tool& t) { ActiveBar21_ToolClick(t); };
    ActiveBar21.ComboSelChange = [this](forms::Tool& t) { ActiveBar21_ComboSelChange(t); };
    ActiveBar21.ComboKeyPress = [this](forms::Tool& t, int16_t& key) { ActiveBar21_SearchKey(t, key, 0); };
    ActiveBar21.BandOpen = [this](forms::Band& band, int16_t& cancel) { ActiveBar21_BandOpen(band.Key(), cancel); };
    AppTimer.Tick = [this] { AppTimer_Timer(); };
    Text1.KeyPress = [this](int16_t& key) { Text1_KeyPress(key); };
    Text1.LostFocus = [this] { Text1_LostFocus(); };
    CalCommandOK.Click = [this] { CalCommandOK_Click(); };
    CalCommandCancel.Click = [this] { CalCommandCancel_Click(); };
    StartDatePicker.Change = [this] { StartDatePicker_Change(); };
    StartDatePicker.LostFocus = [this] { StartDatePicker_LostFocus(); };
    EndDatePicker.Change = [this] { EndDatePicker_Change(); };
    EndDatePicker.LostFocus = [this] { EndDatePicker_LostFocus(); };
    Banner.Click = [this] { Form_Click(); };
    wireGridEvents();
}

forms::Tool& Main_Form::tool(const QString& band, const QString& key)
{
    return ActiveBar21.Bands(band).Tools(key);
}

bool Main_Form::gridHasRows(forms::Grid& grid)
{
    return grid.DataSource() && grid.RowCount() > 0;
}

// A panel sized by its contents.
void Main_Form::fitPanel(forms::StatusBar::Panel& panel)
{
    // Measuring shapes the text with the font: a hidden window (a silent
    // sync sets a count per entry) is measured once it is shown.
    if (!isLoaded() || !window()->isVisible()) {
        m_unfitted.insert(panel.Key());
        return;
    }
    // A sync sets the same count on every entry: a panel with the text,
    // font, picture and width of its last fitting stays as it is.
    const QFont font = MOSStatusBar.Font().toQFont();
    const QString text = panel.Text();
    const bool picture = !panel.Picture().isNull();
    FittedPanel& last = m_fitted[panel.Key()];
    if (last.width >= 0 && last.width == panel.Width() && last.picture == picture && last.text == text && last.font == font)
        return;
    const QFontMetrics metrics(font);
    const int width = forms::toTwips(metrics.horizontalAdvance(text)) + (picture ? 500 : 200);
    panel.setWidth(width > 15 ? width : 15);
    last = {text, font, picture, panel.Width()};
}

void Main_Form::windowShown()
{
    const QSet<QString> keys = std::exchange(m_unfitted, {});
    for (const QString& key : keys)
        fitPanel(MOSStatusBar.Panels(key));
}

// The links through which the modules below the windows reach this one.

void Main_Form::rebindGrid(int16_t view)
{
    (view == 0 ? GridEXCal : GridEXCard).ReBind(true);
}

void Main_Form::SetProgressStatus()
{
    SetProgressStatus(prog().OutlookName, false);
}

void Main_Form::detachGrid(int16_t view)
{
    (view == 0 ? GridEXCal : GridEXCard).setDataSource(nullptr);
}

void Main_Form::bindGrid(int16_t view, adodb::Recordset& table)
{
    (view == 0 ? GridEXCal : GridEXCard).setDataSource(&table);
    if (view == 0)
        PLMADODB::SetvCalColCaption();
    else
        PLMADODB::vCardSetColCaption();
}

void Main_Form::setStatusPanel(const QString& key, const QString& text, const QString& pictureName)
{
    auto& panel = MOSStatusBar.Panels(key);
    panel.setText(text);
    fitPanel(panel);
    if (pictureName == QStringLiteral("ImageKV62"))
        panel.setPicture(ImageKV62.Picture());
    else if (pictureName == QStringLiteral("ImageKV62grau"))
        panel.setPicture(ImageKV62grau.Picture());
}

void Main_Form::setToolEnabled(const QString& band, const QString& key, bool enabled)
{
    tool(band, key).setEnabled(enabled);
}

bool Main_Form::isVisibleAndEnabled() const
{
    auto& self = const_cast<Main_Form&>(*this);
    return self.isLoaded() && self.Visible() && self.Enabled();
}

void Main_Form::setFocus()
{
    SetFocus();
}

void Main_Form::disableClearTool()
{
    tool(QStringLiteral("PLMTools"), QStringLiteral("PLMClearMobileCal")).setEnabled(false);
}

void Main_Form::showPhoneOffline()
{
    Mobile::SetPhoneConnected(false);
}

// Installs the links when the window loads; they go with the window.
void Main_Form::Form_Load()
{
    trappedVoid("Main_Form", "Form_Load", [&] {
        prog().SyncViews = this;
        Mobile::setPhoneWindowLink(this);
        ErrorsCode::setMainWindowLink(this);
        // Step 1: the menu and view bands are fixed, the tool band is not.
        ActiveBar21.Bands(QStringLiteral("Shortcuts")).setVisible(true);
        setCVNK62Toolbar();
        prog().GlobalOutsideUnload = 0;
        SetImages();
        if (prog().AppTitle != QStringLiteral("PLM2INST")) {
            m_link.listen(prog().AppTitle, QStringLiteral("DDE"));
            m_activation.listen(prog().AppTitle);
        }
    });
}
