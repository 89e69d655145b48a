/*
 * Shows the outcome of a run as a two-column list of labels and values and offers printing and the
 * detail window from there. Loading the form makes a fresh in-memory recordset, binds it to the
 * list and lets LogInitlogSummaryform fill it from the program state. That function also builds
 * SummaryPrintText, the plain text that the print and save code works from instead of the list.
 * The recordset lives only while the form is loaded, whereas the text stays in the program state
 * after unloading.
 */
#include "pelmora/logwindows/logsummaryform.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/checkform.h"
#include "pelmora/logwindows/log_form.h"
#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/step_p.h"
#include "platform/errors/numbers.h"
#include "platform/forms/pictures.h"
#include "platform/forms/printer.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

using logwindows::step;

namespace {

// These keys tie the tools together: design() adds the tools under them, the bands look them up by
// them and the click handler compares against them. What the user reads are separate captions, set
// from the language table in LogInitlogSummaryform.
const QString kPrint = QStringLiteral("Print");
const QString kSettings = QStringLiteral("PrinterEinstellungen");
const QString kPrintAll = QStringLiteral("Printall");
const QString kPrintSummary = QStringLiteral("Printsummary");
const QString kPrintDetails = QStringLiteral("Printdetails");
// Labels of the rows that appear only when something was left out. They are fixed texts, unlike
// the labels of the standing rows, which come from the language table.
const QString kLeftOffPhone = QStringLiteral("Contacts not on the phone (phone book full):");
const QString kCalendarLeftOff = QStringLiteral("Appointments not on the phone (calendar full):");
const QString kNameless = QStringLiteral("Contacts not on the phone (no name):");
const QString kNotRead = QStringLiteral("Phone entries not read (see the log):");

// The files of the entries a read left on the phone unread: the first
// three by name, the others counted.
QString notReadText(const QStringList& files)
{
    // mid() returns the whole list when it holds three names or fewer, so short lists need no case
    // of their own. Five files a to e give "a, b, c, 2 more".
    QStringList shown = files.mid(0, 3);
    if (files.size() > 3)
        shown << QStringLiteral("%1 more").arg(files.size() - 3);
    return shown.join(QStringLiteral(", "));
}

} // namespace

// The handlers capture `this`, which stays valid because instance() keeps the one form as a static
// object. Only events are wired here; layout belongs to design() and data to Form_Load.
logSummaryForm::logSummaryForm() : Form(QStringLiteral("logSummaryForm"))
{
    OKButton.Click = [this] { OKButton_Click(); };
    detailButton.Click = [this] { detailButton_Click(); };
    ActiveBarlog.ToolClick = [this](forms::Tool& t) { ActiveBarlog_ToolClick(t); };
    ActiveBarlog.MouseUp = [this](int16_t b, int16_t s, float x, float y) {
        ActiveBarlog_MouseUp(b, s, x, y);
    };
    Zusammenfassung.MouseDown = [this](int16_t b, int16_t s, float x, float y) {
        Zusammenfassung_MouseDown(b, s, x, y);
    };
}

// The form is made on the first call and the same object serves every later one. Unloading
// therefore does not destroy it: Form_Unload drops the recordset, and the next Form_Load has to
// make a new one.
logSummaryForm& logSummaryForm::instance()
{
    static logSummaryForm form;
    return form;
}

