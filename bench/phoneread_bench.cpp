// Reading a whole phone, as the read commands do: 500 calendar entries
// through the phone-command link and 1,000 contacts through the file store,
// into the grid tables, behind the progress window. The fastest read of both
// is reported (fastest_ms) for check_phoneread.cmake.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/links/status_progress.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

namespace {

// Builds a simulated phone in a temporary folder, filled from two text builders, registers it as
// the server and times the calendar and contact reads against it. The phone is built once, while
// the program state and its tables are set up again before each timed round. A window shared by
// the rounds counts the texts it is given. Row counts are checked after each round with the clock
// stopped, the step count once after the last.
constexpr int kCalendar = 500;
constexpr int kContacts = 1000;

// The progress window itself, counting the steps it showed.
struct Window : Links::StatusProgress {
    // Counts calls, so a text set twice counts twice; passing each on to the base keeps the
    // window's own work in the measured time.
    int steps = 0;
    void SetText(const QString& text) override
    {
        ++steps;
        StatusProgress::SetText(text);
    }
};

// Days stay within 1 to 28, so each date exists in its month: entry 13 gives month 1 + 1 and day 1
// + 13, hence 20260214. Dates repeat after 84 entries; the number in the description keeps the
// entries distinct.
QString entry(int i)
{
    const QString day = QStringLiteral("2026%1%2")
                            .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nCATEGORIES:MEETING\r\n"
                          "DTSTART:%1T100000\r\nDTEND:%1T110000\r\nDESCRIPTION:Meeting %2\r\n"
                          "END:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(day)
        .arg(i);
}

QString card(int i)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:Name%1;First%1\r\nTEL;HOME:0228 %1\r\n"
                          "TEL;CELL:+49 170 %1\r\nADR;HOME:;;Street %1;Bonn;;53111;\r\nEND:VCARD\r\n")
        .arg(i);
}

void BM_ReadWholePhone(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("CORVINA_HOME", home.path().toUtf8());
    const QString dir = home.path() + QStringLiteral("/phone");
    rlx::PhoneDescription d;
    d.calendarFirst = 1;
    d.calendarLast = kCalendar;
    d.phonebookCapacity = kContacts;
    auto image = rlx::PhoneImage::create(dir, d);
    for (int i = 1; i <= kCalendar; ++i)
        image.addCalendarEntry(i, entry(i));
    for (int i = 0; i < kContacts; ++i)
        image.addCard(card(i));
    rlx::registerServer(dir);
    Registry_funktions::RegKeyEnsure(Registry_funktions::HKEY_LOCAL_MACHINE, Registry_funktions::SuiteKey,
                                     {});
    Registry_funktions::RegValueWrite(Registry_funktions::HKEY_LOCAL_MACHINE, Registry_funktions::SuiteKey,
                                      QStringLiteral("Port"),
                                      Registry_funktions::RegVariant(QStringLiteral("COM1")));

    Window window;
    // In seconds and far above a real read, so the first round replaces it; 0.25 would be reported
    // as 250 ms.
    double fastest = 1e9;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Must come first, as the lines below fill members of the state it resets.
        prog().reset();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        PLMADODB::CreateInitAndSetAllRS();
        RLX::SetMobilePaths(prog().MobilePaths);
        prog().SaveTyp = 1;
        Mobile::setProgressWindow(&window);
        // Without this the rounds would add up, and 500 steps in each of three would already pass
        // the check for 1,500.
        window.steps = 0;
        state.ResumeTiming();

        // Timed by hand because the library reports an average over the rounds, not the fastest.
        const auto begin = std::chrono::steady_clock::now();
        const bool calendar = Mobile::vCalReadMobile(0);
        const bool contacts = Mobile::vCardReadMobile(0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;

        state.PauseTiming();
        fastest = std::min(fastest, took.count());
        steps = window.steps;
        if (!calendar || !contacts || prog().CalendarGridRecordset->RecordCount() != kCalendar ||
            prog().ContactGridRecordset->RecordCount() != kContacts)
            state.SkipWithError("the phone was not read whole");
        state.ResumeTiming();
    }
    state.counters["fastest_ms"] = fastest * 1000;
    state.counters["progress_steps"] = steps;
    // Every place and every file is one step of the progress window.
    if (steps < kCalendar + kContacts)
        state.SkipWithError("the progress window did not advance per entry");
    prog().reset();
    // Comes before the temporary folder holding the phone is removed on return.
    rlx::unregisterServer();
}
BENCHMARK(BM_ReadWholePhone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
