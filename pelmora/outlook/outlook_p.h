#pragma once
// Helpers shared by the procedures of MOSOutlook: language texts, the
// namespace of the application in use, the transfer log, the window steps
// and the temporary ids of queued rows.

#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"

#include <QString>

namespace MOSOutlook::detail {

inline const QString kModul = QStringLiteral("MOSOutlook");

// Ends a walk of a folder when the user cancels an automatic sync.
struct CancelledInAutoSync {};

inline QString lt(int id)
{
    return prog().LanguageTexts[id];
}

// The "MAPI" namespace of `application`; error 91 when there is none.
com::ComPtr<outlook::NameSpace> mapi(const AppPtr& application);
com::ComPtr<outlook::NameSpace> mapi();

// logModul.LogEntryTransfer for the current row with the transfer target
// "PIM" (error number 0: success).
void logTransfer(adodb::Recordset& table, const vb::Error& error, int actionText, const QString& proc);

// The window steps; each is left out without its window.
void progressStart(int16_t quiet);
void progressSetText(const QString& text);
// progressSetText for a line made only when a window shows it: the
// per-entry lines of a run without a window are not built.
template <class Make>
void progressSetLine(Make&& make)
{
    if (windowLink())
        progressSetText(make());
}
bool progressGetState();
void progressQuit();
void showProgressStatus();
void rebindGrid(int16_t view);
void setSaveTool(bool enabled);

// A temporary id of a queued row: a letter and the counter, so that it never
// equals a phone index (a number) or an item id of the store; the counter
// advances by one.
QString nextTemporaryID(int16_t& counter);

// The store as a read of its contacts begins: a new contact added later
// looks again for its counterpart first when another program has written
// the store since (outlook_contact_write.cpp).
void noteContactsRead();

// A look-up's table of store entries under test, one per kind and thread,
// laid out by `init` once and emptied for each look-up (one broken off by an
// error may have left a row half added): a look-up per phone entry makes no
// table of its own, and its rows reuse the buffers of those before.
adodb::Recordset& lookupTable(adodb::Recordset& table, void (*init)(adodb::Recordset&));

// Whether a table holds calendar rows.
bool isCalendarTable(const adodb::Recordset& table);

// The progress line of the readers: the application's name, text 466, ": "
// and the count.
QString searchLine(const QString& count);

} // namespace MOSOutlook::detail
