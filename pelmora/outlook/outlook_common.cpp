// MOSOutlook: the helpers that every procedure of the module shares.

#include "pelmora/foundation/logmodul.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/phone/phone_window.h"
#include "platform/errors/numbers.h"

namespace MOSOutlook {

namespace {
// Shared helpers for the module's reads, writes and look-ups. Progress calls go through one window
// link, and grid and tool updates through links held elsewhere; without its link, such a call does
// nothing. The rest opens the MAPI namespace, logs transfers, makes temporary ids and prepares
// look-up tables.
OutlookWindowLink* g_link = nullptr;
}

void setWindowLink(OutlookWindowLink* link)
{
    // Being static, it is built at the first call only, however often the link is replaced.
    static const ClearOnReset clear([] { g_link = nullptr; });
    g_link = link;
}

OutlookWindowLink* windowLink()
{
    return g_link;
}

namespace detail {

com::ComPtr<outlook::NameSpace> mapi(const AppPtr& application)
{
    if (!application)
        vb::Raise(vb::err::ObjectNotSet, kModul);
    return application->GetNamespace(QStringLiteral("MAPI"));
}

com::ComPtr<outlook::NameSpace> mapi()
{
    return mapi(prog().OutlookApp);
}

void logTransfer(adodb::Recordset& table, const vb::Error& error, int actionText, const QString& proc)
{
    ProgramState& p = prog();
    logModul::LogEntryTransfer(table, error, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                               p.TransferStartText, p.TransferEndText, lt(actionText), QStringLiteral("PIM"),
                               kModul, proc);
}

void progressStart(int16_t quiet)
{
    if (g_link)
        g_link->progressStart(lt(449), quiet);
}

void progressSetText(const QString& text)
{
    if (g_link)
        g_link->progressSetText(text);
}

bool progressGetState()
{
    // Without a window the answer is true, which lets a read loop such as readContacts go on;
    // false stops it.
    return !g_link || g_link->progressGetState();
}

void progressQuit()
{
    if (g_link)
        g_link->progressQuit();
}

void showProgressStatus()
{
    if (SyncViewLink* views = prog().SyncViews)
        views->SetProgressStatus();
}

void rebindGrid(int16_t view)
{
    if (SyncViewLink* views = prog().SyncViews)
        views->rebindGrid(view);
}

void setSaveTool(bool enabled)
{
    if (Mobile::PhoneWindowLink* link = Mobile::phoneWindowLink())
        link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMSave"), enabled);
}

QString nextTemporaryID(int16_t& counter)
{
    // The id takes the counter before it rises: 7 gives T7 and leaves 8 for the next call.
    const QString id = QLatin1Char('T') + QString::number(counter);
    counter = vb::add16(counter, 1);
    return id;
}

adodb::Recordset& lookupTable(adodb::Recordset& table, void (*init)(adodb::Recordset&))
{
    if (table.Fields().Count() == 0)
        init(table);
    // The table is reused between look-ups, so an edit left open by one that broke off is dropped
    // before the rows are deleted.
    if (table.EditMode() != adodb::adEditNone)
        table.CancelUpdate();
    if (table.RecordCount() > 0)
        table.DeleteAll();
    return table;
}

bool isCalendarTable(const adodb::Recordset& table)
{
    // Tested by column, so it also works on a table without rows.
    return table.Fields().indexOf(QStringLiteral("StartDate")) >= 0;
}

QString searchLine(const QString& count)
{
    // Built in one piece: a silent read makes one line per entry.
    const QString& name = prog().OutlookName;
    const QString& text = prog().LanguageTexts[466];
    QString line;
    // The 2 is for the colon and blank: lengths 7, 20 and 3 reserve 32.
    line.reserve(name.size() + text.size() + 2 + count.size());
    line.append(name).append(text).append(u": ").append(count);
    return line;
}

} // namespace detail
} // namespace MOSOutlook
