// A whole silent sync of both kinds at a user's size: a store of 10,000
// contacts and 2,000 appointments (200 series) against an empty phone with
// 1,000 contact and 500 calendar places, then the same run again at once.
// Targets: the first run under 1.5 s, the second under 0.2 s, and the second
// changes no byte of the phone's files or of the store.
//
// BM_SilentBothSync runs the sync with the links a test gives it: no progress
// window, and the phone reads do not look their entries up in the store.
// BM_ProgramSilentBothSync runs the same rounds with the links a real start
// of the program installs, so that it does the work of `pelmora BOTH` but
// for the start, the windows' loading and the exit: the figure that the
// whole process is compared with.

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/links/service_links.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/locale/localeinfo.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/system/clock.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kContacts = 10000;
constexpr int kAppointments = 2000;
constexpr int kSeries = 200;

QByteArray calendarText()
{
    QByteArray cal = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const QDate first(2026, 1, 5);
    for (int i = 0; i < kAppointments; ++i) {
        const bool series = i < kSeries;
        const QDate day = first.addDays(i % 360);
        const QByteArray date = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
        cal += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\n";
        cal += "DTSTART:" + date + "T" + hour + "0000\r\nDTEND:" + date + "T" + hour + "4500\r\n";
        cal += "SUMMARY:Termin " + QByteArray::number(i) + "\r\n";
        if (series)
            cal += "RRULE:FREQ=WEEKLY\r\n";
        cal += "END:VEVENT\r\n";
    }
    return cal + "END:VCALENDAR\r\n";
}

QByteArray cardsText()
{
    QByteArray cards;
    for (int i = 0; i < kContacts; ++i) {
        const QByteArray n = QByteArray::number(i);
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nachname" + n + ";Vorname" + n + ";;;\r\nFN:Nachname" + n
                 + ", Vorname" + n + "\r\nTEL;TYPE=HOME:+49 30 " + n + "\r\nEND:VCARD\r\n";
    }
    return cards;
}

// What a round starts from: the store's texts and the empty phone.
struct Content {
    QByteArray ics;
    QByteArray vcf;
    int appointments = 0;
    int contacts = 0;
    rlx::PhoneDescription phone;
};

Content userSize()
{
    Content c{calendarText(), cardsText(), kAppointments, kContacts, {}};
    c.phone.calendarFirst = 1;
    c.phone.calendarLast = 500;
    c.phone.phonebookCapacity = 1000;
    return c;
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::remove(target);
            QFile::copy(path, target);
        }
    }
}

