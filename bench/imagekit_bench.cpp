// A photo on its way to the phone: a 4000 x 3000 JPEG decoded, cut to the
// phone's 101 x 80, made grey, toned (sliders moved) and diffused, and
// written as a 1-bit BMP, as the picture editor does it. Beside it Qt's
// JPEG reader, the one the kit decodes with, decodes the same file alone
// into memory taken as the kit takes it: the path costs that decode plus the
// kit's own work. And libjpeg-turbo's djpeg decodes the file alone, as
// another program's decoder (its SIMD paths differ from Qt's, so its figure
// moves with the processor).
//
// Each counts its CPU time (the process's for the path and the reader,
// djpeg's own for djpeg), so that other work on the machine weighs little in
// the ratios.
//
// Also: `imagekit_bench --make-jpeg FILE [WIDTH HEIGHT]` writes the photo
// (4000 x 3000 unless told; 12000 x 9000 is a 108-megapixel phone photo,
// beyond the kit's limit, which the path reads reduced);
// `imagekit_bench --pipeline IN.jpg OUT.bmp` runs the path once (for
// bench/imagekit_side_by_side.sh).

#include "platform/imagekit/bmpencoder.h"
#include "platform/imagekit/decoder.h"
#include "platform/imagekit/pixelbuffer_p.h"
#include "plugins/lumagraf/picture_fitting.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth colour fields with a fine grain, so that the JPEG costs what a
// photo costs to decode.
bool writePhoto(const QString& path, int width = kWidth, int height = kHeight)
{
    QImage photo(width, height, QImage::Format_RGB32);
    if (photo.isNull())
        return false;
    uint32_t seed = 1;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 16) % 24) - 12;
            const int r = int(128 + 100 * std::sin(x * 0.003) * std::cos(y * 0.004)) + grain;
            const int g = int(128 + 90 * std::sin((x + y) * 0.002)) + grain;
            const int b = int(128 + 100 * std::cos(x * 0.0017 - y * 0.0023)) + grain;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(photo);
}

struct Photo {
    QTemporaryDir dir;
    QString jpeg;
    QString bmp;
    bool ok = false;
};

const Photo& photo()
{
    static Photo p = [] {
        Photo made;
        made.jpeg = made.dir.filePath(QStringLiteral("photo.jpg"));
        made.bmp = made.dir.filePath(QStringLiteral("phone.bmp"));
        made.ok = made.dir.isValid() && writePhoto(made.jpeg);
        return made;
    }();
    return p;
}

void runPipeline(const QString& jpeg, const QString& bmp)
{
    imagekit::CWinBmp loaded;
    imagekit::decodeFile(jpeg, loaded);
    imagekit::CWinBmp cut;
    lumagraf::CutPicture(cut, loaded, std::nullopt, 101, 80);
    imagekit::CWinBmp blackAndWhite;
    lumagraf::BlackAndWhite(blackAndWhite, cut, lumagraf::ContrastFactor(26), lumagraf::Brightness(22));
    imagekit::CWinBmp phone;
    phone.CreateCopy(blackAndWhite, 1);
    imagekit::encodeBmpFile(phone, bmp);
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void BM_FitPipeline(benchmark::State& state)
{
    if (!photo().ok) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    for (auto _ : state) {
        const double start = processCpuSeconds();
        try {
            runPipeline(photo().jpeg, photo().bmp);
        } catch (const imagekit::CTextException& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.SetIterationTime(processCpuSeconds() - start);
    }
}
BENCHMARK(BM_FitPipeline)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The reader's plain decode of the photo into a new picture whose memory is
// taken as the kit takes it for a photo (huge pages): what the path costs
// before the kit's own work.
void BM_ReaderDecode(benchmark::State& state)
{
    if (!photo().ok) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    for (auto _ : state) {
        const double start = processCpuSeconds();
        {
            QImageReader reader(photo().jpeg);
            QImage image = imagekit::detail::newImage(kWidth, kHeight, QImage::Format_RGB32);
            if (!reader.read(&image) || image.size() != QSize(kWidth, kHeight)) {
                state.SkipWithError("the reader did not decode the photo");
                return;
            }
            benchmark::DoNotOptimize(image.constBits());
        }
        state.SetIterationTime(processCpuSeconds() - start);
    }
}
BENCHMARK(BM_ReaderDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The reduction alone, from the decoded photo.
void BM_ResizeToPhone(benchmark::State& state)
{
    imagekit::CWinBmp loaded;
    imagekit::decodeFile(photo().jpeg, loaded);
    for (auto _ : state) {
        imagekit::CWinBmp cut;
        cut.CreateCopy(loaded);
        cut.ResizeBilinear(101, 80);
        benchmark::DoNotOptimize(cut.GetLine(0));
    }
}
BENCHMARK(BM_ResizeToPhone)->Unit(benchmark::kMicrosecond);

// djpeg's own CPU time for decoding the file, its output thrown away.
void BM_Djpeg(benchmark::State& state)
{
    static const QByteArray djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg")).toLocal8Bit();
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg not found (Debian package libjpeg-turbo-progs)");
        return;
    }
    if (!photo().ok) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    const QByteArray file = photo().jpeg.toLocal8Bit();
    char outfile[] = "-outfile";
    char devnull[] = "/dev/null";
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(djpeg.constData()), outfile, devnull, const_cast<char*>(file.constData()),
                        nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("djpeg could not be started");
            return;
        }
        int status = 0;
        rusage u{};
        if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg failed");
            return;
        }
        state.SetIterationTime(seconds(u.ru_utime) + seconds(u.ru_stime));
    }
}
BENCHMARK(BM_Djpeg)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--make-jpeg") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const bool written =
            argc == 3 ? writePhoto(path) : writePhoto(path, std::atoi(argv[3]), std::atoi(argv[4]));
        return written ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--pipeline") == 0) {
        try {
            runPipeline(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const imagekit::CTextException& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
