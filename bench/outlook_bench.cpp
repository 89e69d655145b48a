// The PIM store at a user's size: importing 10,000 contacts and 2,000
// appointments (200 of them series) into a new store, and a Find over a
// one-year window with recurrences included, as the calendar read does it.
// Then Pelmora's reads over such a store: the 10,000 contacts into the
// contact table, and a one-year window holding 2,000 appointments (200 of
// them series) into the calendar table.
// Targets (checked by check_outlook_targets.cmake): the import under 2 s,
// the Find under 20 ms, each read under 200 ms.

#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/locale/localeinfo.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kContacts = 10000;
constexpr int kAppointments = 2000;
constexpr int kSeries = 200;

// The appointments as iCalendar text; the single ones spread over `days`
// days from `first`, the series beginning a year earlier.
QByteArray calendarText(const QDate& first, int days)
{
        QByteArray cal = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
        const char* rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=DAILY;INTERVAL=3", "FREQ=MONTHLY;BYMONTHDAY=31",
                               "FREQ=MONTHLY;BYDAY=2TU", "FREQ=YEARLY"};
        for (int i = 0; i < kAppointments; ++i) {
            const bool series = i < kSeries;
            const QDate day = series ? first.addYears(-1).addDays(i) : first.addDays(i % days);
            const QByteArray date = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
            const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
            cal += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\n";
            cal += "DTSTART:" + date + "T" + hour + "0000\r\nDTEND:" + date + "T" + hour + "4500\r\n";
            cal += "SUMMARY:Termin Nummer " + QByteArray::number(i) + " mit Frau Müller\r\n";
            if (series)
                cal += QByteArray("RRULE:") + rules[i % 5] + "\r\n";
            if (i % 3 == 0)
                cal += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
            cal += "END:VEVENT\r\n";
        }
        cal += "END:VCALENDAR\r\n";
        return cal;
}

