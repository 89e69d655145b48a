// The phone texts at phone-book and calendar sizes: 10,000 vCard and 10,000
// vCalendar texts of the phone's kind (quoted-printable names, series,
// alarms) read into table rows, and the rows written back as texts. The
// per_text counter is the time for one text. Every case checks that its
// rows (and the texts written back) hold what was generated. WholeCorpus
// reads a phone's whole contents into fresh tables and writes every row
// back; it reports read_ms and write_ms.

#include "bench/phone_corpus.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/tables/plmadodb.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using adodb::Recordset;
using corpus::readAppointment;
using corpus::readContact;

namespace {

constexpr int kTexts = 10000;

// The texts of the whole-corpus case, each with the values it must read into.
const std::vector<corpus::Contact>& cards()
{
    static const std::vector<corpus::Contact> entries = corpus::contacts(kTexts);
    return entries;
}

const std::vector<corpus::Appointment>& events()
{
    static const std::vector<corpus::Appointment> entries = corpus::appointments(kTexts);
    return entries;
}

void perText(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["per_text"] = benchmark::Counter(kTexts, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads every text into a new row of the table: new row, reader, Update.
template <typename Entry, typename Read>
void readAll(Recordset& table, const std::vector<Entry>& entries, Read read)
{
    for (const Entry& e : entries)
        read(table, e.text);
}

template <typename Write> void writeAll(Recordset& table, std::vector<QString>& texts, Write write)
{
    texts.clear();
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
        texts.push_back(write(table));
}

QString writeContact(Recordset& table)
{
    return Mobile::vCardText(table);
}

QString writeAppointment(Recordset& table)
{
    return Mobile::vCalendarText(table);
}

// The rows must hold the generated values, and written texts (when given)
// must read back to them. A difference ends the benchmark with an error.
template <typename Entry, typename Read>
bool holdsEverything(benchmark::State& state, Recordset& table, const std::vector<Entry>& entries,
                     const std::vector<QString>* written, Read read, void (*init)(Recordset&))
{
    QString wrong = corpus::mismatch(table, entries);
    if (wrong.isEmpty() && written) {
        Recordset again;
        init(again);
        for (const QString& text : *written)
            read(again, text);
        wrong = corpus::mismatch(again, entries);
        if (!wrong.isEmpty())
            wrong = QStringLiteral("written back: ") + wrong;
    }
    if (!wrong.isEmpty())
        state.SkipWithError(wrong.toStdString().c_str());
    return wrong.isEmpty();
}

// One kind of text read into a fresh table per round; the first table is checked.
template <typename Entry, typename Read>
void readRounds(benchmark::State& state, const std::vector<Entry>& entries, Read read,
                void (*init)(Recordset&))
{
    bool checked = false;
    for (auto _ : state) {
        Recordset table;
        init(table);
        readAll(table, entries, read);
        benchmark::DoNotOptimize(table.RecordCount());
        if (!checked) {
            state.PauseTiming();
            checked = true;
            const bool right = holdsEverything(state, table, entries, nullptr, read, init);
            state.ResumeTiming();
            if (!right)
                return;
        }
    }
    perText(state);
}

// The rows of one kind written back per round; the first round's texts are checked.
template <typename Entry, typename Read, typename Write>
void writeRounds(benchmark::State& state, const std::vector<Entry>& entries, Read read, Write write,
                 void (*init)(Recordset&))
{
    Recordset table;
    init(table);
    readAll(table, entries, read);
    std::vector<QString> texts;
    texts.reserve(entries.size());
    bool checked = false;
    for (auto _ : state) {
        writeAll(table, texts, write);
        benchmark::DoNotOptimize(texts.data());
        if (!checked) {
            state.PauseTiming();
            checked = true;
            const bool right = holdsEverything(state, table, entries, &texts, read, init);
            state.ResumeTiming();
            if (!right)
                return;
        }
    }
    perText(state);
}

void BM_ReadVCards(benchmark::State& state)
{
    readRounds(state, cards(), readContact, PLMADODB::vCardInitRS);
}

void BM_WriteVCards(benchmark::State& state)
{
    writeRounds(state, cards(), readContact, writeContact, PLMADODB::vCardInitRS);
}

void BM_ReadVCalendars(benchmark::State& state)
{
    readRounds(state, events(), readAppointment, PLMADODB::InitCalendarRS);
}

void BM_WriteVCalendars(benchmark::State& state)
{
    writeRounds(state, events(), readAppointment, writeAppointment, PLMADODB::InitCalendarRS);
}

void BM_WholeCorpus(benchmark::State& state)
{
    const std::vector<corpus::Contact>& contactEntries = cards();
    const std::vector<corpus::Appointment>& calendarEntries = events();
    std::vector<QString> cardTexts;
    std::vector<QString> eventTexts;
    cardTexts.reserve(contactEntries.size());
    eventTexts.reserve(calendarEntries.size());
    double bestRead = 1e9;
    double bestWrite = 1e9;
    bool checked = false;
    for (auto _ : state) {
        Recordset contacts;
        Recordset calendar;
        PLMADODB::vCardInitRS(contacts);
        PLMADODB::InitCalendarRS(calendar);

        auto start = std::chrono::steady_clock::now();
        readAll(contacts, contactEntries, readContact);
        readAll(calendar, calendarEntries, readAppointment);
        const double read = msSince(start);

        start = std::chrono::steady_clock::now();
        writeAll(contacts, cardTexts, writeContact);
        writeAll(calendar, eventTexts, writeAppointment);
        const double write = msSince(start);

        state.SetIterationTime((read + write) / 1000.0);
        bestRead = std::min(bestRead, read);
        bestWrite = std::min(bestWrite, write);
        // Every round does the same: the first one is checked.
        if (!checked && (!holdsEverything(state, contacts, contactEntries, &cardTexts, readContact,
                                          PLMADODB::vCardInitRS) ||
                         !holdsEverything(state, calendar, calendarEntries, &eventTexts, readAppointment,
                                          PLMADODB::InitCalendarRS)))
            return;
        checked = true;
    }
    state.counters["read_ms"] = bestRead;
    state.counters["write_ms"] = bestWrite;
    std::printf("whole corpus, %d vCards + %d vCalendars, best of %lld: read %.1f ms, write %.1f ms\n",
                kTexts, kTexts, static_cast<long long>(state.iterations()), bestRead, bestWrite);
}

BENCHMARK(BM_ReadVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVCalendars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVCalendars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCorpus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