void logSummaryForm::design()
{
    Move(0, 0, 5085, 3945);
    setCaption(QStringLiteral("logSummaryForm"));
    ActiveBarlog.Move(0, 0, 5085, 3945);
    // The tools are numbered 1 to 5 in the order of the list. They must be added to the bar before
    // the bands below can fetch them by key.
    int id = 1;
    for (const QString& key : {kPrint, kSettings, kPrintAll, kPrintSummary, kPrintDetails})
        ActiveBarlog.AddTool(id++, key);
    forms::Band& menu = ActiveBarlog.AddBand(QStringLiteral("logmenu"), forms::BandRole::MenuBar);
    forms::Band& band2 = ActiveBarlog.AddBand(QStringLiteral("Band2"), forms::BandRole::Menu);
    forms::Band& popup = ActiveBarlog.AddBand(QStringLiteral("popPrint"), forms::BandRole::Popup);
    // Print is the menu bar's single entry and opens Band2, which is why ActiveBarlog_ToolClick
    // has no branch for its key.
    menu.InsertTool(-1, ActiveBarlog.Tools(kPrint)).setSubBand(QStringLiteral("Band2"));
    for (const QString& key : {kSettings, kPrintAll, kPrintSummary, kPrintDetails})
        band2.InsertTool(-1, ActiveBarlog.Tools(key));
    // The popup offers the same four tools as Band2, with this line setting the printer settings
    // apart from the three print commands.
    forms::Tool separator;
    separator.setType(forms::ToolTypeSeparator);
    popup.InsertTool(-1, ActiveBarlog.Tools(kSettings));
    popup.InsertTool(-1, separator);
    for (const QString& key : {kPrintAll, kPrintSummary, kPrintDetails})
        popup.InsertTool(-1, ActiveBarlog.Tools(key));

    Zusammenfassung.Move(480, 600, 3612, 1692);
    QTableView* view = Zusammenfassung.view();
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // A list to read: it takes no focus, so no cell shows a focus frame and
    // the keys stay with the buttons.
    view->setFocusPolicy(Qt::NoFocus);
    // A nonzero Cancel refuses the edit before it starts, so the list stays read-only although its
    // recordset fields are updatable.
    Zusammenfassung.BeforeColEdit = [](int16_t, int16_t& Cancel) { Cancel = -1; };
    OKButton.Move(1080, 3000, 1215, 375);
    // OK is the window's only answer: Enter and Esc give it, as in any dialog.
    OKButton.setDefault(true);
    OKButton.setCancel(true);
    detailButton.Move(2520, 3000, 1215, 375);
}

// Runs in a fixed order: the recordset must exist and be open before LogInitlogSummaryform fills
// it, and that function raises an error when the recordset or one of the two transfer logs is
// missing.
void logSummaryForm::Form_Load()
{
    trappedVoid("logSummaryForm", "Form_Load", [&] {
        ProgramState& p = prog();
        log_Form& details = log_Form::instance();
        details.Load();
        for (forms::Grid* g : {&details.logAuflistung, &details.logContact, &details.GridEXPLMFehler})
            if (g->RowCount() > 0)
                g->Refetch();

        // The grid was given a plain pointer to the recordset, so it lets go of it first. The
        // assignment on the next line destroys any recordset left from an earlier load.
        Zusammenfassung.setDataSource(nullptr);
        SummaryRecordset = std::make_unique<adodb::Recordset>();
        // An ADO recordset without a data source takes its columns before Open, not after. Both
        // columns are text, so numbers are turned into strings before they are stored.
        SummaryRecordset->Fields().Append(QStringLiteral("FieldName"), adodb::adBSTR, 0,
                                          adodb::adFldUpdatable);
        SummaryRecordset->Fields().Append(QStringLiteral("FieldValue"), adodb::adBSTR, 0,
                                          adodb::adFldUpdatable);
        SummaryRecordset->Open();
        // Bound while still without rows; the Refetch in LogInitlogSummaryform brings the rows
        // into view once they are written.
        Zusammenfassung.setDataSource(SummaryRecordset.get());

        details.bindLogTables();
        logModul::LogInitlogForm();
        // The arguments are the program state's own fields, passed by reference, not copies.
        logModul::LogInitlogSummaryform(p.TransferErrorCount, p.TransferDateText, p.TransferStartText,
                                        p.TransferEndText, p.ProgramErrorCount);

        const bool printers = forms::Printer::AnyPrinter();
        ActiveBarlog.Bands(QStringLiteral("logmenu")).Tools(kPrint).setEnabled(printers);
        forms::Band& popup = ActiveBarlog.Bands(QStringLiteral("popPrint"));
        for (const QString& key : {kSettings, kPrintAll, kPrintSummary, kPrintDetails})
            popup.Tools(key).setEnabled(printers);

        ActiveBarlog.setTitleText(p.LanguageTexts[815]);
        ActiveBarlog.RecalcLayout();
    });
}

