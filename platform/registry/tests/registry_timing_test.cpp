// The registry file's cost grows with its size, not faster: the deepest
// chain of the longest names saves, loads and lists in a time proportional
// to the file it makes. Runs alone (slow label); both sizes are timed in
// each round, and a round over the bound is measured again.

#include "platform/registry/registry.h"

#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/timing.h"

#include <QFile>

#include <cstdio>

using namespace registry;

namespace {

class RegistryTimingTest : public testsupport::TestEnv {};

// Creates a chain of `levels` keys of 255-character names with a value at
// its end, reads the file again as another writer's and lists it; returns
// the file's size and the best time of three rounds in nanoseconds.
std::pair<qint64, qint64> chainRound(int levels)
{
    QStringList parts;
    for (int i = 0; i < levels; ++i)
        parts << QString(255, u'x');
    const QString path = parts.join(u'\\');
    qint64 size = 0;
    const qint64 best = testsupport::fastestNs(
        3,
        [&] {
            HKEY h = 0;
            uint32_t d = 0;
            EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, {}, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &h, &d),
                      ERROR_SUCCESS);
            const QByteArray value(4, '\7');
            EXPECT_EQ(RegSetValueEx(h, QStringLiteral("v"), REG_DWORD,
                                    reinterpret_cast<const uint8_t*>(value.constData()), 4),
                      ERROR_SUCCESS);
            RegCloseKey(h);
            QFile f(storePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            f.close();
            EXPECT_TRUE(platform::writeFileAtomically(storePath(), bytes)); // another writer's file
            EXPECT_EQ(dump().size(), levels);
            size = bytes.size();
        },
        [] { QFile::remove(storePath()); });
    return {size, best};
}

TEST_F(RegistryTimingTest, TheDeepestLongestChainCostsInProportionToItsFile)
{
    // Linear in the file, with room for the machine: well below the square.
    constexpr double kBound = 2.5;
    const double ratio = testsupport::lowestRatio(kBound, [] {
        const auto [smallSize, smallTime] = chainRound(64);
        const auto [bigSize, bigTime] = chainRound(256);
        const double sizeRatio = double(bigSize) / double(smallSize);
        const double timeRatio = double(bigTime) / double(smallTime);
        std::printf("64 levels: %lld bytes %.1f ms; 256 levels: %lld bytes %.1f ms; size x%.1f, time x%.1f "
                    "(time at most %.1f times the size's growth)\n",
                    static_cast<long long>(smallSize), smallTime / 1e6, static_cast<long long>(bigSize), bigTime / 1e6,
                    sizeRatio, timeRatio, kBound);
        return timeRatio / sizeRatio;
    });
    EXPECT_LE(ratio, kBound);
}

} // namespace
