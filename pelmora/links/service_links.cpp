#include "pelmora/links/service_links.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/links/phone_services.h"
#include "pelmora/links/status_progress.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/startup/status_anzeige.h"

namespace Links {

void installServiceLinks()
{
    // Stateless: one of each serves the whole run.
    static MobileRemover remover;
    static VerwaltungEngine engine;
    static StatusProgress progress;
    Mobile::setPhoneDeleter(&remover);
    Mobile::setSyncEngine(&engine);
    Mobile::setProgressWindow(&progress);
    Status_Anzeige::setFont() = [](forms::Form& form) {
        ProgramState& p = prog();
        Allgemein::SetFont(form, p.UserSizeFont, p.UserFont);
    };
    SprachenStrings::setHelpSetter(Allgemein::SetHelp);
}

} // namespace Links
