/*
 * Gathers the automatic removal choices for a phone read, from the dialog's controls while it is
 * loaded and from the saved choices otherwise.
 */
#include "pelmora/links/options_services.h"

#include "pelmora/options/einstellungen.h"

namespace Links {

Mobile::AutoDeleteChoices OptionsAutoDelete::choices()
{
    Einstellungen& d = Einstellungen::instance();
    if (!d.isLoaded())
        return Mobile::savedAutoDeleteChoices();
    // The controls are read at the moment of the call, so a choice counts as soon as its control
    // shows it.
    Mobile::AutoDeleteChoices c;
    c.vergangene_option = d.vergangene_option.Value();
    c.loeschen_vor_option = d.loeschen_vor_option.Value();
    c.loeschen_letzten_option = d.loeschen_letzten_option.Value();
    c.DTPicker1 = d.DTPicker1.DateValue();
    // The number travels as the typed text; it is not converted or checked here.
    c.loeschen_letzten_anzahl = d.loeschen_letzten_anzahl.Text();
    c.serie_delete_check = d.serie_delete_check.Value();
    c.delete_all_option = d.delete_all_option.Value();
    c.delete_notiz_option = d.delete_notiz_option.Value();
    c.delete_treffen_option = d.delete_treffen_option.Value();
    c.delete_geburtstage_option = d.delete_geburtstage_option.Value();
    c.delete_nummer_option = d.delete_nummer_option.Value();
    c.delete_anniversy_option = d.delete_anniversy_option.Value();
    c.delete_important_option = d.delete_important_option.Value();
    return c;
}

} // namespace Links
