// The summary and detail log windows after a scripted run, with pictures.

#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/forms/testing/driver.h"
#include "platform/forms/testing/layout_check.h"
#include "platform/testsupport/waiting.h"

#include <QAction>
#include <QHeaderView>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTableView>
#include <QTimer>

namespace {

class LogWindows : public LogRunFixture {
protected:
    static logSummaryForm& summary() { return logSummaryForm::instance(); }
    static log_Form& details() { return log_Form::instance(); }

    QStringList row(int position)
    {
        adodb::Recordset& r = *summary().SummaryRecordset;
        return {r.valueAt(position, 0).toString(), r.valueAt(position, 1).toString()};
    }
    forms::Tool& tool(const char* band, const char* key)
    {
        return summary().ActiveBarlog.Bands(QString::fromLatin1(band)).Tools(QString::fromLatin1(key));
    }
};

TEST_F(LogWindows, SummaryAfterAScriptedRunShowsItsSevenRows)
{
    setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 15, 30)));
    scriptedRun();
    summary().Load();
    summary().Form_Resize();
    summary().Show();

    ASSERT_TRUE(summary().SummaryRecordset);
    EXPECT_EQ(summary().SummaryRecordset->RecordCount(), 7);
    EXPECT_EQ(summary().Zusammenfassung.RowCount(), 7);
    EXPECT_EQ(row(1), QStringList({"Summary", ""}));
    EXPECT_EQ(row(2), QStringList({"Transfered data:", "4"}));
    EXPECT_EQ(row(3), QStringList({"Date of transfers:", "12.12.2026"}));
    EXPECT_EQ(row(4), QStringList({"Start of transfer:", "10:15:30"}));
    EXPECT_EQ(row(5), QStringList({"End of transfer:", "10:15:30"}));
    EXPECT_EQ(row(6), QStringList({"Transfer errors:", "2"}));
    EXPECT_EQ(row(7), QStringList({"Program errors:", "2"}));
    EXPECT_EQ(prog().SummaryPrintText,
              "Summary\r\nTransfered data:\t\t4\r\nDate of transfers:\t\t12.12.2026\r\n"
              "Start of transfer:\t\t10:15:30\r\nEnd of transfer:\t\t10:15:30\r\n"
              "Transfer errors:\t\t2\r\nProgram errors:\t\t2");
    EXPECT_EQ(summary().Caption(), "Pelmora log summary");
    EXPECT_EQ(summary().detailButton.Caption(), "Details");
    EXPECT_TRUE(summary().detailButton.Enabled());
    EXPECT_EQ(summary().ActiveBarlog.TitleText(), "Pelmora log");
    EXPECT_EQ(tool("Band2", "Printsummary").ToolTipText(), "Print summary only");
    EXPECT_TRUE(tool("Band2", "Printall").Enabled());

    // The layout: the grid under the menu, the buttons 400 twips apart under it.
    const int gridBottom = summary().Zusammenfassung.Top() + summary().Zusammenfassung.Height();
    EXPECT_NEAR(summary().OKButton.Top(), gridBottom + 100, 30);
    EXPECT_EQ(summary().detailButton.Top(), summary().OKButton.Top());
    EXPECT_NEAR(summary().detailButton.Left() - summary().OKButton.Left() - summary().OKButton.Width(), 400,
                30);
    // The label column is as wide as the longest label needs.
    EXPECT_GT(summary().Zusammenfassung.Columns(1).Width(),
              forms::TextWidth(summary().Font(), QStringLiteral("Date of transfers:")));
    forms::drive::grabWindow(summary(), QStringLiteral("LogWindows_Summary"));
}

