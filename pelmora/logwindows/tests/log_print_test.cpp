// Printing the summary and the logs from the summary window, to a PDF file.

#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/forms/printer.h"
#include "platform/forms/testing/driver.h"

#include "platform/testsupport/testenv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Prints the summary and the logs through the summary window's menu, or through logPrint directly,
// into a PDF file. Results are checked on three levels: the text composed in CheckForm's
// Printerausgabe, the printer's job and page counts, and the finished PDF read back with the
// poppler tools. The fixture answers the printer choice through a hook that notes each question;
// two tests clear the hook to drive the real print dialog. Tests that need log rows write them
// before the summary window is loaded. The type declared here supplies a font for the summary
// print.
struct FakeOptionsFont : OptionsFontLink {
    QString fontName() override { return QStringLiteral("DejaVu Serif"); }
    QString fontSizeText() override { return QStringLiteral("10"); }
};

class LogPrint : public LogRunFixture {
protected:
    // The base SetUp comes first, since home() and prog() are used right after it. Each test gets
    // a new printer, so the exact job counts in the tests start from zero.
    void SetUp() override
    {
        LogRunFixture::SetUp();
        pdf = home() + QStringLiteral("/print/log.pdf");
        prog().CurrentPrinter = std::make_shared<forms::Printer>();
        printer().setOutputFileName(pdf);
        // The user's answers to the printer choice, which is noted.
        prog().PrinterChoice = [this](forms::Printer& p, forms::PrintChoice choice) {
            // The choice has to be asked for the very printer that is current, not for another
            // one.
            EXPECT_EQ(&p, &printer());
            asked.push_back(choice);
            return confirm;
        };
    }
    static forms::Printer& printer() { return *prog().CurrentPrinter; }
    static logSummaryForm& summary() { return logSummaryForm::instance(); }
    // A missing file counts as not printed. The check looks only at the PDF signature, so a file
    // left by an earlier print also passes; a test that prints repeatedly removes the file or
    // compares job counts.
    bool printed() const
    {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    }
    // The text as it was put together for printing, with its tabs and line ends, before it is laid
    // out on pages.
    static QString document() { return CheckForm::instance().Printerausgabe.Text(); }
    // The printed pages as text laid out like the paper.
    QStringList pdfPages() const
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
        QProcess run;
        run.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(run.waitForFinished(60000));
        // pdftotext ends each page with a form feed, so two pages split into three parts. The
        // empty last part is dropped to make the list's size the page count.
        QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(u'\f');
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // The first page as a picture in the screens folder.
    void saveFirstPage(const QString& testName) const
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        ASSERT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is not installed";
        QString target = testsupport::screenshotPath(testName);
        // pdftoppm appends .png itself, so the four characters of the extension come off first.
        // With -singlefile it adds no page number to the name.
        target.chop(4);
        EXPECT_EQ(QProcess::execute(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, target}),
                  0);
    }
    // The pattern may start anywhere in a line. It is appended to the prefix as it stands, so an
    // alternation in it would need its own brackets, and a pattern ending in \n also demands that
    // nothing follows on the line.
    static bool hasLine(const QString& page, const QString& pattern)
    {
        return QRegularExpression(QStringLiteral("(^|\n)[^\n]*") + pattern).match(page).hasMatch();
    }

    // Text runs of the printed pages: their words and where they stand
    // (points from the page's top left corner).
    struct Word {
        QString text;
        double left, top, right, bottom;
    };
    std::vector<Word> pdfWords() const
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QProcess run;
        run.start(tool, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(run.waitForFinished(60000));
        std::vector<Word> words;
        // pdftotext -bbox writes one word element per word with its box. The groups 1 to 4 are
        // left, top, right and bottom in the order of Word's fields, and group 5 is the text.
        const QRegularExpression re(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (const auto& m : re.globalMatch(QString::fromUtf8(run.readAllStandardOutput())))
            words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble()});
        return words;
    }
    // The PDF's own entry of that name (pdfinfo).
    QString pdfInfo(const QString& name) const
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        EXPECT_FALSE(tool.isEmpty()) << "pdfinfo (poppler-utils) is not installed";
        QProcess run;
        run.start(tool, {pdf});
        EXPECT_TRUE(run.waitForFinished(60000));
        // The entry's name goes into the pattern unescaped, so it must hold no special characters.
        // An entry that is not there yields an empty string.
        const QRegularExpression re(QStringLiteral("(?:^|\n)%1: *([^\n]*)").arg(name));
        return re.match(QString::fromUtf8(run.readAllStandardOutput())).captured(1).trimmed();
    }

    QString pdf;
    // The choices asked for since the last clear, in order.
    std::vector<forms::PrintChoice> asked;
    // The hook's answer; false is a user who cancels.
    bool confirm = true;
};

