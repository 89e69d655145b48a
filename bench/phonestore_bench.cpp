// The simulated phone's file store at phone-book sizes: listing the phone
// book and reading every contact as Pelmora's phone-book read does, and
// adding new contacts. The per_entry counter is the time for one contact;
// it should stay flat from 100 to 2,000 contacts.

#include "pelmora/phone/rlx_link.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <benchmark/benchmark.h>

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

void BM_AddContacts(benchmark::State& state)
{
    const int contacts = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        state.ResumeTiming();
        makeImage(home.path() + QStringLiteral("/phone"), contacts);
    }
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddContacts)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