// A run may carry more entries than 16 bits count: the summary counts all
// of them and reports no error. (The scripted run's two failed transfers are
// told as errors, not as data transferred.)
TEST_F(LogWindows, SummaryCountsARunOfMoreEntriesThanSixteenBitsHold)
{
    scriptedRun();
    adodb::Recordset& logged = *prog().ContactLogRecordset;
    while (logged.RecordCount() + prog().CalendarLogRecordset->RecordCount() < 32768 + 2) {
        logged.AddNew();
        logged.Fields("Name").setValue(QStringLiteral("Brandt"));
        logged.Update();
    }
    summary().Load();
    EXPECT_EQ(row(2), QStringList({"Transfered data:", "32768"}));
    EXPECT_TRUE(prog().SummaryPrintText.contains("Transfered data:\t\t32768\r\n"));
    EXPECT_EQ(prog().ProgramErrorCount, 2);
}

// So may its failed transfers: each is counted among the errors, none among
// the data transferred.
TEST_F(LogWindows, SummaryCountsMoreFailedTransfersThanSixteenBitsHold)
{
    scriptedRun();
    ProgramState& p = prog();
    p.TransferRunning = -1;
    const vb::Error failed = failure(-2147213292, QStringLiteral("Phone memory full"));
    while (p.ContactLogRecordset->RecordCount() + p.CalendarLogRecordset->RecordCount() < 40000)
        log(contacts, failed, p.LanguageTexts[529]);
    p.TransferRunning = 0;
    summary().Load();
    EXPECT_EQ(p.TransferErrorCount, 40000 - 4);
    EXPECT_EQ(row(2), QStringList({"Transfered data:", "4"}));
    EXPECT_TRUE(p.SummaryPrintText.contains("Transfer errors:\t\t39996\r\n")) << p.SummaryPrintText.toStdString();
}

TEST_F(LogWindows, DetailWindowShowsTheThreeLogs)
{
    scriptedRun();
    summary().Load();
    details().bindLogTables();
    logModul::LogInitlogForm();
    details().log_FormResize();
    // The outer size before the window manager adds its frame.
    const int width = details().Width();
    EXPECT_EQ(width, forms::Screen::Width() * 6 / 10);
    details().Show();

    EXPECT_EQ(details().Caption(), "Pelmora log details");
    EXPECT_EQ(details().closeButton.Caption(), "close");
    EXPECT_EQ(details().logAuflistung.RowCount(), 3);
    EXPECT_EQ(details().logContact.RowCount(), 3);
    EXPECT_EQ(details().GridEXPLMFehler.RowCount(), 2);
    for (forms::Grid* g : {&details().logAuflistung, &details().logContact, &details().GridEXPLMFehler})
        EXPECT_TRUE(g->Visible()) << g->Name().toStdString();
    EXPECT_EQ(details().logAuflistung.Columns(9).Caption(), "Error description");
    EXPECT_EQ(details().logAuflistung.Columns(9).HeaderToolTip(), "Error description shown");
    EXPECT_EQ(details().logContact.Columns(4).Caption(), "Name");
    EXPECT_EQ(details().GridEXPLMFehler.Columns(5).Caption(), "Function name");
    EXPECT_EQ(details().logContact.DataSource()->valueAt(1, 3).toString(), "Brandt");
    // Each log's columns fill at least its width and cut neither a caption
    // nor a text: columns that need more than the width scroll sideways.
    forms::Grid* grids[] = {&details().logAuflistung, &details().logContact, &details().GridEXPLMFehler};
    const auto fillTheirGrids = [&] {
        for (forms::Grid* g : grids) {
            QTableView* v = g->view();
            EXPECT_GE(v->horizontalHeader()->length(), v->viewport()->width()) << g->Name().toStdString();
            EXPECT_EQ(forms::drive::columnsCut(*g), QStringList()) << g->Name().toStdString();
        }
    };
    fillTheirGrids();
    const QFontMetrics metrics = details().logContact.view()->fontMetrics();
    EXPECT_GT(forms::toPixels(details().logContact.Columns(4).Width()), metrics.horizontalAdvance(QStringLiteral("Ngô Bảo")));
    forms::drive::grabWindow(details(), QStringLiteral("LogWindows_Details"));

    // Wider, every text and caption is whole, and the error description
    // takes the rest.
    details().setWidth(forms::toTwips(1100));
    forms::DoEvents();
    fillTheirGrids();
    forms::Grid& errors = details().GridEXPLMFehler;
    for (int col = 1; col <= 5; ++col) {
        EXPECT_GE(errors.Columns(3).Width(), errors.Columns(col).Width());
        EXPECT_GT(forms::toPixels(errors.Columns(col).Width()), metrics.horizontalAdvance(errors.Columns(col).Caption()))
            << errors.Columns(col).Caption().toStdString();
        for (int row = 1; row <= errors.RowCount(); ++row) {
            const QString text = errors.view()->model()->index(row - 1, col - 1).data().toString();
            EXPECT_GT(forms::toPixels(errors.Columns(col).Width()), metrics.horizontalAdvance(text)) << text.toStdString();
        }
    }
    forms::drive::grabWindow(details(), QStringLiteral("LogWindows_Details_wide"));
}

