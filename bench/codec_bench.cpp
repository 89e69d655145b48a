// The phone texts at phone-book and calendar sizes: 10,000 vCard and 10,000
// vCalendar texts of the phone's kind (quoted-printable names, series,
// alarms) read into table rows, and the rows written back as texts. The
// per_text counter is the time for one text. WholeCorpus reads a phone's
// whole contents into fresh tables, writes every row back and checks that
// the rows hold what was generated; it reports read_ms and write_ms.

#include "bench/phone_corpus.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcard_phone.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <chrono>
#include <cstdio>

using adodb::Recordset;

namespace {

constexpr int kTexts = 10000;

QString lines(const QStringList& list)
{
    return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

const QStringList& vCards()
{
    static const QStringList texts = [] {
        const char* last[] = {"M=C3=BCller", "Schmidt", "Gro=C3=9F", "Doe", "L=C3=A9ger"};
        const char* first[] = {"J=C3=B6rg", "Anna", "Zo=C3=AB", "John"};
        QStringList out;
        for (int i = 0; i < kTexts; ++i) {
            out << lines({QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:1.0"),
                          QStringLiteral("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:%1%2;%3")
                              .arg(QLatin1String(last[i % 5]))
                              .arg(i)
                              .arg(QLatin1String(first[i % 4])),
                          QStringLiteral("ORG:Firma %1\\; Co;Sales").arg(i % 97),
                          QStringLiteral("ADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe %1;"
                                         "M=C3=BCnchen;;8%2;Deutschland")
                              .arg(i % 200)
                              .arg(i % 10000, 4, 10, QLatin1Char('0')),
                          QStringLiteral("TEL;HOME:+49 89 %1").arg(100000 + i),
                          QStringLiteral("TEL;WORK;PREF:089 %1").arg(200000 + i),
                          QStringLiteral("TEL;CELL:0171 %1").arg(300000 + i),
                          QStringLiteral("TEL;FAX:089 %1").arg(400000 + i),
                          QStringLiteral("EMAIL;INTERNET:person%1@example.org").arg(i),
                          QStringLiteral("URL:http://example.org/%1").arg(i),
                          QStringLiteral("CATEGORIES:%1").arg(i % 3 ? QStringLiteral("Business") : QString()),
                          QStringLiteral("END:VCARD")});
        }
        return out;
    }();
    return texts;
}

const QStringList& vCalendars()
{
    static const QStringList texts = [] {
        const char* kinds[] = {"MEETING", "MISCELLANEOUS", "PHONE CALL", "ANNIVERSARY", "TCELEBRATE"};
        const char* rules[] = {"", "D1 #0", "W1 MO WE FR #0", "MD1 15 #0", "YD1 #0", "D7 #0", "M2 1 #0"};
        QStringList out;
        for (int i = 0; i < kTexts; ++i) {
            const int day = 1 + i % 28;
            const int hour = 8 + i % 10;
            QStringList l = {QStringLiteral("BEGIN:VCALENDAR"),
                             QStringLiteral("VERSION:1.0"),
                             QStringLiteral("BEGIN:VEVENT"),
                             QStringLiteral("CATEGORIES:%1").arg(QLatin1String(kinds[i % 5])),
                             QStringLiteral("DTSTART:202603%1T%2%300Z")
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(hour, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0')),
                             QStringLiteral("DTEND:202603%1T%2%300Z")
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(hour + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))};
            if (i % 2 == 0)
                l << QStringLiteral("AALARM:202603%1T%2%300Z")
                         .arg(day, 2, 10, QLatin1Char('0'))
                         .arg(hour - 1, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'));
            if (*rules[i % 7])
                l << QStringLiteral("RRULE:%1").arg(QLatin1String(rules[i % 7]));
            if (i % 3 == 0)
                l << QStringLiteral("DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gespr=C3=A4ch %1")
                         .arg(i);
            else
                l << QStringLiteral("DESCRIPTION:Termin %1\\; Raum %2").arg(i).arg(i % 40);
            l << QStringLiteral("SUMMARY:Kurz %1").arg(i) << QStringLiteral("END:VEVENT")
              << QStringLiteral("END:VCALENDAR");
            out << lines(l);
        }
        return out;
    }();
    return texts;
}

void perText(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["per_text"] = benchmark::Counter(kTexts, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void readContacts(Recordset& table)
{
    for (const QString& text : vCards()) {
        PLMADODB::vCardCreateNewRecord(table);
        vCard::vCardParsEntryFromMobile(table, text);
        table.Update();
    }
}

void readCalendar(Recordset& table)
{
    for (const QString& text : vCalendars()) {
        PLMADODB::vCalCreateNewRecord(table);
        vCal::ParsEntryFromMobile(table, text);
        table.Update();
    }
}

void BM_ReadVCards(benchmark::State& state)
{
    vCards();
    for (auto _ : state) {
        Recordset table;
        PLMADODB::vCardInitRS(table);
        readContacts(table);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    perText(state);
}

void BM_WriteVCards(benchmark::State& state)
{
    Recordset table;
    PLMADODB::vCardInitRS(table);
    readContacts(table);
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
            bytes += Mobile::vCardText(table).size();
        benchmark::DoNotOptimize(bytes);
    }
    perText(state);
}

void BM_ReadVCalendars(benchmark::State& state)
{
    vCalendars();
    for (auto _ : state) {
        Recordset table;
        PLMADODB::InitCalendarRS(table);
        readCalendar(table);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    perText(state);
}

void BM_WriteVCalendars(benchmark::State& state)
{
    Recordset table;
    PLMADODB::InitCalendarRS(table);
    readCalendar(table);
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
            bytes += Mobile::vCalendarText(table).size();
        benchmark::DoNotOptimize(bytes);
    }
    perText(state);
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

void readContact(Recordset& table, const QString& text)
{
    PLMADODB::vCardCreateNewRecord(table);
    vCard::vCardParsEntryFromMobile(table, text);
    table.Update();
}

void readAppointment(Recordset& table, const QString& text)
{
    PLMADODB::vCalCreateNewRecord(table);
    vCal::ParsEntryFromMobile(table, text);
    table.Update();
}

// The rows must hold the generated values after the read, still after the
// write, and the written texts must read back to them.
template <typename Entry, typename Read>
bool holdsEverything(benchmark::State& state, Recordset& table, const std::vector<Entry>& entries,
                     const std::vector<QString>& written, Read read, void (*init)(Recordset&))
{
    QString wrong = corpus::mismatch(table, entries);
    if (wrong.isEmpty()) {
        Recordset again;
        init(again);
        for (const QString& text : written)
            read(again, text);
        wrong = corpus::mismatch(again, entries);
        if (!wrong.isEmpty())
            wrong = QStringLiteral("written back: ") + wrong;
    }
    if (!wrong.isEmpty())
        state.SkipWithError(wrong.toStdString().c_str());
    return wrong.isEmpty();
}

void BM_WholeCorpus(benchmark::State& state)
{
    const std::vector<corpus::Contact> cards = corpus::contacts(kTexts);
    const std::vector<corpus::Appointment> events = corpus::appointments(kTexts);
    std::vector<QString> cardTexts;
    std::vector<QString> eventTexts;
    cardTexts.reserve(cards.size());
    eventTexts.reserve(events.size());
    double bestRead = 1e9;
    double bestWrite = 1e9;
    bool checked = false;
    for (auto _ : state) {
        Recordset contacts;
        Recordset calendar;
        PLMADODB::vCardInitRS(contacts);
        PLMADODB::InitCalendarRS(calendar);

        auto start = std::chrono::steady_clock::now();
        readAll(contacts, cards, readContact);
        readAll(calendar, events, readAppointment);
        const double read = msSince(start);

        start = std::chrono::steady_clock::now();
        writeAll(contacts, cardTexts, [](Recordset& t) { return Mobile::vCardText(t); });
        writeAll(calendar, eventTexts, [](Recordset& t) { return Mobile::vCalendarText(t); });
        const double write = msSince(start);

        state.SetIterationTime((read + write) / 1000.0);
        bestRead = std::min(bestRead, read);
        bestWrite = std::min(bestWrite, write);
        // Every round does the same: the first one is checked.
        if (!checked &&
            (!holdsEverything(state, contacts, cards, cardTexts, readContact, PLMADODB::vCardInitRS) ||
             !holdsEverything(state, calendar, events, eventTexts, readAppointment,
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
