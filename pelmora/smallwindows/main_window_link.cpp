/*
 * Holds one pointer to the main window for the whole program. The pointer is borrowed, not owned:
 * the window must outlive it or be unlinked first.
 */
#include "pelmora/smallwindows/main_window_link.h"

#include "pelmora/foundation/program_state.h"
#include "platform/errors/vberror.h"

namespace SmallWindows {

namespace {

MainWindowLink*& link()
{
    static MainWindowLink* current = nullptr;
    return current;
}

} // namespace

void setMainWindowLink(MainWindowLink* l)
{
    // Static, so that the clearing hook is set up once, at the first call.
    static const ClearOnReset clear([] { link() = nullptr; });
    link() = l;
}

MainWindowLink& mainWindow()
{
    if (!link())
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("Main_Form"));
    return *link();
}

forms::Grid& viewGrid()
{
    return prog().ContactsViewFlag == 0 ? mainWindow().GridEXCal() : mainWindow().GridEXCard();
}

QString text(int id)
{
    return prog().LanguageTexts[id];
}

} // namespace SmallWindows
