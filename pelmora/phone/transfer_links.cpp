/*
 * Holds the four pointers through which the transfers reach Outlook, phone deletion, the sync
 * engine and the windows; each is null until its setter has run, so a caller tests it before use.
 */
#include "pelmora/phone/transfer_links.h"

#include "pelmora/foundation/program_state.h"

namespace Mobile {

namespace {
OutlookWriters* g_outlook = nullptr;
PhoneDeleter* g_deleter = nullptr;
SyncEngine* g_sync = nullptr;
TransferWindows* g_windows = nullptr;
} // namespace

void setOutlookWriters(OutlookWriters* writers)
{
    // Being static, this registers the clearing once, on the first call; later calls only replace
    // the pointer.
    static const ClearOnReset clear([] { g_outlook = nullptr; });
    g_outlook = writers;
}

OutlookWriters* outlookWriters()
{
    return g_outlook;
}

void setPhoneDeleter(PhoneDeleter* deleter)
{
    static const ClearOnReset clear([] { g_deleter = nullptr; });
    g_deleter = deleter;
}

PhoneDeleter* phoneDeleter()
{
    return g_deleter;
}

void setSyncEngine(SyncEngine* engine)
{
    static const ClearOnReset clear([] { g_sync = nullptr; });
    g_sync = engine;
}

SyncEngine* syncEngine()
{
    return g_sync;
}

void setTransferWindows(TransferWindows* windows)
{
    static const ClearOnReset clear([] { g_windows = nullptr; });
    g_windows = windows;
}

TransferWindows* transferWindows()
{
    return g_windows;
}

} // namespace Mobile
