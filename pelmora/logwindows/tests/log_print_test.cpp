// Printing the summary and the logs from the summary window, to a PDF file.

#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/forms/printer.h"
#include "platform/forms/testing/driver.h"

#include "platform/testsupport/testenv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

struct FakeOptionsFont : OptionsFontLink {
    QString fontName() override { return QStringLiteral("DejaVu Serif"); }
    QString fontSizeText() override { return QStringLiteral("10"); }
};

class LogPrint : public LogRunFixture {
protected:
    void SetUp() override
    {
        LogRunFixture::SetUp();
        pdf = home() + QStringLiteral("/print/log.pdf");
        prog().CurrentPrinter = std::make_shared<forms::Printer>();
        printer().setOutputFileName(pdf);
    }
    static forms::Printer& printer() { return *prog().CurrentPrinter; }
    static logSummaryForm& summary() { return logSummaryForm::instance(); }
    bool printed() const
    {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    }
    static QString document() { return CheckForm::instance().Printerausgabe.Text(); }
    // The printed pages as text laid out like the paper.
    QStringList pdfPages() const
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
        QProcess run;
        run.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(run.waitForFinished(60000));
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
        target.chop(4);
        EXPECT_EQ(QProcess::execute(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, target}),
                  0);
    }
    static bool hasLine(const QString& page, const QString& pattern)
    {
        return QRegularExpression(QStringLiteral("(^|\n)[^\n]*") + pattern).match(page).hasMatch();
    }

    QString pdf;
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
    EXPECT_EQ(printer().jobsEnded(), 1);
    EXPECT_GE(printer().pagesPrinted(), 1);
    EXPECT_TRUE(document().startsWith(QStringLiteral("Summary\r\nTransfered data:\t\t6\r\n")));
    EXPECT_TRUE(document().contains(QStringLiteral("\tZahnarzt {Müller}\t")));
    EXPECT_TRUE(document().contains(QStringLiteral("\tRLX\tATCGetSingleMobileEntry\t\r\n")));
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
    EXPECT_TRUE(document().startsWith(QStringLiteral("Destination\tAction\t")));
}

TEST_F(LogPrint, DetailsWithOnlyProgramErrorsArePrinted)
{
    logProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Step"), QStringLiteral("Proc"));
    summary().Load();
    logModul::logPrint(QStringLiteral("details"));
    EXPECT_TRUE(printed());
    EXPECT_EQ(printer().jobsEnded(), 1);
    EXPECT_TRUE(document().startsWith(QStringLiteral("Time of error\t")));
}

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
    EXPECT_EQ(document(), prog().SummaryPrintText + QStringLiteral("\r\n\r\n"));
}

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
    EXPECT_EQ(document(), prog().SummaryPrintText);
    EXPECT_EQ(printer().jobsEnded(), 1);
}

TEST_F(LogPrint, PrinterSettingsAskForThePrinter)
{
    int asked = 0;
    prog().PrinterChoice = [&](forms::Printer& p) {
        ++asked;
        EXPECT_EQ(&p, &printer());
        return true;
    };
    summary().Show();
    ASSERT_TRUE(forms::drive::clickTool(summary().ActiveBarlog, QStringLiteral("popPrint"),
                                        QStringLiteral("PrinterEinstellungen")));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(printed());
}

TEST_F(LogPrint, ALongLogPrintsItsTablesAsTablesOverPages)
{
    scriptedRun();
    prog().TransferRunning = -1;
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
    const Line lines[] = {
        {"summary value", QStringLiteral("Transfered data: +66 *\\n")},
        {"summary value", QStringLiteral("Transfer errors: +11 *\\n")},
        {"calendar headings", QStringLiteral("Destination +Action +Time of +Entry date +Entry time +"
                                             "Description +Entry type +Error +Error description")},
        {"calendar row", QStringLiteral("Mobile +created +12.12.2026 +14.12.2026 +09:30:00 +Zahnarzt +"
                                        "Meeting +No")},
        {"failed row", QStringLiteral("Mobile +created +12.12.2026 +15.12.2026 +14:00:00 +C:.*Memo +Yes +"
                                      "-2147213292: Phone")},
    };
    for (const Line& l : lines)
        EXPECT_TRUE(hasLine(first, l.pattern)) << l.what << ": " << l.pattern.toStdString() << "\n"
                                               << first.toStdString();
    const QString& last = pages.back();
    EXPECT_TRUE(hasLine(last, QStringLiteral("Destination +Action +Time of +Name +Phone number +Error")));
    EXPECT_TRUE(hasLine(last, QStringLiteral("Mobile +changed +12.12.2026 +.*Co} +0301 555 +Yes +"
                                             "-2147213287: Invalid")));
    EXPECT_TRUE(hasLine(last, QStringLiteral("Time of +Error +Error description +Module +Function name")));

    // Every page the calendar goes on to starts with its headings, and no
    // row is cut: an entry's wrapped text ends on the page it starts on.
    int rows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        const int starts = int(page.count(QRegularExpression(QStringLiteral("Entry \\d+ with"))));
        EXPECT_EQ(starts, page.count(QStringLiteral("column"))) << "page " << p + 1 << "\n" << page.toStdString();
        if (p > 0 && starts > 0) {
            EXPECT_TRUE(page.trimmed().startsWith(QStringLiteral("Destination"))) << "page " << p + 1;
        }
        rows += starts;
    }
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
    for (const char* line : {"Transfered data: +6 *\\n", "Date of transfers: +12.12.2026 *\\n",
                             "Start of transfer: +10:00:00 *\\n", "Program errors: +2 *\\n"})
        EXPECT_TRUE(hasLine(pages.front(), QString::fromLatin1(line))) << line << "\n"
                                                                        << pages.front().toStdString();
}

} // namespace