// Stretches the list with the window and puts the two buttons below it. The order matters, as each
// value builds on earlier ones: the buttons' top needs the list's top and height, and their left
// needs its width.
void logSummaryForm::Form_Resize()
{
    double top = 0, height = 0, width = 0;
    const double left = 310;
    step([&] { top = ActiveBarlog.Bands(QStringLiteral("logmenu")).Height() + 300; });
    step([&] { Zusammenfassung.setTop(int(std::nearbyint(top))); });
    step([&] { Zusammenfassung.setLeft(int(left)); });
    // Keeps room for the menu band, the gaps and the button row. With a window height of 3945 and
    // a button height of 375 the list gets 3945 - (750 + 1000) = 2195.
    step([&] { height = Height() - (2.0 * OKButton.Height() + 1000); });
    step([&] { Zusammenfassung.setHeight(int(std::nearbyint(height))); });
    step([&] { width = Width() - 800; });
    step([&] { Zusammenfassung.setWidth(int(std::nearbyint(width))); });
    double okTop = top + height + 100;
    step([&] { OKButton.setTop(int(std::nearbyint(okTop))); });
    step([&] { detailButton.setTop(OKButton.Top()); });
    double okLeft = 0;
    // The buttons stand on either side of the list's middle, 200 away from it. For a window width
    // of 5085 the list is 4285 wide and its middle lies at 2452.5, so OK, 1215 wide, starts at
    // 1037.5 and the detail button at 2652.5, each rounded when set.
    step([&] { okLeft = left + width / 2 - OKButton.Width() - 200; });
    step([&] { OKButton.setLeft(int(std::nearbyint(okLeft))); });
    step([&] { detailButton.setLeft(int(std::nearbyint(okLeft + OKButton.Width() + 400))); });
}

// The grid is detached before the recordset is freed, as it would otherwise keep a pointer to a
// destroyed object. SummaryPrintText is left alone, so logWriteFile can still use it without
// loading this form again.
void logSummaryForm::Form_Unload(int16_t&)
{
    Zusammenfassung.setDataSource(nullptr);
    SummaryRecordset.reset();
}

// Also reached by Enter and Esc, since OK is both the default and the cancel button. The window is
// hidden before Unload takes the list's data away.
void logSummaryForm::OKButton_Click()
{
    trappedVoid("logSummaryForm", "OKButton_Click", [&] {
        Hide();
        prog().LogPendingFlag = 0;
        Unload();
    });
}

// Binds the logs anew each time, because closing the detail window may have left its grids bound
// to nothing. The layout comes after the binding, since it depends on which logs hold rows, and
// the modal Show comes last because it returns only when that window closes.
void logSummaryForm::detailButton_Click()
{
    trappedVoid("logSummaryForm", "detailButton_Click", [&] {
        log_Form& details = log_Form::instance();
        details.bindLogTables();
        logModul::LogInitlogForm();
        details.log_FormResize();
        details.Show(forms::vbModal, this);
    });
}

// Printing everything or the details goes through logPrint, which composes the logs first. The
// summary alone is printed here straight from SummaryPrintText, in the font of the options window
// where there is one.
void logSummaryForm::ActiveBarlog_ToolClick(forms::Tool& tool)
{
    trappedVoid("logSummaryForm", "ActiveBarlog_ToolClick", [&] {
        ProgramState& p = prog();
        const QString key = tool.Key();
        if (key == kSettings) {
            logModul::ChoosePrinter(window(), forms::PrintChoice::SetUp);
        } else if (key == kPrintAll) {
            logModul::logPrint(QStringLiteral("all"));
        } else if (key == kPrintDetails) {
            logModul::logPrint(QStringLiteral("details"));
        } else if (key == kPrintSummary) {
            forms::Printer& printer = logModul::CurrentPrinter();
            // The options window's font choice; without it the printer keeps its font.
            if (p.OptionsFont) {
                printer.FontName = p.OptionsFont->fontName();
                printer.FontSize = vb::Val(p.OptionsFont->fontSizeText());
            }
            // Cancelling leaves before the box is touched, so a document composed earlier stays in
            // it.
            if (!logModul::ChoosePrinter(window(), forms::PrintChoice::ToPrint))
                return;
            printer.setJobTitle(p.LanguageTexts[770]);
            forms::RichTextBox& box = CheckForm::instance().Printerausgabe;
            // Replaces whatever logGridZusammensetzung composed in this shared box. The box's
            // document revision moves on with it, so the next composition sees the change and
            // builds its text again.
            box.setText(p.SummaryPrintText);
            box.SelPrint(printer);
            printer.EndDoc();
        }
    });
}

