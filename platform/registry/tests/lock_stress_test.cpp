// Writers in several processes, each writing many values of its own under
// the registry's lock file: every value of every writer is there afterwards.
// Two writers that both believe they hold the lock write back each other's
// older file and lose a value; the more rounds, the likelier a run meets it.
// The normal suite runs a short stress, the slow label a long one.

#include "platform/registry/registry.h"

#include "platform/testsupport/testenv.h"

#include <QProcess>

#include <memory>
#include <vector>

namespace {

class LockStressTest : public testsupport::TestEnv {};

// Named by its build: the short and the long run are tests of their own.
TEST_F(LockStressTest, PLM_STRESS_TEST)
{
    constexpr int kWriters = PLM_STRESS_WRITERS;
    constexpr int kValues = PLM_STRESS_VALUES;
    std::vector<std::unique_ptr<QProcess>> writers;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVINA_HOME"), home());
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(testsupport::buildPath(QStringLiteral(PLM_STRESS_WRITER)), {QStringLiteral("W%1").arg(w), QString::number(kValues)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    using namespace registry;
    HKEY h = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Stress"), 0, KEY_READ, &h), ERROR_SUCCESS);
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kValues; ++n) {
            uint32_t type = 0, value = 0, size = sizeof value;
            if (RegQueryValueEx(h, QStringLiteral("W%1-%2").arg(w).arg(n), &type, reinterpret_cast<uint8_t*>(&value),
                                &size)
                    != ERROR_SUCCESS
                || value != uint32_t(n))
                ++missing;
        }
    RegCloseKey(h);
    EXPECT_EQ(missing, 0) << "of " << kWriters * kValues << " values";
}

} // namespace
