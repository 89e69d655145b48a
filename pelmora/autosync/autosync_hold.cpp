// One sync of a phone at a time: a second Pelmora (another state folder on
// the same phone and store) waits for the first one's run to end before its
// own reads both sides, so that the two never both carry the same entry.

#include "pelmora/autosync/autosync_p.h"

#include "pelmora/foundation/errorscode.h"

#include <QElapsedTimer>

namespace AutoSync {

namespace {
// A run of another program that holds the phone longer than this (a person
// deciding in its comparison window, say) is not waited for.
constexpr qint64 kLongestWaitMs = 10 * 60 * 1000;
} // namespace

bool holdPhoneForRun(std::optional<rlx::ImageSyncHold>& hold, const char* proc)
{
    QElapsedTimer waited;
    waited.start();
    hold.emplace([&] { return waited.elapsed() < kLongestWaitMs && progressState(); });
    if (hold->held() || !hold->waited())
        return true;
    ErrorsCode::ErrorHandler(
        vb::Error(vb::err::PermissionDenied,
                  QStringLiteral("Another sync of this phone is running (a Pelmora of another state folder); this run "
                                 "waited for it and ended without changing anything. Run it again when the other has "
                                 "ended."),
                  QStringLiteral("AutoSync")),
        QStringLiteral("AutoSync"), QString::fromLatin1(proc));
    return false;
}

} // namespace AutoSync