// The summary's print commands are there whatever printers the system
// has: the PDF file printer always is one.
TEST_F(LogPrint, ThePrintCommandsAreOfferedWithTheFilePrinterAlone)
{
    EXPECT_GE(forms::Printer::PrinterCount(), 1);
    EXPECT_EQ(forms::Printer::AnyPrinter(), forms::Printer::PrinterCount() > 0);
    summary().Show();
    EXPECT_TRUE(summary().ActiveBarlog.Bands(QStringLiteral("logmenu")).Tools(QStringLiteral("Print")).Enabled());
}

TEST_F(LogPrint, PrintAllFromTheMenuPrintsSummaryAndLogsAsOneJob)
{
    scriptedRun();
    summary().Show();
    ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QStringLiteral("Printall")));
    EXPECT_TRUE(printed());
    // The summary and the logs together must end one job, not one for each part.
    EXPECT_EQ(printer().jobsEnded(), 1);
    EXPECT_GE(printer().pagesPrinted(), 1);
    EXPECT_TRUE(document().startsWith(QStringLiteral("Summary\r\nTransfered data:\t\t4\r\n")));
    // The braces and the umlaut of the entry have to reach the document unchanged.
    EXPECT_TRUE(document().contains(QStringLiteral("\tZahnarzt {Müller}\t")));
    EXPECT_TRUE(document().contains(QStringLiteral("\tRLX\tATCGetSingleMobileEntry\t\r\n")));
    // This test sets no options font, and the print comes out in Arial at 12 points.
    EXPECT_EQ(printer().FontName, "Arial");
    EXPECT_EQ(CheckForm::instance().Printerausgabe.SelFontSize(), 12);
}

TEST_F(LogPrint, PrintDetailsFromThePopupLeavesTheSummaryOut)
{
    scriptedRun();
    summary().Show();
    ASSERT_TRUE(
        forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("popPrint"), QStringLiteral("Printdetails")));
    EXPECT_TRUE(printed());
    // The document opens with the calendar's headings, so no summary stands before them.
    EXPECT_TRUE(document().startsWith(QStringLiteral("Destination\tAction\t")));
}

// The details window opened from the summary and closed again: the logs
// it showed are still there to print.
TEST_F(LogPrint, PrintDetailsAfterTheDetailsWindowWasClosedPrintsTheLogs)
{
    scriptedRun();
    summary().Show();
    bool shown = false;
    // The reaction is set up before the click because the details window is modal: the click on
    // the button returns only once that window is closed again.
    const auto close = forms::drive::whenShownModally([]() -> forms::Form& { return log_Form::instance(); }, [&] {
        shown = true;
        forms::drive::mouseClick(log_Form::instance().closeButton);
    });
    forms::drive::mouseClick(summary().detailButton);
    ASSERT_TRUE(shown);
    // The window must really be unloaded here, or the print could still draw on its loaded grids.
    ASSERT_FALSE(log_Form::instance().isLoaded());
    ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QStringLiteral("Printdetails")));
    EXPECT_TRUE(printed());
    EXPECT_EQ(printer().jobsEnded(), 1);
    EXPECT_TRUE(document().startsWith(QStringLiteral("Destination\tAction\t")));
    EXPECT_TRUE(document().contains(QStringLiteral("\tZahnarzt {Müller}\t")));
}

// Empty logs leave no headings behind: with a program error alone, the document starts with the
// error table. logPrint is called directly, and loading the summary without showing it is enough.
TEST_F(LogPrint, DetailsWithOnlyProgramErrorsArePrinted)
{
    logProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Step"), QStringLiteral("Proc"));
    summary().Load();
    logModul::logPrint(QStringLiteral("details"));
    EXPECT_TRUE(printed());
    EXPECT_EQ(printer().jobsEnded(), 1);
    EXPECT_TRUE(document().startsWith(QStringLiteral("Time of error\t")));
}

// With nothing to list, the details print answers with a box and starts no job, unlike the print
// of all, which still has the summary.
TEST_F(LogPrint, DetailsWithEveryLogEmptyPrintNothing)
{
    summary().Load();
    expectBox(QStringLiteral("No data for printing"));
    logModul::logPrint(QStringLiteral("details"));
    EXPECT_FALSE(printed());
    EXPECT_EQ(printer().jobsEnded(), 0);
}

