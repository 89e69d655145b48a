// Printing the summary and the logs from the summary window, to a PDF file.

#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/forms/printer.h"
#include "platform/forms/testing/driver.h"

#include <QFile>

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

    QString pdf;
};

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

} // namespace
