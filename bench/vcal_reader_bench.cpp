// The calendar reader on long texts: one vCalendar of 0.5 MB and of 4 MB,
// made of the lines a phone writes (with folded lines and soft line breaks
// of coded values), and one whose description is folded over every line.
// The reader's cost must grow with the text, no faster.

#include "pelmora/foundation/program_state.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"

#include <benchmark/benchmark.h>

using adodb::Recordset;

namespace {

constexpr int64_t kKiB = 1024;

// Event lines, repeated until the text holds `bytes` characters.
QString longCalendar(int64_t bytes)
{
    QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n");
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("CATEGORIES:MEETING\r\n"
                               "DTSTART:20260301T%1Z\r\n"
                               "RRULE:W1 MO WE FR #0\r\n"
                               "DESCRIPTION:Termin %2\\; Raum\r\n 4 im Haus\r\n"
                               "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gespr=C3=A4ch =\r\n"
                               "M=C3=BCller %2\r\n")
                    .arg(80000 + i % 10000)
                    .arg(i);
    }
    return text + QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// One description folded over lines of 60 characters.
QString foldedCalendar(int64_t bytes)
{
    QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDESCRIPTION:start\r\n");
    const QString line = QStringLiteral(" ") + QString(59, u'x') + QStringLiteral("\r\n");
    while (text.size() < bytes)
        text += line;
    return text + QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
}

void readText(benchmark::State& state, const QString& text)
{
    prog().reset();
    vCal::setFormatErrorLog([](Recordset&, const vb::Error&) {});
    Recordset table;
    PLMADODB::InitCalendarRS(table);
    for (auto _ : state) {
        PLMADODB::vCalCreateNewRecord(table);
        benchmark::DoNotOptimize(vCal::ParsEntryFromMobile(table, text));
        table.CancelUpdate();
    }
    vCal::setFormatErrorLog({});
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ReadLongCalendar(benchmark::State& state)
{
    readText(state, longCalendar(state.range(0)));
}

void BM_ReadFoldedCalendar(benchmark::State& state)
{
    readText(state, foldedCalendar(state.range(0)));
}

BENCHMARK(BM_ReadLongCalendar)->Arg(512 * kKiB)->Arg(4096 * kKiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFoldedCalendar)->Arg(512 * kKiB)->Arg(4096 * kKiB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
