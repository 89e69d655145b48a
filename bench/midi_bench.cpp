// The ring-tone plug-in's MIDI engine on a large file: reading it (1.36 MB,
// 16 tracks, 320,000 events, made by make_midi_bench_file.py) and splitting
// it into its channel files in memory.
// The file: $PLM_MIDI_BENCH_FILE, else midi_bench.mid in the build's bench
// folder (check_midi_split.cmake and midi_vs_mido.py make it).

#include "plugins/sonaris/engine/midi_file.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

namespace {

QString benchFile()
{
    const QString env = qEnvironmentVariable("PLM_MIDI_BENCH_FILE");
    if (!env.isEmpty())
        return env;
    // The build writes the file beside the benchmark.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/midi_bench.mid");
}

// The counts that show the right file was read.
void countFile(benchmark::State& state, const CMidiFile& midi)
{
    qint64 events = 0;
    int files = 0;
    for (const auto& track : midi.GetTracks()) {
        events += track->GetEventCount();
        for (int channel = 0; channel < 16; ++channel)
            files += track->IsChannelUsed(channel) ? 1 : 0;
    }
    state.counters["events"] = static_cast<double>(events);
    // The channel files of the split.
    state.counters["files"] = files;
}

void BM_Read(benchmark::State& state)
{
    CMidiFile midi;
    const QString path = benchFile();
    for (auto _ : state) {
        if (midi.LoadFile(path) != 1) {
            state.SkipWithError("the benchmark's MIDI file is missing or does not read");
            return;
        }
    }
    countFile(state, midi);
    state.SetBytesProcessed(state.iterations() * CMidiBase::GetInputSize());
}
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);

void BM_Split(benchmark::State& state)
{
    CMidiFile midi;
    if (midi.LoadFile(benchFile()) != 1) {
        state.SkipWithError("the benchmark's MIDI file is missing or does not read");
        return;
    }
    qint64 written = 0;
    for (auto _ : state) {
        written = 0;
        for (const auto& track : midi.GetTracks()) {
            for (int channel = 0; channel < 16; ++channel) {
                if (!track->IsChannelUsed(channel))
                    continue;
                if (!track->WriteChannelData(channel)) {
                    state.SkipWithError("a channel file was not written");
                    return;
                }
                written += CMidiBase::GetOutputLength();
            }
        }
    }
    countFile(state, midi);
    state.counters["bytes_written"] = static_cast<double>(written);
}
BENCHMARK(BM_Split)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
