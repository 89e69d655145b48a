// The simulated phone's file store at phone-book sizes: listing the phone
// book and reading every contact as Pelmora's phone-book read does, and
// adding one contact to a phone book of a given size. The per_entry counter
// of the read is the time for one contact; it should stay flat from 100 to
// 2,000 contacts, and the time of one add from 100 to 10,000 contacts. A new
// contact written as Pelmora writes one is set beside a plain file write.

#include "pelmora/phone/rlx_link.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kCard = QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;John\r\nTEL;CELL:+49 170 1234567\r\n"
                                     "END:VCARD\r\n");

rlx::PhoneImage makeImage(const QString& dir, int contacts)
{
    rlx::PhoneDescription d;
    d.phonebookCapacity = 30000;
    auto image = rlx::PhoneImage::create(dir, d);
    for (int i = 0; i < contacts; ++i)
        image.addCard(kCard);
    return image;
}

void BM_ReadPhoneBook(benchmark::State& state)
{
    const int contacts = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/phone");
    makeImage(dir, contacts);
    rlx::registerServer(dir);
    RLX::FileStoreRef store;
    const QString folder = QStringLiteral("\\telecom\\pb\\");
    for (auto _ : state) {
        std::vector<QString> names;
        if (RLX::DirMobileEntryFiles(store, folder, QStringLiteral("*.vcf"), names) != contacts)
            state.SkipWithError("listing failed");
        const rlx::ImageWalk walk;
        for (const QString& name : names) {
            com::ComPtr<com::IStream> file;
            QByteArray bytes;
            if (com::Failed(store->OpenFile(folder + name, &file)) ||
                com::Failed(com::readAllBytes(file.get(), &bytes)))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(bytes);
        }
    }
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    rlx::unregisterServer();
}
BENCHMARK(BM_ReadPhoneBook)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// A phone book of `contacts` cards 1.vcf ... n.vcf, written directly.
rlx::PhoneImage fillDirectly(const QString& dir, int contacts)
{
    rlx::PhoneDescription d;
    d.phonebookCapacity = 30000;
    auto image = rlx::PhoneImage::create(dir, d);
    const QString book = dir + QStringLiteral("/telecom/pb/");
    for (int i = 1; i <= contacts; ++i) {
        QFile card(book + QStringLiteral("%1.vcf").arg(i));
        if (card.open(QIODevice::WriteOnly))
            card.write(kCard.toLatin1());
    }
    QFile info(book + QStringLiteral("info.log"));
    if (info.open(QIODevice::WriteOnly))
        info.write(QStringLiteral("MANU:Orvanta\r\nMOD:M62\r\nMAXIMUM-RECORDS:30000\r\nTOTAL-RECORDS:%1\r\n"
                                  "LAST-USED-INDEX:%1\r\n")
                       .arg(contacts)
                       .toLatin1());
    return image;
}

// One contact added to a phone book of the given size; the card is taken
// away again outside the timing, so the book keeps its size.
void BM_AddContact(benchmark::State& state)
{
    const int contacts = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/phone");
    auto image = fillDirectly(dir, contacts);
    for (auto _ : state) {
        QString name;
        if (image.addCard(kCard, &name) != com::S_OK)
            state.SkipWithError("add failed");
        state.PauseTiming();
        QFile::remove(dir + QStringLiteral("/telecom/pb/") + name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddContact)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A new contact written as Pelmora writes one to a phone book of 1,000: the
// card through the file store, then info.log read and the new card looked up
// to learn its name. Real time: waiting for the disk counts.
void BM_WriteNewContact(benchmark::State& state)
{
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/phone");
    fillDirectly(dir, 1000);
    rlx::registerServer(dir);
    RLX::FileStoreRef store;
    RLX::ObtainFileStore(store);
    if (!store)
        state.SkipWithError("no file store");
    const QString folder = QStringLiteral("\\telecom\\pb\\");
    const com::VARIANT card = com::variantFromBytes(kCard.toLatin1());
    for (auto _ : state) {
        if (!store)
            break;
        com::ComPtr<com::IStream> file;
        QByteArray info;
        com::VARIANT list;
        if (com::Failed(store->WriteFile(folder + QStringLiteral("new.vcf"), card, 0)) ||
            com::Failed(store->OpenFile(folder + QStringLiteral("info.log"), &file)) ||
            com::Failed(com::readAllBytes(file.get(), &info)))
            state.SkipWithError("write failed");
        const qsizetype last = info.indexOf("LAST-USED-INDEX:");
        const QByteArray number = info.mid(last + 16, info.indexOf('\r', last) - last - 16);
        if (com::Failed(store->ListFiles(folder + QString::fromLatin1(number) + QStringLiteral(".vcf"), 0, &list)))
            state.SkipWithError("look-up failed");
    }
    rlx::unregisterServer();
}
BENCHMARK(BM_WriteNewContact)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same bytes written as a program writes a file whole: into a new file
// beside the folder of 1,000 files, then renamed into it.
void BM_WritePlainFile(benchmark::State& state)
{
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/files/");
    QDir().mkpath(dir);
    for (int i = 1; i <= 1000; ++i) {
        QFile file(dir + QStringLiteral("%1.vcf").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(kCard.toLatin1());
    }
    const QByteArray bytes = kCard.toLatin1();
    int n = 1000;
    for (auto _ : state) {
        const QString staged = home.path() + QStringLiteral("/staged");
        QFile file(staged);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
        file.close();
        if (!QFile::rename(staged, dir + QStringLiteral("%1.vcf").arg(++n)))
            state.SkipWithError("rename failed");
    }
}
BENCHMARK(BM_WritePlainFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