TEST_F(LogWindows, DetailsButtonShowsTheWindowModallyAndCloseReturns)
{
    scriptedRun();
    summary().Show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = details().Visible() && details().isShownModally();
        forms::drive::mouseClick(details().closeButton);
    });
    forms::drive::mouseClick(summary().detailButton);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(details().isLoaded());
    EXPECT_TRUE(summary().Visible());
}

// Esc closes the details, from the logs' rows as from the close button,
// and the summary stays.
TEST_F(LogWindows, EscapeClosesTheDetails)
{
    scriptedRun();
    summary().Show();
    for (forms::Control* focus : {static_cast<forms::Control*>(&details().logAuflistung),
                                  static_cast<forms::Control*>(&details().closeButton)}) {
        SCOPED_TRACE(focus->Name().toStdString());
        // A key that closed nothing leaves the window to this guard.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            details().Hide();
        });
        const auto press = forms::drive::whenShownModally([]() -> forms::Form& { return details(); }, [&] {
            focus->SetFocus();
            guard.start(testsupport::kLongWaitMs);
            QTest::keyClick(details().window()->windowHandle(), Qt::Key_Escape);
        });
        forms::drive::mouseClick(summary().detailButton);
        EXPECT_FALSE(stuck);
        EXPECT_FALSE(details().isLoaded());
        EXPECT_TRUE(summary().Visible());
    }
}

TEST_F(LogWindows, EmptyRunDisablesDetailsAndTheMenusPrintAllAndDetails)
{
    summary().Load();
    EXPECT_EQ(row(2), QStringList({"Transfered data:", "0"}));
    EXPECT_EQ(row(3), QStringList({"Date of transfers:", ""}));
    EXPECT_EQ(row(7), QStringList({"Program errors:", "0"}));
    EXPECT_FALSE(summary().detailButton.Enabled());
    EXPECT_FALSE(tool("Band2", "Printall").Enabled());
    EXPECT_FALSE(tool("Band2", "Printdetails").Enabled());
    EXPECT_TRUE(tool("Band2", "Printsummary").Enabled());
    // The printer test runs after the set-up and enables the pop-up's tools.
    EXPECT_TRUE(tool("popPrint", "Printall").Enabled());
    EXPECT_TRUE(tool("popPrint", "Printdetails").Enabled());
}

TEST_F(LogWindows, TheRightButtonOnTheRowsOpensThePrintPopup)
{
    summary().Show();
    forms::drive::mouseDown(summary().Zusammenfassung, 1);
    EXPECT_FALSE(QApplication::activePopupWidget());
    forms::drive::mouseDown(summary().Zusammenfassung, 2);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, QStringList({"Settings", "-", "Print all", "Print summary", "Print details"}));
    menu->close();
}

