// A line of megabytes in an iCalendar or vCard file is read in time that
// grows with its length, not with its square (libical's own line reader
// took 55 s for 10 MB). Runs alone (slow label); both files are timed in
// each round, and a round over the bound is measured again.

#include "platform/outlook/store.h"
#include "platform/outlook/tests/file_fixture.h"
#include "platform/testsupport/timing.h"

#include <QFile>

#include <cstdio>
#include <memory>

namespace {

using namespace outlook;

class LongLineTimingTest : public test::FileTest {};

// The time to read a file of one line of 10 MB against a file of the same
// size in ten lines of 1 MB: about 1 when reading is linear in a line's
// length, about 10 when it grows with its square (as libical's own line
// reader does: 10 MB took 55 s there).
TEST_F(LongLineTimingTest, ALongLineTakesTimeInProportionToItsLength)
{
    constexpr int kMega = 1 << 20;
    struct Format {
        const char* name;
        QByteArray (*file)(int lines, int length);
        int (PimStore::*import)(const QString&, QString*, PimStore::ImportCounts*);
    };
    const Format formats[] = {
        {"ics",
         [](int lines, int length) {
             QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
             for (int i = 0; i < lines; ++i)
                 out += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "\r\nDTSTART:20260301T100000\r\nSUMMARY:"
                        + QByteArray(length, 'a') + "\r\nEND:VEVENT\r\n";
             return out + "END:VCALENDAR\r\n";
         },
         &PimStore::importIcs},
        {"vcf",
         [](int lines, int length) {
             QByteArray out;
             for (int i = 0; i < lines; ++i)
                 out += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + QByteArray(length, 'a') + "\r\nEND:VCARD\r\n";
             return out;
         },
         &PimStore::importVcf},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const QString one = path("one.txt"), ten = path("ten.txt");
        write(one, f.file(1, 10 * kMega));
        write(ten, f.file(10, kMega));
        // The fastest of three imports into a new store each.
        auto fastest = [&](const QString& file, int entries) {
            const QString store = path("run.sqlite");
            std::unique_ptr<PimStore> s;
            return double(testsupport::fastestNs(
                3,
                [&] {
                    QString error;
                    EXPECT_EQ((s.get()->*f.import)(file, &error, nullptr), entries) << error.toStdString();
                },
                [&] {
                    s.reset();
                    QFile::remove(store);
                    s = std::make_unique<PimStore>(store, true);
                }));
        };
        constexpr double kBound = 4.0;
        const double ratio = testsupport::lowestRatio(kBound, [&] {
            const double oneLine = fastest(one, 1), tenLines = fastest(ten, 10);
            std::printf("%s: one line of 10 MB %.0f ms, ten lines of 1 MB %.0f ms, x%.2f (at most x%.1f)\n", f.name,
                        oneLine / 1e6, tenLines / 1e6, oneLine / tenLines, kBound);
            return oneLine / tenLines;
        });
        EXPECT_LE(ratio, kBound);
    }
}

} // namespace
