// One Pelmora at a time: a second start hands over to the first. A state
// folder that others could change is not used at all.

#include "pelmora/app/main_modul_p.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/dde/dde.h"
#include "platform/forms/activation.h"
#include "platform/forms/screen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/registry/registry_lock.h"
#include "platform/system/paths.h"

#include <cstdio>

namespace Main_Modul {

namespace {

QString flagText(int16_t flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

// The box of a silent run reaches no one: the silent box service writes it
// to the error output and to the run's error log, made for it here so that
// the log file the refused run leaves says why. The run ends with its own
// exit status.
void reportAlreadyRunning()
{
    auto& p = prog();
    const auto& t = p.LanguageTexts;
    PLMADODB::CreateInitAndSetAllRS();
    msgbox::MsgBox(QStringLiteral("Pelmora is already running.\r\n") + t[883] + QStringLiteral("\r\n") + t[884],
                   msgbox::vbExclamation | msgbox::vbOKOnly, p.AppTitle);
    runStatus() = AlreadyRunning;
}

} // namespace

namespace {

// A start that cannot go on: why, in a box, or on the error output for a
// silent run.
void tellStartProblem(const QString& text)
{
    if (SilentCommandLine())
        std::fputs(QStringLiteral("pelmora: %1\n").arg(text).toLocal8Bit().constData(), stderr);
    else
        msgbox::MsgBox(text, msgbox::vbCritical | msgbox::vbOKOnly, prog().AppTitle);
}

} // namespace

bool StateFolderUsable()
{
    const QString unsafe = platform::stateFolderProblem();
    if (unsafe.isEmpty())
        return true;
    tellStartProblem(unsafe);
    return false;
}

bool InstanceLockUsable(const registry::StoreLock& lock)
{
    if (lock.locked() || lock.heldByAnother())
        return true;
    tellStartProblem(QStringLiteral("Pelmora cannot tell whether another Pelmora runs on this state folder: %1, and "
                                    "start Pelmora again.")
                         .arg(lock.problem()));
    return false;
}

bool Check4PrevInstance()
{
    auto& p = prog();
    forms::AppObject& app = forms::App();
    const bool result = trapped("Main_Modul", "Check4PrevInstance", false, [&] {
        if (app.PrevInstance) {
            const QString flag = flagText(-1);
            DebugTrace(QStringLiteral("Debug: App.PrevInstance = ") + flag + QStringLiteral(" : ") + p.AppTitle,
                       QStringLiteral("Debug:  App.PrevInstance = ") + flag + QStringLiteral(" : ") + p.AppTitle);
            if (p.GlobalCommandSilent) {
                reportAlreadyRunning();
                return false;
            }
            handedOver() = true;
            const QString firstTitle = p.AppTitle;
            p.AppTitle = QStringLiteral("PLM2INST");
            app.Title = p.AppTitle;
            if (p.GlobalCommandKill) {
                DebugTrace(QStringLiteral("Debug: GlobalCommandKill = ") + flagText(p.GlobalCommandKill),
                           QStringLiteral("Debug:  GlobalCommandKill = ") + flagText(p.GlobalCommandKill));
                // No answer, or a refusal, changes nothing: this run ends.
                dde::execute(firstTitle + QStringLiteral("|DDE"), QStringLiteral("KILL"));
            } else {
                DebugTrace(QStringLiteral("Debug: erste Instanz akivieren = ") + firstTitle);
                // Errors are ignored and no one waits for the focus.
                forms::AppActivate(firstTitle);
            }
            return false;
        }
        handedOver() = p.GlobalCommandKill != 0;
        return p.GlobalCommandKill == 0;
    });
    DebugTrace(QStringLiteral("Debug: NoPrevInstance"), QStringLiteral("Debug:  NoPrevInstance"));
    return result;
}

} // namespace Main_Modul
