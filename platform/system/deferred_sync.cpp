/*
 * Keeps one process-wide list of keyed flush callbacks behind a mutex. Registering appends a
 * callback unless its key is already waiting, and a run takes the whole list at once before
 * calling anything, so a registered callback is called at most once, whatever it returns.
 */
#include "platform/system/deferred_sync.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>
#include <vector>

namespace platform {

namespace {

class PendingFlushes {
public:
    ~PendingFlushes() { runAll(); }

    void add(const QString& key, std::function<bool()> flush)
    {
        QMutexLocker guard(&m_mutex);
        for (const auto& pending : m_flushes)
            if (pending.first == key)
                return;
        m_flushes.emplace_back(key, std::move(flush));
    }

    bool has(const QString& key)
    {
        QMutexLocker guard(&m_mutex);
        for (const auto& pending : m_flushes)
            if (pending.first == key)
                return true;
        return false;
    }

    bool runAll()
    {
        std::vector<std::pair<QString, std::function<bool()>>> due;
        {
            QMutexLocker guard(&m_mutex);
            // The swap empties the list before any flush runs: a flush that registers its key
            // again is accepted, and waits for the next run.
            due.swap(m_flushes);
        }
        // Outside the lock: a flush may write files of its own.
        bool all = true;
        // The call stands left of &&, so a failure doesn't skip the flushes after it: results
        // false, true give false with both run.
        for (auto& pending : due)
            all = pending.second() && all;
        return all;
    }

private:
    QMutex m_mutex;
    std::vector<std::pair<QString, std::function<bool()>>> m_flushes;
};

PendingFlushes& pendingFlushes()
{
    // Destroyed as the process ends, which runs what is still pending.
    static PendingFlushes flushes;
    return flushes;
}

} // namespace

void deferSync(const QString& key, std::function<bool()> flush)
{
    pendingFlushes().add(key, std::move(flush));
}

bool syncDeferred(const QString& key)
{
    return pendingFlushes().has(key);
}

bool flushDeferredWrites()
{
    return pendingFlushes().runAll();
}

} // namespace platform
