// A writer of the registry for the lock's stress test: writes COUNT values
// "<PREFIX>-<n>" under HKCU\Stress, each a write of its own under the lock
// file. Exit status 0 when every write succeeded.
//   lock_stress_writer PREFIX COUNT

#include "platform/registry/registry.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    using namespace registry;
    for (int n = 0; n < count; ++n) {
        HKEY h = 0;
        uint32_t disposition = 0;
        int32_t rc = RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Stress"), {}, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, &h, &disposition);
        if (rc == ERROR_SUCCESS) {
            const uint32_t value = static_cast<uint32_t>(n);
            rc = RegSetValueEx(h, QStringLiteral("%1-%2").arg(prefix).arg(n), REG_DWORD,
                               reinterpret_cast<const uint8_t*>(&value), sizeof value);
            RegCloseKey(h);
        }
        if (rc != ERROR_SUCCESS) {
            std::fprintf(stderr, "write %d: error %d: %s\n", n, rc, lastProblem().toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