TEST_F(LogPrint, AllWithEveryLogEmptyPrintsTheSummaryAlone)
{
    summary().Load();
    logModul::logPrint(QStringLiteral("all"));
    EXPECT_TRUE(printed());
    // The two line breaks that follow the summary in this print stay, even though no log comes
    // after them.
    EXPECT_EQ(document(), prog().SummaryPrintText + QStringLiteral("\r\n\r\n"));
}

// The options give the size as the text 10, which has to arrive at the printer as a number.
TEST_F(LogPrint, PrintSummaryTakesTheOptionsFontAndPrintsTheSummaryText)
{
    FakeOptionsFont options;
    prog().OptionsFont = &options;
    scriptedRun();
    summary().Show();
    ASSERT_TRUE(
        forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QStringLiteral("Printsummary")));
    EXPECT_TRUE(printed());
    EXPECT_EQ(printer().FontName, "DejaVu Serif");
    EXPECT_EQ(printer().FontSize, 10);
    // Exactly the summary text, without the line breaks that the print of all adds.
    EXPECT_EQ(document(), prog().SummaryPrintText);
    EXPECT_EQ(printer().jobsEnded(), 1);
}

// Every print asks where it goes (on the PDF printer: into which file,
// whose overwriting the dialog asks), whichever print it is; the settings
// ask too, and print nothing. A print the user cancels prints nothing.
TEST_F(LogPrint, EveryPrintAsksForThePrinterAndTheSettingsOnlyChooseIt)
{
    using forms::PrintChoice;
    scriptedRun();
    summary().Show();
    const auto click = [&](const char* key) {
        return forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QString::fromLatin1(key));
    };
    ASSERT_TRUE(click("PrinterEinstellungen"));
    EXPECT_EQ(asked, std::vector<PrintChoice>{PrintChoice::SetUp});
    EXPECT_FALSE(printed());
    // Printall comes twice, to show that a print already confirmed once asks again.
    for (const char* key : {"Printall", "Printsummary", "Printdetails", "Printall"}) {
        SCOPED_TRACE(key);
        asked.clear();
        ASSERT_TRUE(click(key));
        EXPECT_EQ(asked, std::vector<PrintChoice>{PrintChoice::ToPrint});
    }
    // The four prints above; the settings call added no job.
    EXPECT_EQ(printer().jobsEnded(), 4);

    confirm = false;
    for (const char* key : {"Printall", "Printsummary", "Printdetails"}) {
        SCOPED_TRACE(key);
        asked.clear();
        ASSERT_TRUE(click(key));
        EXPECT_EQ(asked, std::vector<PrintChoice>{PrintChoice::ToPrint});
    }
    // Still four jobs. The count is compared because the PDF of the confirmed prints still exists
    // and printed() would be true.
    EXPECT_EQ(printer().jobsEnded(), 4);
}

// The printer settings are the desktop's print dialog as a choice: titled
// so, confirmed by OK; a PDF file named in it is neither written nor asked
// about, however it exists.
TEST_F(LogPrint, ThePrinterSettingsDialogConfirmsWithOKAndWritesNothing)
{
    // Without the hook, the real print dialog comes up.
    prog().PrinterChoice = nullptr;
    QDir().mkpath(home() + QStringLiteral("/print"));
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // Content that is no PDF, so that any writing to the file would show in the comparison at the
    // end.
    earlier.write("an earlier print");
    earlier.close();
    summary().Show();
    QString title;
    QStringList buttons;
    // The modal dialog blocks the test in clickTool, so the answer comes from a timer that fires
    // in the dialog's own event loop.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        // Until the dialog is up, the timer simply tries again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the dialog is handled, so that a later tick can't handle it a second
        // time.
        answer.stop();
        title = dialog->windowTitle();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        dialog->grab().save(testsupport::screenshotPath(QStringLiteral("log_printer_settings")));
        // Any box the OK would bring is answered No, so that it shows.
        QTimer::singleShot(300, [] {
            // If OK brought no box, there is no message box to cast to and nothing is clicked.
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                question->button(QMessageBox::No)->click();
        });
        box->button(QDialogButtonBox::Ok)->click();
    });
    answer.start();
    ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"),
                                        QStringLiteral("PrinterEinstellungen")));
    EXPECT_EQ(title, QStringLiteral("Printer settings"));
    // The ampersands mark shortcut keys and would make &OK differ from OK.
    const QString all = buttons.join(u'|').remove(u'&');
    // Split into whole labels, so that OK must be a button of its own; the next check looks for
    // Print inside the labels as well.
    EXPECT_TRUE(buttons.join(u'|').remove(u'&').split(u'|').contains(QStringLiteral("OK"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Print"))) << all.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier print"));
    EXPECT_EQ(printer().jobsEnded(), 0);
}

