#pragma once
// A pipe (a FIFO) without a writer, named where a file is expected: opening
// it for reading waits until some program opens it for writing. A test runs
// the code that is given its name through endsWithoutWriter: should that
// code still wait after a generous time, a writer opens and closes the pipe
// (again until the code ends), so that the test fails instead of hanging.

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace systemtesting {

class WaitingPipe {
public:
    explicit WaitingPipe(QString path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    }
    ~WaitingPipe()
    {
        if (m_made)
            QFile::remove(m_path);
    }
    WaitingPipe(const WaitingPipe&) = delete;
    WaitingPipe& operator=(const WaitingPipe&) = delete;

    bool made() const { return m_made; }
    const QString& path() const { return m_path; }

    // Runs `work` on the calling thread; true when it ended without a
    // writer having to let it go.
    template <typename Work>
    bool endsWithoutWriter(Work&& work)
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool letGo = false;
        std::thread watch([&] {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
                return;
            letGo = true;
            while (!done) {
                const int writer =
                    ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; });
            }
        });
        const auto finish = [&] {
            {
                std::lock_guard lock(mutex);
                done = true;
            }
            ended.notify_all();
            watch.join();
        };
        try {
            work();
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return !letGo;
    }

private:
    QString m_path;
    bool m_made = false;
};

} // namespace systemtesting
