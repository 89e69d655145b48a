// One sync of a phone at a time: a second Pelmora (another state folder on
// the same phone and store) waits for the first one's run to end before its
// own reads both sides, so that the two never both carry the same entry.
// Every wait for the phone says at once what it waits for, and ends after
// ten minutes (or the seconds of the setting "SyncWaitSeconds") whatever
// the other program does.

#include "pelmora/autosync/autosync_p.h"
#include "pelmora/autosync/autosync_run.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/registry_funktions.h"

#include <chrono>
#include <cstdio>

namespace AutoSync {

namespace {

std::chrono::milliseconds longestWait()
{
    namespace reg = Registry_funktions;
    reg::RegVariant value;
    if (reg::RegValueRead(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncWaitSeconds"), value)) {
        bool ok = false;
        const int seconds = reg::RegText(value).toInt(&ok);
        if (ok && seconds > 0)
            return std::chrono::seconds(seconds);
    }
    return std::chrono::minutes(10);
}

// A silent run says it on its error output, the window's run in its
// progress window.
void tellWaiting(const QString& what)
{
    if (prog().GlobalCommandSilent != 0) {
        std::fputs(QStringLiteral("pelmora: %1\n").arg(what).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    } else {
        progressText(what);
    }
}

// The waits as a run set them go with the program's state.
const ClearOnReset resetWaits([] { rlx::setImageWaits(rlx::ImageWaits()); });

} // namespace

void usePhoneWaits()
{
    rlx::ImageWaits waits;
    waits.limit = longestWait();
    waits.told = tellWaiting;
    rlx::setImageWaits(waits);
}

namespace {

void tellGaveUp(const char* proc)
{
    ErrorsCode::ErrorHandler(
        vb::Error(vb::err::PermissionDenied,
                  QStringLiteral("Another sync of this phone is running (a Pelmora of another state folder); this run "
                                 "waited for it and ended without changing anything. Run it again when the other has "
                                 "ended."),
                  QStringLiteral("AutoSync")),
        QStringLiteral("AutoSync"), QString::fromLatin1(proc));
}

} // namespace

bool holdPhoneForRun(std::optional<rlx::ImageSyncHold>& hold, const char* proc)
{
    usePhoneWaits();
    hold.emplace([] { return progressState(); });
    if (hold->held() || !hold->waited())
        return true;
    hold.reset();
    tellGaveUp(proc);
    return false;
}

std::unique_ptr<rlx::ImageSyncHold> holdPhoneForSilentRun()
{
    usePhoneWaits();
    auto hold = std::make_unique<rlx::ImageSyncHold>([] { return true; });
    if (hold->held() || !hold->waited())
        return hold;
    tellGaveUp("Main");
    return nullptr;
}

} // namespace AutoSync