// A print to a file is offered a name of its own beside the last one's, its
// number counted on whatever number that name carries.
TEST_F(LogPrint, APrintToAFileIsOfferedTheNextFreeName)
{
    prog().PrinterChoice = nullptr;
    const QString folder = home() + QStringLiteral("/print/");
    QDir().mkpath(folder);
    // A name without a number gets -2, and one with a number is counted up by one. The last case
    // goes from 2147483647 to 2147483648, past what a signed 32-bit integer holds.
    const struct {
        const char* last;
        const char* offered;
    } cases[] = {{"log.pdf", "log-2.pdf"}, {"log-7.pdf", "log-8.pdf"}, {"x-2147483647.pdf", "x-2147483648.pdf"}};
    summary().Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        QFile last(folder + QLatin1String(c.last));
        // The file is created empty, only so that its name is taken.
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.close();
        printer().setOutputFileName(last.fileName());
        QTimer cancel;
        cancel.setInterval(10);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            cancel.stop();
            // Cancelling is enough: the new name is expected on the printer although the dialog
            // was not confirmed.
            dialog->reject();
        });
        cancel.start();
        ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"),
                                            QStringLiteral("PrinterEinstellungen")));
        EXPECT_EQ(printer().outputFileName(), folder + QLatin1String(c.offered));
    }
}

// The printed log has a title, in the PDF and at the top of every page
// beside the page's number, and keeps 10 mm from the paper's edges.
TEST_F(LogPrint, ThePrintedPagesCarryTheirTitleAndNumberWithinMargins)
{
    scriptedRun();
    prog().TransferRunning = -1;
    // Sixty entries, to give the prints that contain the calendar enough rows to run over pages.
    // The day 1 + i % 28 stays between 1 and 28, valid in every month.
    for (int i = 0; i < 60; ++i)
        logCalendar(QStringLiteral("Entry %1").arg(i), QStringLiteral("1"), 1 + i % 28, QStringLiteral("09:30"), {},
                    prog().LanguageTexts[529]);
    prog().TransferRunning = 0;
    summary().Show();
    struct Case {
        const char* key;
        QString title;
    } const cases[] = {{"Printall", QStringLiteral("Pelmora log")},
                       {"Printdetails", QStringLiteral("Pelmora log details")},
                       {"Printsummary", QStringLiteral("Pelmora log summary")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Removed before each print, so that printed() speaks of this one and not of the case
        // before.
        QFile::remove(pdf);
        ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QString::fromLatin1(c.key)));
        ASSERT_TRUE(printed());
        // Compared in full, because Pelmora log is also the beginning of the other two titles and
        // the check of the page's first line would accept those.
        EXPECT_EQ(pdfInfo(QStringLiteral("Title")), c.title);
        const QStringList pages = pdfPages();
        ASSERT_FALSE(pages.isEmpty());
        for (int p = 0; p < pages.size(); ++p) {
            const QString first = pages[p].trimmed().section(u'\n', 0, 0);
            EXPECT_TRUE(first.startsWith(c.title)) << first.toStdString();
            // The line has to end in the page's number and the page count, so page 2 of 3 ends in
            // 2/3, with or without spaces around the slash.
            EXPECT_TRUE(QRegularExpression(QStringLiteral(" %1 ?/ ?%2$").arg(p + 1).arg(pages.size())).match(first).hasMatch())
                << first.toStdString();
        }
        // pdfinfo gives the size as width x height in points, so the parts 0 and 2 between the
        // spaces are the two numbers. An unreadable size becomes 0 and stops the test below.
        const double width = pdfInfo(QStringLiteral("Page size")).section(u' ', 0, 0).toDouble();
        const double height = pdfInfo(QStringLiteral("Page size")).section(u' ', 2, 2).toDouble();
        ASSERT_GT(width, 0);
        // 10 mm are 28.35 points; one point of tolerance leaves 27.35.
        const double margin = 10 / 25.4 * 72 - 1;
        for (const Word& w : pdfWords()) {
            EXPECT_GE(w.left, margin) << w.text.toStdString();
            EXPECT_GE(w.top, margin) << w.text.toStdString();
            EXPECT_LE(w.right, width - margin) << w.text.toStdString();
            EXPECT_LE(w.bottom, height - margin) << w.text.toStdString();
        }
    }
    // The file now holds the last case, so the picture shows the summary print.
    saveFirstPage(QStringLiteral("log_printed_page_with_title"));
}

