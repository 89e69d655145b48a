/*
 * Builds the same 20000 rows on each call from a fixed seed, hashes them, sorts them and looks
 * each one up twice, all in one function without input or result.
 */
#include "platform/testsupport/reference_work.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

namespace {
// Read by the work, so that the compiler keeps all of it.
volatile int64_t g_referenceSink = 0;
} // namespace

void referenceWork()
{
    QHash<QString, int> index;
    std::vector<QString> rows;
    rows.reserve(20000);
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        rows.push_back(QStringLiteral("Row %1, %2").arg(x % 100000).arg(i));
        index.insert(rows.back(), i);
    }
    std::sort(rows.begin(), rows.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    int64_t found = 0;
    // The keys start with a capital R, so the lowered text misses and adds -1, while the text
    // itself hits and adds its i.
    for (const QString& r : rows)
        found += index.value(r.toLower(), -1) + index.value(r, -1);
    g_referenceSink = found;
}

} // namespace testsupport
