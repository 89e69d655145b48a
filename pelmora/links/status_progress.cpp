/*
 * Passes the phone reads' progress calls on to the one shared Status_Anzeige window, so no
 * progress state is held here.
 */
#include "pelmora/links/status_progress.h"

#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/loaded_forms.h"

namespace Links {

void StatusProgress::Start(const QString& caption, int16_t quiet)
{
    // The lookup by name returns an untyped const pointer, hence the two casts.
    auto* owner =
        static_cast<forms::Form*>(const_cast<void*>(forms::loaded::find(QStringLiteral("Main_Form"))));
    Status_Anzeige::instance().Start(caption, owner, quiet);
}

void StatusProgress::SetText(const QString& text)
{
    Status_Anzeige::instance().SetText(text);
}

bool StatusProgress::GetState()
{
    // Any nonzero state reads as true.
    return Status_Anzeige::instance().GetState() != 0;
}

void StatusProgress::Quit()
{
    Status_Anzeige::instance().Quit();
}

} // namespace Links