// X and Y count from the corner of the control that was clicked, so its own position is added
// before the conversion to pixels. A click at X 500.7 on a list whose left is 310 gives 310 + 500
// = 810, the fraction being cut off first.
void logSummaryForm::showPrintPopup(forms::Control& over, float X, float Y)
{
    ActiveBarlog.Bands(QStringLiteral("popPrint"))
        .PopupMenu(forms::toPixels(over.Left() + int(X)), forms::toPixels(over.Top() + int(Y)));
}

// Button 2 is the right mouse button.
void logSummaryForm::ActiveBarlog_MouseUp(int16_t Button, int16_t, float X, float Y)
{
    trappedVoid("logSummaryForm", "ActiveBarlog_MouseUp", [&] {
        if (Button == 2)
            showPrintPopup(ActiveBarlog, X, Y);
    });
}

void logSummaryForm::Zusammenfassung_MouseDown(int16_t Button, int16_t, float X, float Y)
{
    trappedVoid("logSummaryForm", "Zusammenfassung_MouseDown", [&] {
        if (Button == 2)
            showPrintPopup(Zusammenfassung, X, Y);
    });
}

namespace logModul {

// Fills the list, builds the print text and sets the captions, all from one set of values so that
// list and print agree. It expects Form_Load to have just made the recordset. The check for
// missing recordsets comes before any change, so a failure there leaves the previous
// SummaryPrintText in place.
void LogInitlogSummaryform(int32_t& TransferErrorCount, QString& TransferDateText, QString& TransferStartText,
                           QString& TransferEndText, int16_t& ProgramErrorCount)
{
    trappedVoid("logModul", "LogInitlogSummaryform", [&] {
        ProgramState& p = prog();
        const LanguageTextTable& t = p.LanguageTexts;
        logSummaryForm& f = logSummaryForm::instance();
        if (!p.CalendarLogRecordset || !p.ContactLogRecordset || !f.SummaryRecordset)
            vb::Raise(vb::err::ObjectNotSet, QStringLiteral("logModul"));
        // Counted wide: one run may carry more entries than 16 bits hold.
        // The transfers carried out: a failed one, a log row too, is told
        // among the errors only.
        const long long count = std::max(0LL, static_cast<long long>(p.CalendarLogRecordset->RecordCount()) +
                                                  p.ContactLogRecordset->RecordCount() - TransferErrorCount);

        // The first entry is the heading and has no value; the loop that builds the print text
        // relies on its being at index 0. The count below it leaves out failed transfers: 40
        // calendar rows and 5 contact rows with 3 errors show 42. These seven rows are always
        // present, and up to four more follow.
        std::vector<std::pair<QString, QString>> values = {
            {t[764], QString()},
            {t[765], QString::number(count)},
            {t[766], TransferDateText},
            {t[767], TransferStartText},
            {t[768], TransferEndText},
            {t[769], QString::number(TransferErrorCount)},
            {t[803], QString::number(ProgramErrorCount)},
        };
        // Only when a contact sync found the phone book full: the contacts
        // it left in the store only.
        if (p.ContactsLeftOffPhone > 0)
            values.emplace_back(kLeftOffPhone, QString::number(p.ContactsLeftOffPhone));
        // The same for the appointments a full phone calendar left off, and
        // for the store's contacts no card can be made of (no name).
        if (p.AppointmentsLeftOffPhone > 0)
            values.emplace_back(kCalendarLeftOff, QString::number(p.AppointmentsLeftOffPhone));
        if (p.ContactsWithoutName > 0)
            values.emplace_back(kNameless, QString::number(p.ContactsWithoutName));
        if (!p.PhoneEntriesNotRead.isEmpty())
            values.emplace_back(kNotRead, notReadText(p.PhoneEntriesNotRead));
        const int shown = int(values.size());

        // Adds all rows blank, then fills them by position. Row i + 1 belongs to values[i] only if
        // the recordset was empty at the start; rows from an earlier fill would stay in the list.
        adodb::Recordset& rows = *f.SummaryRecordset;
        for (int i = 0; i < shown; ++i) {
            rows.AddNew();
            rows.Fields(0).setValue(QString());
            rows.Fields(1).setValue(QString());
        }
        // Each AddNew commits the row begun before it, so only the last one still needs an Update.
        rows.Update();
        for (int i = 0; i < shown; ++i) {
            // Recordset positions count from 1, the vector from 0.
            rows.setAbsolutePosition(i + 1);
            rows.Fields(0).setValue(values[size_t(i)].first);
            rows.Fields(1).setValue(values[size_t(i)].second);
            rows.Update();
        }

        f.Zusammenfassung.Refetch();
        // Longest means the most characters, not the widest in the font; among equals the first
        // one stays. Only this label is measured for the column width.
        QString longest;
        for (const auto& v : values)
            if (v.first.size() > longest.size())
                longest = v.first;
        const forms::Font windowFont = f.Font();
        const int16_t labelWidth = Allgemein::GetStringSize(
            longest, windowFont.Name, vb::checked16(static_cast<long long>(std::nearbyint(windowFont.Size))));
        // Grid columns count from 1, so column 1 shows field 0 and column 2 shows field 1.
        forms::GridColumn& name = f.Zusammenfassung.Columns(1);
        name.setWidth(labelWidth + 100);
        name.setCaption(QString());
        forms::GridColumn& value = f.Zusammenfassung.Columns(2);
        value.setCaption(QString());
        value.setWidth(value.Width() + 200);

        const QString tab = QStringLiteral("\t");
        const QString crlf = QStringLiteral("\r\n");
        // The text must begin with text 764 exactly: logGridZusammensetzung writes that part in
        // bold and cuts off the same number of characters to get the rest.
        QString summary = t[764] + crlf;
        // Starts at 1 because the heading is already written. The line break goes before each row
        // but the first, so the text ends without one; a row reads as label, two tabs, value.
        for (int i = 1; i < shown; ++i) {
            if (i > 1)
                summary += crlf;
            summary += values[size_t(i)].first + tab + tab + values[size_t(i)].second;
        }
        p.SummaryPrintText = summary;

        f.setCaption(t[770]);
        f.OKButton.setCaption(QStringLiteral("OK"));
        f.detailButton.setCaption(t[771]);

        forms::Bar& bar = f.ActiveBarlog;
        bar.Bands(QStringLiteral("logmenu")).Tools(kPrint).setCaption(t[772]);
        // Each entry holds the tool's key, then the text numbers of its caption and of its
        // tooltip. The popup's tools get the caption only.
        const std::tuple<QString, int, int> tools[] = {{kSettings, 631, 776},
                                                       {kPrintAll, 773, 777},
                                                       {kPrintSummary, 774, 778},
                                                       {kPrintDetails, 775, 779}};
        for (const auto& [key, caption, tip] : tools) {
            forms::Tool& menuTool = bar.Bands(QStringLiteral("Band2")).Tools(key);
            menuTool.setCaption(t[caption]);
            menuTool.setToolTipText(t[tip]);
            bar.Bands(QStringLiteral("popPrint")).Tools(key).setCaption(t[caption]);
        }
        f.setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));

        if (ProgramErrorCount == 0 && count == 0) {
            f.detailButton.setEnabled(false);
            for (const char* band : {"Band2", "popPrint"})
                for (const QString& key : {kPrintAll, kPrintDetails})
                    bar.Bands(QString::fromLatin1(band)).Tools(key).setEnabled(false);
        }
        Allgemein::SetFont(f, p.UserSizeFont, p.UserFont);
    });
}

} // namespace logModul