// One hash over every file of the phone and the store.
QByteArray fingerprint(const QString& phone, const QString& store)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList files;
    if (!phone.isEmpty()) {
        QDirIterator it(phone, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
    }
    if (!store.isEmpty())
        files << store;
    for (const QString& name : files) {
        QFile f(name);
        if (f.open(QIODevice::ReadOnly)) {
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
    }
    return hash.result();
}

void prepareProgram(outlook::PimStore& store, bool programLinks)
{
    auto& p = prog();
    p.reset();
    LanguageTexts::useEnglish(p.LanguageTexts);
    PLMADODB::CreateInitAndSetAllRS();
    logModul::LogInit(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);
    RLX::SetMobilePaths(p.MobilePaths);
    p.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    p.DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    p.TimeFormatName = QStringLiteral("hh:nn");
    p.UseRLX = 1;
    p.SaveTyp = 1;
    p.GlobalCommandSilent = -1;
    p.SyncTermine = 64;
    p.SyncTyp = 4;
    p.SyncZeitraum = 4;
    p.SyncTageWochenMonate = 3;
    p.SyncnaechstenAnzahl = 1;
    p.OutlookApp = store.application();
    p.OutlookAvailable = -1;
    p.OutlookName = QStringLiteral("Outlook");
    p.OLContactFolder = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(
        outlook::olFolderContacts);
    if (programLinks)
        Links::installServiceLinks();
}

double timedRun(outlook::PimStore& store, bool programLinks)
{
    prepareProgram(store, programLinks);
    const auto begin = std::chrono::steady_clock::now();
    AutoSync::SilendAutoSyncBoth();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    return took.count();
}

void silentBothSync(benchmark::State& state, bool programLinks, const Content& content = userSize())
{
    QTemporaryDir home;
    qputenv("CORVINA_HOME", home.path().toUtf8());
    platform::Clock::setManual(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    locale::setProfile(QStringLiteral("de-DE"));
    Registry_funktions::RegKeyEnsure(Registry_funktions::HKEY_LOCAL_MACHINE, Registry_funktions::SuiteKey, {});
    Registry_funktions::RegValueWrite(Registry_funktions::HKEY_LOCAL_MACHINE, Registry_funktions::SuiteKey,
                                      QStringLiteral("Port"), Registry_funktions::RegVariant(QStringLiteral("COM1")));
    // The pristine phone and store, copied for each round.
    const QString pristine = home.path() + QStringLiteral("/pristine");
    {
        rlx::PhoneImage::create(pristine + QStringLiteral("/phone"), content.phone);
        QFile ics(home.path() + QStringLiteral("/cal.ics")), vcf(home.path() + QStringLiteral("/cards.vcf"));
        ics.open(QIODevice::WriteOnly);
        ics.write(content.ics);
        ics.close();
        vcf.open(QIODevice::WriteOnly);
        vcf.write(content.vcf);
        vcf.close();
        outlook::PimStore store(pristine + QStringLiteral("/pim.sqlite"), true);
        QString error;
        if ((content.contacts > 0 && store.importVcf(vcf.fileName(), &error) != content.contacts)
            || (content.appointments > 0 && store.importIcs(ics.fileName(), &error) != content.appointments))
            state.SkipWithError("the store was not built");
    }
    double first = 1e9, rerun = 1e9;
    bool phoneChanged = false, storeChanged = false, incomplete = false;
    int rerunLogged = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dir = home.path() + QStringLiteral("/round%1").arg(round++);
        copyTree(pristine, dir);
        const QString phone = dir + QStringLiteral("/phone");
        const QString storeFile = dir + QStringLiteral("/pim.sqlite");
        rlx::registerServer(phone);
        {
            auto store = std::make_unique<outlook::PimStore>(storeFile);
            first = std::min(first, timedRun(*store, programLinks));
            // The notice of contacts left off a full phone is no error.
            if (prog().ProgramErrorCount > 0 || prog().TransferErrorCount > 0)
                incomplete = true;
        }
        {
            const QByteArray phoneBefore = fingerprint(phone, {}), storeBefore = fingerprint({}, storeFile);
            auto store = std::make_unique<outlook::PimStore>(storeFile);
            rerun = std::min(rerun, timedRun(*store, programLinks));
            // SYNC_BENCH_EXTRA_RERUNS=N repeats the re-run N more times, for a
            // profiler or a busy machine; the fastest counts.
            for (int k = qEnvironmentVariableIntValue("SYNC_BENCH_EXTRA_RERUNS"); k > 0; --k)
                rerun = std::min(rerun, timedRun(*store, programLinks));
            rerunLogged = std::max(rerunLogged, prog().CalendarLogRecordset->RecordCount()
                                                     + prog().ContactLogRecordset->RecordCount());
            store.reset();
            phoneChanged = phoneChanged || fingerprint(phone, {}) != phoneBefore;
            storeChanged = storeChanged || fingerprint({}, storeFile) != storeBefore;
        }
        prog().reset();
        rlx::unregisterServer();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first * 1000;
    state.counters["rerun_ms"] = rerun * 1000;
    state.counters["rerun_logged"] = rerunLogged;
    state.counters["phone_changed"] = phoneChanged;
    state.counters["store_changed"] = storeChanged;
    // Only the rounds without the program's links have time targets.
    fprintf(stderr,
            "%sfirst run %.3f s%s, re-run %.3f s%s, re-run logged %d, phone changed %d, store changed %d\n",
            programLinks ? "with the program's links: " : "", first, programLinks ? "" : " (target 1.5 s)",
            rerun, programLinks ? "" : " (target 0.2 s)", rerunLogged, int(phoneChanged), int(storeChanged));
    if (incomplete)
        state.SkipWithError("the first run logged an error");
    else if (phoneChanged || storeChanged)
        state.SkipWithError("the second run changed the phone or the store");
    // The times are judged by the checks that run this benchmark.
    platform::Clock::setSystem();
}

void BM_SilentBothSync(benchmark::State& state)
{
    silentBothSync(state, false);
}

void BM_ProgramSilentBothSync(benchmark::State& state)
{
    silentBothSync(state, true);
}

// Five rounds: the fastest of each run counts, so a busy machine does not
// decide the figures; a change of bytes in any round fails.
BENCHMARK(BM_SilentBothSync)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramSilentBothSync)->Unit(benchmark::kMillisecond)->Iterations(5);

// Entries that share a start time or a name, against as many that do not:
// 2,000 appointments or contacts, written to an empty phone with a place for
// each, then the re-run with nothing to do (its time is the counter
// rerun_ms), with the program's links, whose phone reads look each entry up
// in the store.
// SYNC_BENCH_GROUP=N sets another size, for a profiler.
int groupSize()
{
    const int n = qEnvironmentVariableIntValue("SYNC_BENCH_GROUP");
    return n > 0 ? n : 2000;
}
enum GroupKind { OrdinaryAppointments, AppointmentsAtOneStart, OrdinaryContacts, ContactsOfOneName };

Content groupContent(GroupKind kind)
{
    const int kGroup = groupSize();
    Content c;
    c.phone.calendarFirst = 1;
    c.phone.calendarLast = kGroup;
    c.phone.phonebookCapacity = kGroup;
    if (kind == OrdinaryAppointments || kind == AppointmentsAtOneStart) {
        c.appointments = kGroup;
        c.ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
        for (int i = 0; i < kGroup; ++i) {
            const bool one = kind == AppointmentsAtOneStart;
            const QDate day = QDate(2026, 1, 5).addDays(one ? 5 : i % 20);
            const QTime at = one ? QTime(10, 0) : QTime(8 + i / 20 % 10, i / 200 * 5);
            const QByteArray start = (day.toString(QStringLiteral("yyyyMMdd")) + u'T'
                                      + at.toString(QStringLiteral("hhmmss"))).toLatin1();
            const QByteArray end = (day.toString(QStringLiteral("yyyyMMdd")) + u'T'
                                    + at.addSecs(1800).toString(QStringLiteral("hhmmss"))).toLatin1();
            c.ics += "BEGIN:VEVENT\r\nUID:group-" + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\n";
            c.ics += "DTSTART:" + start + "\r\nDTEND:" + end + "\r\nSUMMARY:Meeting " + QByteArray::number(i)
                     + "\r\nEND:VEVENT\r\n";
        }
        c.ics += "END:VCALENDAR\r\n";
    } else {
        c.contacts = kGroup;
        for (int i = 0; i < kGroup; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray name = kind == ContactsOfOneName ? "Smith;John" : "Name" + n + ";Given" + n;
            c.vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + name + ";;;\r\nFN:x\r\nTEL;TYPE=CELL:+49 171 " + n
                     + "\r\nUID:group-" + n + "\r\nEND:VCARD\r\n";
        }
    }
    return c;
}

void BM_GroupRerun(benchmark::State& state)
{
    silentBothSync(state, true, groupContent(GroupKind(state.range(0))));
}
BENCHMARK(BM_GroupRerun)
    ->ArgName("kind")
    ->Arg(OrdinaryAppointments)
    ->Arg(AppointmentsAtOneStart)
    ->Arg(OrdinaryContacts)
    ->Arg(ContactsOfOneName)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
