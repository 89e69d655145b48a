/*
 * Wires the lower areas to each other at program start: one static adapter per role is built, and
 * its address, or a plain function, goes into the slot that the using area reads. The adapters are
 * static locals, so the stored pointers outlive the call.
 */
#include "pelmora/links/service_links.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/links/options_services.h"
#include "pelmora/links/outlook_services.h"
#include "pelmora/links/phone_services.h"
#include "pelmora/links/status_progress.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/mobfile_settlement.h"
#include "pelmora/phone/pending_lists.h"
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
    // The fonts are fetched from the program state at each call, so a window gets the user's font
    // as it is then, not as it was at installation.
    Status_Anzeige::setFont() = [](forms::Form& form) {
        ProgramState& p = prog();
        Allgemein::SetFont(form, p.UserSizeFont, p.UserFont);
    };
    SprachenStrings::setHelpSetter(Allgemein::SetHelp);

    static OutlookWriterSet outlookWriters;
    static OutlookReadSide outlookSide;
    static OptionsOutlook optionsOutlook;
    static OptionsTransfers optionsTransfers;
    static OptionsAutoDelete autoDelete;
    Mobile::setOutlookWriters(&outlookWriters);
    Mobile::setOutlookSide(&outlookSide);
    MOSOutlook::installContactPairWriters();
    ProgramState& p = prog();
    // The byUID choice reaches only the calendar check; the contact check takes no such argument.
    MOSOutlook::setPendingCheck([](adodb::Recordset& pending, bool calendar, const QString& key, int16_t byUID) {
        if (calendar)
            Mobile::vcalSaveKontrolle(pending, key, byUID);
        else
            Mobile::vcardSaveKontrolle(pending, key);
    });
    MOSOutlook::setSnapshotStep(Allgemein::MobFileAuswertung);
    // These two links are fields of the program state itself, not slots of an area.
    p.OptionsOutlook = &optionsOutlook;
    p.OptionsTransfers = &optionsTransfers;
    Mobile::setAutoDeleteControls(&autoDelete);
    Einstellungen::linkOptionsFont();
}

} // namespace Links
