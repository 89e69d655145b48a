#include "pelmora/logwindows/logmodul_print.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/checkform.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/printer.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"

#include <QApplication>

#include <memory>
#include <optional>
#include <vector>

namespace logModul {

namespace {

struct Section {
    std::shared_ptr<adodb::Recordset> table;
    std::vector<int> tabStops;
    std::vector<int> captions;
};

QString valueText(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return {};
    if (v.type() == vb::VarType::Date)
        return oledate::CStr(v.toDate());
    return v.toString();
}

// A table read from its first row goes back to the row it was on, or to its
// first row when it was on none.
void keepPosition(adodb::Recordset& table, int position)
{
    if (position >= 1)
        table.setAbsolutePosition(position);
    else
        table.MoveFirst();
}

void writeSection(forms::RichTextBox& box, const Section& s)
{
    const LanguageTextTable& t = prog().LanguageTexts;
    adodb::Recordset& table = *s.table;
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");

    box.setSelTabs(s.tabStops);
    box.setSelBold(true);
    QString header;
    for (int id : s.captions)
        header += t[id] + tab;
    box.setSelText(header);
    box.setSelBold(false);
    box.setSelText(crlf);

    const int position = table.AbsolutePosition();
    const int fields = table.Fields().Count();
    const int count = table.RecordCount();
    table.MoveFirst();
    // The rows of a run were mostly logged within the same second: the text
    // of the last time written serves the rows that follow with the same one.
    std::optional<oledate::Date> lastDate;
    QString lastDateText;
    QString line;
    for (int row = 1; row <= count; ++row) {
        line.resize(0);
        for (int f = 0; f < fields; ++f) {
            const vb::Variant v = table.valueAt(row, f);
            if (v.type() == vb::VarType::Date) {
                if (lastDate != v.toDate()) {
                    lastDate = v.toDate();
                    lastDateText = valueText(v);
                }
                line += lastDateText;
            } else {
                line += valueText(v);
            }
            line += tab;
        }
        line += crlf;
        box.setSelText(line);
    }
    keepPosition(table, position);
}

// The inputs a composition of the document reads, as they were when the box
// was last composed. While they and the box are unchanged, the box holds what
// composing again would give.
struct ComposedInputs {
    struct Table {
        std::weak_ptr<adodb::Recordset> table;
        uint64_t changes = 0;
        uint64_t layout = 0;
        bool operator==(const Table& o) const
        {
            return !table.owner_before(o.table) && !o.table.owner_before(table) && !table.expired() &&
                   changes == o.changes && layout == o.layout;
        }
    };
    bool summary = false;
    QString summaryText;
    std::vector<QString> texts;
    QString formats; // a date and a number as the user's settings write them
    std::vector<Table> tables;
    uint64_t boxRevision = 0;
    bool operator==(const ComposedInputs&) const = default;
};

std::optional<ComposedInputs>& lastComposed()
{
    static std::optional<ComposedInputs> last;
    static const ClearOnReset clear([] { last.reset(); });
    return last;
}

// The inputs of a composition now; none while a table is missing or has an
// edit under way (whose values a composition reads but no change count shows).
std::optional<ComposedInputs> composedInputs(bool summary, const Section* sections, std::size_t count)
{
    const ProgramState& p = prog();
    ComposedInputs in;
    in.summary = summary;
    in.summaryText = p.SummaryPrintText;
    in.texts.push_back(p.LanguageTexts[764]);
    for (std::size_t i = 0; i < count; ++i) {
        adodb::Recordset* table = sections[i].table.get();
        if (!table || table->EditMode() != adodb::adEditNone)
            return std::nullopt;
        in.tables.push_back({sections[i].table, table->ChangeCount(), table->Fields().layoutId()});
        for (int id : sections[i].captions)
            in.texts.push_back(p.LanguageTexts[id]);
    }
    in.formats = valueText(vb::Variant::fromDate(oledate::Date(46000.75))) + u'|' + valueText(vb::Variant(1.5));
    return in;
}

} // namespace

forms::Printer& CurrentPrinter()
{
    ProgramState& p = prog();
    if (!p.CurrentPrinter)
        p.CurrentPrinter = std::make_shared<forms::Printer>();
    return *p.CurrentPrinter;
}

bool ChoosePrinter(QWidget* over, forms::PrintChoice choice)
{
    forms::Printer& printer = CurrentPrinter();
    const auto& hook = prog().PrinterChoice;
    const bool confirmed = hook ? hook(printer, choice)
                                : printer.ChoosePrinter(over, choice, prog().LanguageTexts[776]);
    printer.EndDoc();
    return confirmed;
}

void logGridZusammensetzung(bool summary)
{
    trappedVoid("logModul", "logGridZusammensetzung", [&] {
        ProgramState& p = prog();
        const LanguageTextTable& t = p.LanguageTexts;
        forms::RichTextBox& box = CheckForm::instance().Printerausgabe;
        const QString crlf = QStringLiteral("\r\n");
        const Section sections[] = {
            {p.CalendarLogRecordset,
             {1200, 2400, 3600, 4800, 6000, 7200, 8400, 9600},
             {813, 783, 785, 787, 789, 791, 793, 795, 797}},
            {p.ContactLogRecordset,
             {1200, 2400, 3600, 4800, 6300, 8100},
             {813, 783, 785, 494, 498, 795, 797}},
            {p.ErrorLogRecordset, {1500, 3000, 10500, 12000}, {804, 806, 797, 808, 810}},
        };
        std::optional<ComposedInputs>& last = lastComposed();
        if (std::optional<ComposedInputs> inputs = last ? composedInputs(summary, sections, std::size(sections))
                                                        : std::nullopt) {
            inputs->boxRevision = box.document().revision();
            if (*last == *inputs) {
                // Composing reads each table from its first row and leaves it as it found it.
                for (const Section& s : sections)
                    if (s.table->RecordCount() >= 1)
                        keepPosition(*s.table, s.table->AbsolutePosition());
                return;
            }
        }
        last.reset();
        box.setText(QString());
        if (summary) {
            box.setSelBold(true);
            box.setSelText(t[764]);
            box.setSelBold(false);
            // The summary text begins with text 764; a shorter one cannot lose it.
            if (p.SummaryPrintText.size() < t[764].size())
                vb::Raise(vb::err::InvalidProcedureCall, QStringLiteral("logModul"));
            box.setSelText(p.SummaryPrintText.mid(t[764].size()) + crlf + crlf);
        }
        for (int i = 0; i < 3; ++i) {
            const Section& s = sections[i];
            if (!s.table)
                vb::Raise(vb::err::ObjectNotSet, QStringLiteral("logModul"));
            if (s.table->RecordCount() < 1)
                continue;
            writeSection(box, s);
            if (i < 2)
                box.setSelText(crlf + crlf);
        }
        // As the tables are now: reading them committed any edit under way.
        last = composedInputs(summary, sections, std::size(sections));
        if (last)
            last->boxRevision = box.document().revision();
    });
}

void logPrint(const QString& mode)
{
    trappedVoid("logModul", "logPrint", [&] {
        ProgramState& p = prog();
        const bool all = mode == QLatin1String("all");
        logGridZusammensetzung(all);
        if (!all) {
            // Nothing to print only when every log is empty. The logs
            // themselves say so: the details window that shows them may
            // have been closed, its grids bound to nothing.
            const auto empty = [](const std::shared_ptr<adodb::Recordset>& log) {
                return !log || log->RecordCount() == 0;
            };
            if (empty(p.CalendarLogRecordset) && empty(p.ContactLogRecordset) && empty(p.ErrorLogRecordset)) {
                msgbox::MsgBox(p.LanguageTexts[782], msgbox::vbOKOnly, p.AppTitle);
                return;
            }
        }
        forms::RichTextBox& box = CheckForm::instance().Printerausgabe;
        box.setSelFontSize(12);
        if (!ChoosePrinter(QApplication::activeWindow(), forms::PrintChoice::ToPrint))
            return;
        forms::Printer& printer = CurrentPrinter();
        printer.setJobTitle(p.LanguageTexts[all ? 815 : 780]);
        printer.FontName = QStringLiteral("Arial");
        printer.FontSize = 8;
        box.SelPrint(printer);
        printer.EndDoc();
    });
}

bool logWriteFile()
{
    return trappedVoid("logModul", "logWriteFile", [&] {
        ProgramState& p = prog();
        if (p.SummaryPrintText.isEmpty())
            logSummaryForm::instance().Load();
        logGridZusammensetzung(true);
        CheckForm::instance().Printerausgabe.SaveFile(p.HomeDir + QStringLiteral("\\logFile.rtf"));
    });
}

} // namespace logModul
