// Calendar files whose time zone changes by a rule, imported into a store:
// events in a zone whose standard time repeats from 1601 by the rule of the
// case. A zone repeating every second, minute or hour must cost about what
// one repeating every day costs; the rules of real zones (yearly) are the
// other baseline, for a zone of many such parts and for events far ahead.
// Checked by check_zone_costs.cmake.

#include "platform/outlook/store.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A zone of `parts` standard parts, each repeating by `rule` from 1601, and
// a daylight part of the usual yearly rule; `events` events in it, the
// first in `firstYear`, each `yearStep` years after the one before.
QByteArray zoneCalendar(const char* rule, int parts, int events, int firstYear, int yearStep)
{
    QByteArray cal = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTIMEZONE\r\nTZID:Bench/Zone\r\n";
    for (int i = 0; i < parts; ++i)
        cal += QByteArray("BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:") + rule
               + "\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n";
    cal += "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
           "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    for (int i = 0; i < events; ++i)
        cal += "BEGIN:VEVENT\r\nUID:zone-bench-" + QByteArray::number(i) + "\r\nDTSTART;TZID=Bench/Zone:"
               + QByteArray::number(firstYear + i * yearStep) + "0601T100000\r\nSUMMARY:Termin\r\nEND:VEVENT\r\n";
    return cal + "END:VCALENDAR\r\n";
}

constexpr const char* kYearly = "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU";

const struct {
    const char* rule;
    int parts;
    int events = 1;
    int firstYear = 2026;
    int yearStep = 0;
} kZones[] = {
    {"FREQ=DAILY", 1},    // 0: the baseline of the finer rules
    {"FREQ=SECONDLY", 1}, // 1
    {"FREQ=MINUTELY", 1}, // 2
    {"FREQ=HOURLY", 1},   // 3
    {kYearly, 1},         // 4: a real zone, the baseline of the next two
    {kYearly, 400},       // 5: a zone of many parts
    {"FREQ=YEARLY;BYMONTH=10;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,"
     "28,29,30,31;COUNT=2000000000",
     40},                          // 6: many changes a year, counted far
    {kYearly, 1, 200},             // 7: a real zone, 200 events of one year: the baseline of the next two
    {kYearly, 1, 200, 3000, 1},    // 8: 200 events after the last year libical expands to
    {kYearly, 1, 200, 2026, 2},    // 9: 200 events, each later than the one before
};

// The store and the case's file; the import is timed.
void BM_ImportZone(benchmark::State& state)
{
    const auto& zone = kZones[state.range(0)];
    QTemporaryDir dir;
    const QString ics = dir.filePath(QStringLiteral("zone.ics"));
    QFile f(ics);
    if (!f.open(QIODevice::WriteOnly) || f.write(zoneCalendar(zone.rule, zone.parts, zone.events, zone.firstYear, zone.yearStep)) < 0) {
        state.SkipWithError("cannot write the calendar");
        return;
    }
    f.close();
    outlook::PimStore store(dir.filePath(QStringLiteral("zone.sqlite")), true);
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(store.importIcs(ics, &error));
    }
}
BENCHMARK(BM_ImportZone)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
