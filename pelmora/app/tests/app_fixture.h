#pragma once
// The program's start-up in this process: a fresh program on its own state
// folder with the demo phone and store, the servers registered and every
// link installed, as the program's entry does it.

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul_p.h"
#include "pelmora/app/product_links.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/screen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/outlook/outlook.h"
#include "platform/rlx/rlx.h"
#include "platform/system/paths.h"

#include "platform/oledate/oledate.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

class AppTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        Main_Modul::ensureDemoData(home(), oledate::toQDate(oledate::Now()));
        Main_Modul::registerServers(home());
        forms::App().PrevInstance = false;
        forms::App().Command.clear();
        Main_Modul::installProductLinks(Main_Form::instance());
        LanguageTexts::useEnglish(prog().LanguageTexts);
        useOwnTitle();
    }
    void TearDown() override
    {
        auto& p = prog();
        p.GlobalCanBeUnload = -1;
        p.CommandBusy = 0;
        Main_Modul::unloadAllWindows();
        forms::App().PrevInstance = false;
        forms::App().Command.clear();
        rlx::unregisterServer();
        outlook::unregisterOutlook();
        FreshProgram::TearDown();
    }
    // Each test's own link name, so parallel tests never meet.
    static void useOwnTitle()
    {
        prog().AppTitle = QStringLiteral("Pelmora-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    static void commandLine(const QString& line) { forms::App().Command = line; }
    QString logFile() const { return platform::mapPath(prog().HomeDir + QStringLiteral("\\logFile.rtf")); }
    bool logWritten() const { return !prog().HomeDir.isEmpty() && QFileInfo::exists(logFile()); }
    static bool mainLoaded() { return forms::loaded::names().contains(QStringLiteral("Main_Form")); }
};
