// One Pelmora at a time: a second start hands over to the first.

#include "pelmora/app/main_modul_p.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/dde/dde.h"
#include "platform/forms/screen.h"

#include <cstdio>

namespace Main_Modul {

namespace {

QString flagText(int16_t flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

// A silent run has no one to read a box: the reason goes to the error
// stream, and the run ends with its own exit status.
void reportAlreadyRunning()
{
    const auto& t = prog().LanguageTexts;
    const QString text = t[883] + QStringLiteral("\n") + t[884] + QStringLiteral("\n");
    std::fputs(text.toLocal8Bit().constData(), stderr);
    runStatus() = AlreadyRunning;
}

} // namespace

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