TEST_F(LogWindows, OkClearsThePendingFlagAndTheCloseBoxLeavesIt)
{
    scriptedRun();
    ASSERT_EQ(prog().LogPendingFlag, -1);
    summary().Show();
    summary().Unload(forms::vbFormControlMenu);
    EXPECT_EQ(prog().LogPendingFlag, -1);
    EXPECT_FALSE(summary().SummaryRecordset);

    summary().Show();
    forms::drive::mouseClick(summary().OKButton);
    EXPECT_EQ(prog().LogPendingFlag, 0);
    EXPECT_FALSE(summary().isLoaded());
    // The summary print text outlives the window.
    EXPECT_TRUE(prog().SummaryPrintText.startsWith("Summary\r\n"));
}

// Shown modally, as at the end of a silent run, the summary answers the
// keyboard like any dialog: Enter and Esc give OK wherever the focus is
// (Enter on another button is that button's), through the window system.
TEST_F(LogWindows, EnterAndEscGiveOkWhereverTheFocusIs)
{
    struct Case {
        const char* name;
        Qt::Key key;
        forms::Control& focus;
    };
    const Case cases[] = {
        {"enter on the rows", Qt::Key_Return, summary().Zusammenfassung},
        {"esc on the rows", Qt::Key_Escape, summary().Zusammenfassung},
        {"enter on OK", Qt::Key_Enter, summary().OKButton},
        {"esc on Details", Qt::Key_Escape, summary().detailButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedRun();
        ASSERT_EQ(prog().LogPendingFlag, -1);
        summary().Load();
        // A key that closed nothing leaves the window to this guard.
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            summary().Hide();
        });
        const auto press = forms::drive::whenShownModally([]() -> forms::Form& { return summary(); }, [&] {
            c.focus.SetFocus();
            guard.start(testsupport::kLongWaitMs);
            QTest::keyClick(summary().window()->windowHandle(), c.key);
        });
        summary().Show(forms::vbModal);
        EXPECT_FALSE(stuck);
        EXPECT_EQ(prog().LogPendingFlag, 0);
        EXPECT_FALSE(summary().isLoaded());
        summary().Unload();
    }
}

// The summary is a list to read: shown modally, the keys go to OK, and no
// row carries the frame of a current cell, also after a click on the rows.
TEST_F(LogWindows, TheSummaryRowsShowNoCurrentCell)
{
    scriptedRun();
    summary().Load();
    QWidget* focused = nullptr;
    QWidget* focusedAfterClick = nullptr;
    const auto look = forms::drive::whenShownModally([]() -> forms::Form& { return summary(); }, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(summary().window()));
        focused = QApplication::focusWidget();
        forms::drive::mouseClick(summary().Zusammenfassung);
        focusedAfterClick = QApplication::focusWidget();
        forms::drive::grabWindow(summary(), QStringLiteral("LogWindows_Summary_modal"));
        summary().Hide();
    });
    summary().Show(forms::vbModal);
    EXPECT_EQ(focused, summary().OKButton.widget());
    EXPECT_EQ(focusedAfterClick, summary().OKButton.widget());
    summary().Unload();
}

TEST_F(LogWindows, ReloadedSummaryShowsTheCurrentCounters)
{
    setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0)));
    logContact(QStringLiteral("Brandt"), QStringLiteral("1"), {}, QStringLiteral("created"));
    summary().Load();
    EXPECT_EQ(row(2)[1], "1");
    summary().Unload();
    setNow(QDateTime(QDate(2026, 12, 13), QTime(11, 30, 0)));
    logContact(QStringLiteral("Krause"), QStringLiteral("2"), {}, QStringLiteral("created"));
    summary().Load();
    EXPECT_EQ(row(2)[1], "2");
    EXPECT_EQ(row(3)[1], "13.12.2026");
    EXPECT_EQ(row(4)[1], "09:00:00");
    EXPECT_EQ(row(5)[1], "11:30:00");
}

} // namespace
