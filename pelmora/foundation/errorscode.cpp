/*
 * Turns a raised error into a kept record and, while the routine is switched on, into an error
 * box, a trace item and a log row. The three public handlers differ only in the Box value they
 * pass to report(), which records first, then calls runRoutine() and last the sink. runRoutine()
 * finds the text and the side effect by number, carries out the effect and only then decides on
 * the box. UserAction, ReportSubject and OneErrorBox are scope objects that change the one State
 * behind st(), and so shape what a report made meanwhile says or shows.
 */
#include "pelmora/foundation/errorscode.h"

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "platform/com/hresult.h"
#include "platform/com/phone_results.h"
#include "platform/msgbox/msgbox.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace ErrorsCode {
namespace {

// The reports kept for a look at the newest: a long run keeps no more.
constexpr std::size_t kKeptReports = 1000;

// The action and subject pointers are the tops of two stacks linked through m_outer. They point at
// objects owned by the callers' scopes, and the main window is borrowed as well.
struct State {
    Sink sink;
    std::deque<Report> reports;
    bool routine = false;
    MainWindowLink* mainWindow = nullptr;
    UserAction* action = nullptr;
    ReportSubject* subject = nullptr;
    // Open OneErrorBox scopes, and whether a box was shown within them.
    int oneBoxScopes = 0;
    bool boxShownInScope = false;
};

// The state is built at the first call, so code that runs during static initialization can already
// report.
State& st()
{
    static State s;
    return s;
}

constexpr int32_t hr(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// The codes are written as unsigned hex values beyond the range of int32_t, so the number is
// converted to unsigned for the comparison.
bool isOneOf(int32_t number, std::initializer_list<uint32_t> codes)
{
    return std::find(codes.begin(), codes.end(), static_cast<uint32_t>(number)) != codes.end();
}

QString texts(std::initializer_list<int> ids)
{
    QStringList parts;
    for (int id : ids)
        parts << prog().LanguageTexts[id];
    return parts.join(QStringLiteral("\r\n"));
}

// What a number asks of the program besides its text.
enum class Effect { None, DisableClearTool, ReleasePhone, SuppressBoxes };

// Whether a number's text tells, besides what failed, a cause ("Possible
// cause: ...") and what to do ("Please ...").
struct Tells {
    bool cause = false;
    bool advice = false;
};
constexpr Tells kCause{true, false};
constexpr Tells kCauseAndAdvice{true, true};

struct Explanation {
    QString text;
    Effect effect = Effect::None;
    Tells tells;
};

// The first match wins. The function only names the effect and leaves carrying it out to
// runRoutine(), which is why ErrorHandlerText() can use it freely.
Explanation explain(int32_t number, const QString& modul)
{
    if (number == AppErrorCode::OutlookNotOpened)
        return {texts({714, 715, 716}), Effect::None, kCauseAndAdvice};
    if (number == vb::err::RemoteServerGone)
        return {texts({717, 718, 719}), Effect::ReleasePhone, kCauseAndAdvice};
    if (isOneOf(number, {0x8004A001, 0x8004A004, 0x8004A002, 0x8004B001, 0x80048001, 0x80070050, 0x80030002,
                         0x8007000E, 0x80030070, 0x80004005, 0x8007041C, 0x8007001A, 0x8007006F}))
        return {texts({723, 713}), Effect::DisableClearTool, kCause};
    if (number == hr(0x80010001))
        return {texts({724, 713}), Effect::DisableClearTool, kCause};
    if (number == hr(0x80070005)) {
        if (modul == QLatin1String("RLX") && prog().MobileModel == QLatin1String("KV62"))
            return {texts({720, 721}), Effect::None, kCause};
        return {texts({726}), Effect::None, Tells{}};
    }
    if (number == hr(0x80070002))
        return {texts({711, 712}), Effect::DisableClearTool, kCause};
    if (isOneOf(number, {0x98A4011D, 0xA504011D}))
        return {texts({714, 715, 716}), Effect::SuppressBoxes, kCauseAndAdvice};
    if (isOneOf(number, {0x8E64010F, 0x9494010F, 0x98B4010F, 0x9074010F, 0xBDC4010F, 0xC1E4010F, 0xC824010F,
                         0xC404010F, 0xCE54010F, 0xD274010F}))
        return {texts({714, 715}), Effect::None, kCause};
    // This range must stay last, because it also holds codes handled above: 0x80070005 is
    // -2147024891. The program's own numbers from -1988 down to -1996 lie above -2001 and so get
    // no explanation, like positive numbers not named above.
    if (number >= -2147483647 && number <= -2001)
        return {texts({722}), Effect::None, Tells{}};
    return {};
}

// The explanation as the handler shows it: a result of the phone server is
// shown by its name alone, which tells neither cause nor advice.
Explanation shownExplanation(int32_t number, const QString& modul)
{
    Explanation shown = explain(number, modul);
    // Only the text and the tells are replaced. The effect found by number stays, so a named phone
    // result can still disable the tool or release the phone.
    if (modul == QLatin1String("ATC")) {
        const QString name = ATCErrorName(number);
        if (!name.isEmpty())
            shown = {name, shown.effect, Tells{}};
    }
    return shown;
}

// The code that the server names by its own number.
constexpr uint32_t kUnnamedAtcCode = 0x80042229;

// Whether the error's description is its raiser's own words (a phone that
// is not there, a port the PC lacks), which name the cause, rather than a
// text the runtime gives every error of its number.
bool describedByRaiser(const vb::Error& error)
{
    // An empty description, the generic automation text and the two standard texts for the number
    // say nothing beyond the number itself, so they do not count as a cause.
    const QString& d = error.Description;
    return !d.isEmpty() && d != QLatin1String("Automation error") && d != vb::standardDescription(error.Number) &&
           d != com::systemMessage(error.Number);
}

// Gives up this one reference; the object lives on as long as another shared_ptr holds it.
template <class T> void releasePhone(std::shared_ptr<T>& ref) noexcept
{
    ref.reset();
}

// Swallows whatever the step throws, so that the steps after it still run.
template <class Step> void guarded(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

// Shown gives box, trace and log; Told gives trace and log without the box; ShownNotLogged gives
// the box alone. The side effects of the number take place in all three cases.
enum class Box { Shown, Told, ShownNotLogged };

void runRoutine(const vb::Error& error, const QString& modul, const QString& proc, const QString& extra, Box box)
{
    ProgramState& p = prog();
    const int32_t number = error.Number;
    const QString numberText = QString::number(number);

    const Explanation shown = shownExplanation(number, modul);
    QString text = shown.text;
    switch (shown.effect) {
    case Effect::ReleasePhone:
        guarded([&] {
            if (st().mainWindow) {
                st().mainWindow->disableClearTool();
                st().mainWindow->showPhoneOffline();
            }
        });
        // The references are dropped before the box opens, so code that runs while the box waits
        // no longer finds the phone objects here.
        releasePhone(p.RLXFileStore);
        releasePhone(p.ATCObject);
        break;
    case Effect::DisableClearTool:
        guarded([&] {
            if (st().mainWindow)
                st().mainWindow->disableClearTool();
        });
        break;
    // The count rises before the box condition below is tested. Going from 0 to 1, it already
    // keeps back the box of the very error that raised it.
    case Effect::SuppressBoxes:
        // Stops at the top of its range rather than overflowing.
        if (p.ErrorBoxSuppressCount < INT16_MAX)
            ++p.ErrorBoxSuppressCount;
        break;
    case Effect::None: break;
    }

    if (!extra.isEmpty())
        text += QStringLiteral("\r\n") + extra;

    if (p.GlobalCanBeUnload == 0)
        p.GlobalCanBeUnload = -1;

    // A box needs all of these: the caller has not told the user, no box was shown yet in an open
    // OneErrorBox scope, the program is not silent, the description holds no "~", and the suppress
    // count is 0.
    const bool toldInScope = st().oneBoxScopes > 0 && st().boxShownInScope;
    if (box != Box::Told && !toldInScope && p.GlobalCommandSilent == 0 && !error.Description.contains(u'~') &&
        p.ErrorBoxSuppressCount == 0) {
        // Marked before the box opens, so an error reported while it is still open finds the mark
        // and shows no second one. A box that fails to open counts as shown too. Outside a scope
        // the mark stays false.
        st().boxShownInScope = st().oneBoxScopes > 0;
        // A box that cannot be shown must not keep the error out of the trace and the log.
        guarded([&] {
            const QString crlf = QStringLiteral("\r\n");
            QString message = p.LanguageTexts[480] + text + crlf + crlf + p.LanguageTexts[482] + numberText + crlf +
                              error.Description + crlf;
            const bool causeNamed = shown.tells.cause || describedByRaiser(error);
            if (const QString action = userActionText(causeNamed, shown.tells.advice); !action.isEmpty())
                message += crlf + action + crlf;
            msgbox::MsgBox(message, msgbox::vbOKOnly | msgbox::vbExclamation, p.LanguageTexts[449]);
            // The link is read again after the box has closed, since the main window may have gone
            // in the meantime.
            if (MainWindowLink* link = st().mainWindow; link && link->isVisibleAndEnabled())
                link->setFocus();
        });
    }

    if (box == Box::ShownNotLogged)
        return;
    // The text passed on holds the explanation and the extra, but not the lines of the UserAction,
    // which went into the box message only.
    Allgemein::TraceErrorItem(modul, proc, numberText, text);
    logModul::LogErrorRecord(error, text, p.ProgramErrorCount, modul, proc);
}

} // namespace

QString ATCErrorName(int32_t number)
{
    // The one code without a name comes back as its signed decimal, 0x80042229 as "-2147212759".
    const auto code = static_cast<uint32_t>(number);
    if (code == kUnnamedAtcCode)
        return QString::number(number);
    // The phone's results are named from the fixed table, never from what
    // some library registered.
    return com::phoneResultName(number);
}

QString ErrorHandlerText(int32_t number, const QString& modul)
{
    // Uses the same lookup as the box, so both give the same explanation; the extra text of a
    // report is not part of it.
    return shownExplanation(number, modul).text;
}

namespace {

void report(const vb::Error& error, const QString& modul, const QString& proc, const QString& extra,
            Box box) noexcept
{
    // Number 0 means no error, so nothing is recorded, shown or passed to the sink.
    if (error.Number == 0)
        return;
    guarded([&] {
        // The subject's text is made once, here, so the record, the box, the log and the sink all
        // get the same words. An extra given by the caller wins over it.
        const QString told = extra.isEmpty() && st().subject ? st().subject->text() : extra;
        Report r{error, modul, proc, told};
        st().reports.push_back(r);
        // With 1000 reports held, the next one makes 1001 and the oldest is dropped.
        if (st().reports.size() > kKeptReports)
            st().reports.pop_front();
        if (st().routine)
            runRoutine(error, modul, proc, told, box);
        if (st().sink)
            st().sink(r);
    });
}

} // namespace

void ErrorHandler(const vb::Error& error, const QString& modul, const QString& proc,
                  const QString& extra) noexcept
{
    report(error, modul, proc, extra, Box::Shown);
}

void ErrorToldByCaller(const vb::Error& error, const QString& modul, const QString& proc,
                       const QString& extra) noexcept
{
    report(error, modul, proc, extra, Box::Told);
}

void TransferFailed(const vb::Error& error, const QString& modul, const QString& proc,
                    const QString& extra) noexcept
{
    report(error, modul, proc, extra, Box::ShownNotLogged);
}

UserAction::UserAction(QString what, QString cause, QString advice)
    : m_what(std::move(what)), m_cause(std::move(cause)), m_advice(std::move(advice)), m_outer(st().action)
{
    // The outer action was saved in the initializer list before this line replaces it. Actions
    // must end in the reverse order of their start, or the pointer would name one that is gone.
    st().action = this;
}

UserAction::~UserAction()
{
    st().action = m_outer;
}

ReportSubject::ReportSubject(QString text) : m_text(std::move(text)), m_outer(st().subject)
{
    // Subjects nest as actions do: the outer one is kept in m_outer and put back by the
    // destructor.
    st().subject = this;
}

ReportSubject::~ReportSubject()
{
    st().subject = m_outer;
}

QString reportSubject()
{
    return st().subject ? st().subject->text() : QString();
}

OneErrorBox::OneErrorBox()
{
    // Only the outermost scope clears the mark. A nested scope shares it, so a box shown before
    // the inner scope began still counts inside it.
    if (st().oneBoxScopes++ == 0)
        st().boxShownInScope = false;
}

OneErrorBox::~OneErrorBox()
{
    --st().oneBoxScopes;
}

QString userActionText(bool causeNamed, bool adviceGiven)
{
    const UserAction* action = st().action;
    if (!action)
        return {};
    // A maker, when given, replaces the stored text and is called through its pointer, so it must
    // still exist at this point.
    QStringList lines{action->m_makeWhat ? action->m_makeWhat(action->m_whatMaker) : action->m_what};
    if (!causeNamed)
        lines << action->m_cause;
    if (!adviceGiven)
        lines << action->m_advice;
    // Empty parts are taken out so that they leave no blank lines. If nothing remains, the result
    // is empty and the box adds no section for it.
    lines.removeAll(QString());
    return lines.join(QStringLiteral("\r\n"));
}

void installErrorRoutine(bool on)
{
    st().routine = on;
}

void setMainWindowLink(MainWindowLink* link)
{
    // As a local static this is made at the first call only, however often the link is changed.
    static const ClearOnReset clear([] { st().mainWindow = nullptr; });
    st().mainWindow = link;
}

void setSink(Sink sink)
{
    static const ClearOnReset clear([] { st().sink = nullptr; });
    st().sink = std::move(sink);
}

const std::deque<Report>& reports()
{
    // This is the live record, not a copy: later reports and clearReports() change what the caller
    // sees.
    return st().reports;
}

void clearReports()
{
    st().reports.clear();
}

} // namespace ErrorsCode