TEST_F(LogPrint, ALongLogPrintsItsTablesAsTablesOverPages)
{
    scriptedRun();
    prog().TransferRunning = -1;
    // Entries whose number divides by 7 fail, which makes 9 of the 60. The 51 others and the
    // scripted run's 4 give the 55 transferred data expected below, and the 9 with the run's 2
    // errors give 11.
    for (int i = 0; i < 60; ++i)
        logCalendar(QStringLiteral("Entry %1 with a text that wraps in its column").arg(i), QStringLiteral("1"),
                    1 + i % 28, QStringLiteral("09:30"),
                    i % 7 ? vb::Error{} : failure(-2147213292, QStringLiteral("Phone memory full")),
                    prog().LanguageTexts[529]);
    prog().TransferRunning = 0;
    summary().Show();
    ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QStringLiteral("Printall")));
    ASSERT_TRUE(printed());
    saveFirstPage(QStringLiteral("log_printed_page"));

    const QStringList pages = pdfPages();
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(printer().pagesPrinted(), pages.size());
    const QString& first = pages.front();
    // A label and its value, the headings and a row's cells each on one line.
    struct Line {
        const char* what;
        QString pattern;
    };
    // Runs of spaces in the patterns stand for the gaps between columns, so a match proves that
    // the cells were printed side by side on one line. Headings that wrap are matched by their
    // first line, as in Time of.
    const Line lines[] = {
        {"summary value", QStringLiteral("Transfered data: +55 *\\n")},
        {"summary value", QStringLiteral("Transfer errors: +11 *\\n")},
        {"calendar headings", QStringLiteral("Destination +Action +Time of +Entry date +Entry time +"
                                             "Description +Entry type +Error +Error *\n")},
        {"calendar row", QStringLiteral("Mobile +created +12.12.2026 +14.12.2026 +09:30:00 +Zahnarzt +"
                                        "Meeting +No")},
        {"failed row", QStringLiteral("Mobile +created +12.12.2026 +15.12.2026 +14:00:00 +C:.*Memo +Yes +"
                                      "-2147213292")},
    };
    for (const Line& l : lines)
        EXPECT_TRUE(hasLine(first, l.pattern)) << l.what << ": " << l.pattern.toStdString() << "\n"
                                               << first.toStdString();
    // The contacts and the program errors follow the calendar, so their tables are looked for on
    // the last page.
    const QString& last = pages.back();
    EXPECT_TRUE(hasLine(last, QStringLiteral("Destination +Action +Time of +Name +Phone number +Error"))) << last.toStdString();
    EXPECT_TRUE(hasLine(last, QStringLiteral("Mobile +changed +12.12.2026 +.*Co} +0301 555 +Yes +"
                                             "-2147213287: Invalid")));
    EXPECT_TRUE(hasLine(last, QStringLiteral("Time of +Error +Error description +Module +Function name")));

    // Every page the calendar goes on to starts, under the page's head
    // line, with its headings, and no row is cut: an entry's wrapped text
    // ends on the page it starts on.
    int rows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        const int starts = int(page.count(QRegularExpression(QStringLiteral("Entry \\d+ with"))));
        // Each entry's text begins with Entry and its number and ends in column. Equal counts on a
        // page mean that no entry's text runs over to the next page.
        EXPECT_EQ(starts, page.count(QStringLiteral("column"))) << "page " << p + 1 << "\n" << page.toStdString();
        // The first page is left out because the summary stands above the calendar's headings
        // there.
        if (p > 0 && starts > 0) {
            // The first line, with title and page number, is cut off before the headings are
            // looked for.
            const QString body = page.trimmed().section(u'\n', 1).trimmed();
            EXPECT_TRUE(body.startsWith(QStringLiteral("Destination"))) << "page " << p + 1;
        }
        rows += starts;
    }
    // No entry is lost or printed twice at the page breaks.
    EXPECT_EQ(rows, 60);
}

TEST_F(LogPrint, PrintSummaryPutsEachLabelBesideItsValue)
{
    scriptedRun();
    summary().Show();
    ASSERT_TRUE(
        forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("Band2"), QStringLiteral("Printsummary")));
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 1);
    // Each pattern ends with the line's end, so the value has to be the last thing beside its
    // label.
    for (const char* line : {"Transfered data: +4 *\\n", "Date of transfers: +12.12.2026 *\\n",
                             "Start of transfer: +10:00:00 *\\n", "Program errors: +2 *\\n"})
        EXPECT_TRUE(hasLine(pages.front(), QString::fromLatin1(line))) << line << "\n"
                                                                        << pages.front().toStdString();
}

} // namespace
