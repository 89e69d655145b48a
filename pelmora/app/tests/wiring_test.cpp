// The program as its entry starts it: every tool key of the main window (the
// menu entries and tool buttons run the same keys) reaches a command that an
// area installed, never the bare defaults that only report the missing
// command.

#include "app_fixture.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/mainwindow/tool_command_table.h"
#include "platform/forms/form.h"

#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Wiring : public AppTest {
protected:
    static Main_Form& main() { return Main_Form::instance(); }

    // Every window a command shows modally is closed again as soon as it is
    // up, so that each command returns.
    static std::unique_ptr<QTimer> closeModalWindows()
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(5);
        QObject::connect(timer.get(), &QTimer::timeout, [] {
            for (const QString& name : forms::loaded::names()) {
                auto* form = static_cast<forms::Form*>(const_cast<void*>(forms::loaded::find(name)));
                if (form && form->isShownModally())
                    form->Hide();
            }
        });
        timer->start();
        return timer;
    }

    // The commands that reported themselves as not installed.
    static QStringList missingCommands()
    {
        QStringList out;
        for (const auto& report : ErrorsCode::reports())
            if (report.modul == QLatin1String("MainOperations"))
                out << report.proc;
        return out;
    }
};

TEST_F(Wiring, EveryToolKeyReachesAnInstalledCommand)
{
    failOnUnexpectedBoxes = false; // the commands' questions take their defaults
    setNow(QDateTime::currentDateTime());
    ASSERT_EQ(Main_Modul::Main(), Main_Modul::Ok);
    advance(1500);
    ASSERT_TRUE(main().Visible());
    const auto closer = closeModalWindows();
    for (const ToolCommandEntry& entry : ToolCommandTable) {
        const QString key = QString::fromLatin1(entry.key);
        if (entry.command == ToolCommand::End)
            continue; // last, below
        SCOPED_TRACE(entry.key);
        main().ActiveBar21_ToolClick(main().ActiveBar21.Tools(key));
        EXPECT_EQ(missingCommands(), QStringList()) << entry.key;
        ErrorsCode::clearReports();
        prog().CommandBusy = 0;
    }
    main().ActiveBar21_ToolClick(main().ActiveBar21.Tools(QStringLiteral("PLMEnd")));
    EXPECT_EQ(missingCommands(), QStringList());
    ErrorsCode::clearReports();
}

// The defaults are loud: a command that nothing installed is reported with
// its name, changes nothing and answers failure.
TEST_F(Wiring, ACommandNothingInstalledIsReportedByName)
{
    expectBox(QStringLiteral("438"));
    expectBox(QStringLiteral("438"));
    MainOperations bare;
    EXPECT_FALSE(bare.TransfervCal(*prog().CalendarPendingRecordset));
    bare.SyncMain();
    EXPECT_EQ(missingCommands(), (QStringList{QStringLiteral("TransfervCal"), QStringLiteral("SyncMain")}));
    ASSERT_FALSE(ErrorsCode::reports().empty());
    EXPECT_EQ(ErrorsCode::reports().front().error.Number, 438);
    ErrorsCode::clearReports();
}

} // namespace
