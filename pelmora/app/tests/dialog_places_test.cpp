// Where the program's dialogs open: each opened from the main window as a
// user opens it, centred over the main window (the options and about boxes
// on the screen)
// with its title bar inside the screen's available area, whether the main
// window is where it opens or somewhere else on the screen.

#include "running_program.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/logwindows/log_form.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/smallwindows/find.h"
#include "pelmora/smallwindows/frmabout.h"
#include "pelmora/smallwindows/sort.h"
#include "platform/testsupport/testenv.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

enum class Over { Main, Screen };

struct Dialog {
    const char* name;
    std::vector<const char*> before; // commands that lead there
    const char* command;             // the command that opens it
    forms::Form& (*form)();
    bool modal = true;
    Over over = Over::Main;
    // The calendar editor centres itself at its first width and then
    // narrows to its layout.
    int slack = 4;
};

class DialogPlaces : public RunningProgram {
protected:
    // The dialog's frame against the main window's (or the screen's) and
    // the screen's available area. Where the screen's edge does not leave
    // room to centre it, it lies against that edge.
    static void expectCentred(forms::Form& dialog, const std::string& what, Over over = Over::Main, int slack = 4)
    {
        SCOPED_TRACE(what);
        forms::DoEvents();
        const QRect frame = dialog.window()->frameGeometry();
        const QRect area = dialog.window()->screen()->availableGeometry();
        const QPoint centre = over == Over::Main ? main().window()->frameGeometry().center() : area.center();
        EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                          << "x" << frame.height();
        EXPECT_GE(dialog.window()->geometry().top(), area.top()) << "the title bar is off the screen";
        if (std::abs(frame.center().x() - centre.x()) > slack) {
            EXPECT_TRUE(frame.left() == area.left() || frame.right() == area.right())
                << "x " << frame.center().x() << " for " << centre.x();
        }
        if (std::abs(frame.center().y() - centre.y()) > slack) {
            EXPECT_TRUE(frame.top() == area.top() || frame.bottom() == area.bottom())
                << "y " << frame.center().y() << " for " << centre.y();
        }
    }
    // Opens the dialog by its command, looks where it is and closes it.
    void openAndLook(const Dialog& d, const std::string& where)
    {
        for (const char* c : d.before)
            run(c);
        bool shown = false;
        auto look = [&] {
            shown = true;
            expectCentred(d.form(), std::string(d.name) + " " + where, d.over, d.slack);
            if (where == "moved")
                picture(QStringLiteral("dialog_%1_over_main").arg(QString::fromLatin1(d.name)));
            d.form().Unload();
        };
        if (d.modal) {
            auto stepper = forms::drive::whenShownModally(d.form, look);
            run(d.command);
        } else {
            run(d.command);
            ASSERT_TRUE(d.form().isLoaded() && d.form().Visible());
            look();
        }
        EXPECT_TRUE(shown) << d.name << " did not open";
        EXPECT_FALSE(d.form().isLoaded());
    }
    static void picture(const QString& name)
    {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        screen.save(testsupport::screenshotPath(name + u'_' + QGuiApplication::platformName()), "PNG");
    }
};

template <class F>
forms::Form& the()
{
    return F::instance();
}

TEST_F(DialogPlaces, DialogsOpenCentredOverTheMainWindow)
{
    const Dialog dialogs[] = {
        {"sort", {"PLMReadMobileCal"}, "PLMSort", the<Sort>},
        {"search", {}, "PLMFindEntry", the<Find>, false},
        {"options", {}, "PLMComSettings", the<Einstellungen>, true, Over::Screen},
        {"about", {}, "PLMAbout", the<frmAbout>, true, Over::Screen},
        {"log", {}, "PLMLog", the<logSummaryForm>},
        {"calendar_entry", {"vCalView"}, "PLMNewEntry", the<MobileEntry>, true, Over::Main, 15},
        {"contact", {"vCardView"}, "PLMNewEntry", the<ContactEdit>},
    };
    start();
    const QRect area = main().window()->screen()->availableGeometry();
    for (const Dialog& d : dialogs)
        openAndLook(d, "opening place");
    // The main window moved by the user towards the screen's top left, and
    // then half out at its bottom right: the dialogs follow it and stay on
    // the screen.
    main().Move(forms::toTwips(area.left() + 20), forms::toTwips(area.top() + 10), 9000, 6000);
    for (const Dialog& d : dialogs)
        openAndLook(d, "moved");
    main().Move(forms::toTwips(area.right() - 300), forms::toTwips(area.bottom() - 200), 9000, 6000);
    for (const Dialog& d : dialogs)
        openAndLook(d, "at the bottom right");
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// The log's details open over the log summary, itself over the main window.
TEST_F(DialogPlaces, LogDetailsOpenOverTheSummary)
{
    start();
    vb::Error failure;
    failure.Number = 462;
    failure.Description = QStringLiteral("The remote server machine does not exist");
    logModul::LogErrorRecord(failure, QStringLiteral("Link lost"), prog().ProgramErrorCount, QStringLiteral("RLX"),
                             QStringLiteral("GetSingleMobileEntry"));
    main().Move(forms::toTwips(40), forms::toTwips(30), 9000, 6000);
    bool shown = false;
    auto details = forms::drive::whenShownModally(the<log_Form>, [&] {
        shown = true;
        expectCentred(log_Form::instance(), "log details");
        log_Form::instance().Unload();
    });
    auto summary = forms::drive::whenShownModally(the<logSummaryForm>, [] {
        forms::drive::mouseClick(logSummaryForm::instance().detailButton);
        logSummaryForm::instance().Unload();
    });
    run("PLMLog");
    EXPECT_TRUE(shown);
}

} // namespace
