// MOSOutlook.WalkBatch: the store's writes of a sync walk in batches, and the
// check that the store is still readable when a run ends.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/outlook_p.h"
#include "platform/outlook/outlook.h"

namespace MOSOutlook {

namespace {
WalkBatch* walkUnderWay = nullptr;
// The store's waits as a test set them go with the program's state.
const ClearOnReset resetWaits([] { outlook::resetStoreWaits(); });
} // namespace

WalkBatch::WalkBatch(const char* proc) : m_proc(QString::fromLatin1(proc)), m_outer(walkUnderWay)
{
    walkUnderWay = this;
    open();
}

WalkBatch::~WalkBatch()
{
    m_batch.reset();
    walkUnderWay = m_outer;
}

void WalkBatch::open()
{
    const AppPtr& app = prog().OutlookApp;
    if (!app)
        return;
    try {
        m_batch = std::make_unique<outlook::WriteBatch>(app);
    } catch (...) {
        // The store is busy: each write goes on as its own transaction.
        m_batch.reset();
    }
}

bool WalkBatch::finish()
{
    if (!m_batch)
        return true;
    try {
        m_batch->commit();
        m_batch.reset();
        return true;
    } catch (...) {
        m_batch.reset();
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), detail::kModul, m_proc);
        return false;
    }
}

bool WalkBatch::flush()
{
    const bool kept = finish();
    open();
    return kept;
}

WalkBatch* WalkBatch::underWay() { return walkUnderWay; }

bool ConfirmStoreReadable(const QString& proc)
{
    try {
        outlook::confirmReadable(prog().OutlookApp);
        return true;
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), detail::kModul, proc);
        return false;
    }
}

} // namespace MOSOutlook