struct Files {
    QTemporaryDir dir;
    QString ics, vcf, yearIcs;
    Files()
    {
        ics = dir.path() + QStringLiteral("/calendar.ics");
        vcf = dir.path() + QStringLiteral("/cards.vcf");
        yearIcs = dir.path() + QStringLiteral("/year.ics");
        // Spread over 2025 to 2027; series begin in 2024.
        const QByteArray cal = calendarText(QDate(2025, 1, 1), 1000);
        QByteArray cards;
        for (int i = 0; i < kContacts; ++i) {
            const QByteArray n = QByteArray::number(i);
            cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nachname" + n + ";Vorname" + n + ";;;\r\nFN:Nachname" + n
                     + ", Vorname" + n + "\r\nTEL;TYPE=CELL:+49 170 " + n + "\r\nTEL;TYPE=HOME:+49 30 " + n
                     + "\r\nEMAIL:p" + n + "@example.org\r\nADR;TYPE=HOME:;;Straße " + n + ";Berlin;;10115;DE\r\nEND:VCARD\r\n";
        }
        QFile a(ics), b(vcf), c(yearIcs);
        a.open(QIODevice::WriteOnly);
        a.write(cal);
        b.open(QIODevice::WriteOnly);
        b.write(cards);
        // Every appointment inside 2026.
        c.open(QIODevice::WriteOnly);
        c.write(calendarText(QDate(2026, 1, 1), 365));
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_ImportStore(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        const QString path = files().dir.path() + QStringLiteral("/import%1.sqlite").arg(round++);
        outlook::PimStore store(path, true);
        QString error;
        if (store.importVcf(files().vcf, &error) != kContacts || store.importIcs(files().ics, &error) != kAppointments)
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(BM_ImportStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct FilledStore {
    std::unique_ptr<outlook::PimStore> store;
    com::ComPtr<outlook::ItemList> items;
    FilledStore()
    {
        locale::setProfile(QStringLiteral("de-DE"));
        store = std::make_unique<outlook::PimStore>(files().dir.path() + QStringLiteral("/find.sqlite"), true);
        QString error;
        store->importVcf(files().vcf, &error);
        store->importIcs(files().ics, &error);
        items = store->application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        items->setIncludeRecurrences(true);
        items->Sort(QStringLiteral("[Start]"), 0);
    }
};

const QString kYear = QStringLiteral("[Start]>=\"01.01.2026 00:00\" and [Start] <=\"31.12.2026 23:59\"");

// The first answer of a Find over the year.
void BM_FindYearWindow(benchmark::State& state)
{
    static FilledStore filled;
    for (auto _ : state) {
        auto first = filled.items->Find(kYear);
        if (!first)
            state.SkipWithError("nothing found");
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(BM_FindYearWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Find and FindNext through the whole year (every occurrence an item).
void BM_WalkYearWindow(benchmark::State& state)
{
    static FilledStore filled;
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (auto item = filled.items->Find(kYear); item; item = filled.items->FindNext())
            ++found;
    }
    state.counters["items"] = static_cast<double>(found);
}
BENCHMARK(BM_WalkYearWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The contact look-up of a sync: one Find by last and first name among
// 10,000 contacts sorted by FileAs.
void BM_FindContactByName(benchmark::State& state)
{
    static FilledStore filled;
    static auto contacts = [] {
        auto items = filled.store->application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderContacts)->Items();
        items->Sort(QStringLiteral("[FileAs]"));
        return items;
    }();
    int i = 0;
    for (auto _ : state) {
        const QString n = QString::number((i++ * 7919) % kContacts);
        auto found = contacts->Find(QStringLiteral("[LastName] =\"Nachname%1\" and [FirstName] =\"Vorname%1\"").arg(n));
        if (!found)
            state.SkipWithError("contact not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindContactByName)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The program's state over a store: the tables of start-up and Outlook in use.
struct ReadState {
    std::unique_ptr<outlook::PimStore> store;
    explicit ReadState(const QString& ics)
    {
        locale::setProfile(QStringLiteral("de-DE"));
        auto& p = prog();
        p.reset();
        LanguageTexts::useEnglish(p.LanguageTexts);
        p.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        p.DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn");
        p.TimeFormatName = QStringLiteral("hh:nn");
        for (auto* t : {&p.CalendarWorkRecordset, &p.ContactWorkRecordset, &p.CalendarLogRecordset,
                        &p.ContactLogRecordset, &p.ErrorLogRecordset})
            *t = std::make_shared<adodb::Recordset>();
        PLMADODB::InitCalendarRS(*p.CalendarWorkRecordset);
        PLMADODB::vCardInitRS(*p.ContactWorkRecordset);
        logModul::LogInit(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);
        store = std::make_unique<outlook::PimStore>(files().dir.path() + QStringLiteral("/read%1.sqlite").arg(ics.size()), true);
        QString error;
        store->importVcf(files().vcf, &error);
        store->importIcs(ics, &error);
        p.OutlookApp = store->application();
        p.OutlookAvailable = -1;
        p.OutlookName = QStringLiteral("Outlook");
        p.OLContactFolder = p.OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderContacts);
        p.SyncWindowStart = oledate::DateSerial(2026, 1, 1);
        p.SyncWindowEnd = oledate::DateSerial(2026, 12, 31) + oledate::TimeSerial(23, 59, 59);
    }
};

// Reads with `read` into a fresh table made by `init`, each round; the
// table of the last round goes outside the timed part.
template <class Init, class Read>
void readIntoTable(benchmark::State& state, Init init, Read read, int64_t expected)
{
    std::unique_ptr<adodb::Recordset> held;
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<adodb::Recordset>();
        init(*fresh);
        held = std::move(fresh);
        prog().PIMCalendarCount = 0;
        prog().PIMContactCount = 0;
        state.ResumeTiming();
        if (!read(*held))
            state.SkipWithError("read failed");
        rows = held->RecordCount();
    }
    if (rows != expected)
        state.SkipWithError("not one row per item");
    state.counters["rows"] = static_cast<double>(rows);
}

// 10,000 contacts into an empty contact table.
void BM_ReadContactsIntoTable(benchmark::State& state)
{
    static ReadState filled(files().ics);
    readIntoTable(state, PLMADODB::vCardInitRS, [](adodb::Recordset& table) {
        return MOSOutlook::vCardReadOutlook(-1, prog().OLContactFolder, table, -1);
    }, kContacts);
}
BENCHMARK(BM_ReadContactsIntoTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// A year of 2,000 appointments, 200 of them series, into an empty calendar
// table: one row per appointment, every occurrence of a series visited.
void BM_ReadCalendarYear(benchmark::State& state)
{
    static ReadState filled(files().yearIcs);
    readIntoTable(state, PLMADODB::InitCalendarRS, [](adodb::Recordset& table) {
        return MOSOutlook::vCalReadOutlook(-1, prog().OutlookApp, table, -1);
    }, kAppointments);
}
BENCHMARK(BM_ReadCalendarYear)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
