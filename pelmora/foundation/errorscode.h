#pragma once
// The one error routine of Pelmora and the trap that feeds it.
//
// A procedure that traps its own errors wraps its body in trapped(): any
// error raised inside is handed to ErrorsCode::ErrorHandler with the
// procedure's module and name, and the procedure returns its fallback.
// Procedures whose result is "what it held at the failure" keep the result
// in a local that the body writes, and return that local after the trap.

#include "platform/errors/vberror.h"

#include <QString>

#include <cstdint>

#include <deque>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace ErrorsCode {

struct Report {
    vb::Error error;
    QString modul;
    QString proc;
    QString extra;
};

// The numbers the program raises itself.
namespace AppErrorCode {
inline constexpr int32_t OutlookNotOpened = -1987;
inline constexpr int32_t ContactNotFoundOnPhone = -1988;
inline constexpr int32_t NoTableSupport = -1989;
inline constexpr int32_t NoPhoneCommandObject = -1990;
inline constexpr int32_t UnsupportedUtf8Sequence = -1991;
inline constexpr int32_t UnknownCalendarProperty = -1993;
inline constexpr int32_t UnknownCalendarCategories = -1994;
inline constexpr int32_t EndLineMismatch = -1995;
inline constexpr int32_t BeginLineMismatch = -1996;
} // namespace AppErrorCode

// Hands a trapped error to the user, the trace server and the error log.
// Every report is recorded (reports(): the newest 1000); the box, trace and
// log steps run once the error routine is installed (the program does so at
// start-up), so tests of other modules see only the record. Nothing escapes it.
void ErrorHandler(const vb::Error& error, const QString& modul, const QString& proc,
                  const QString& extra = {}) noexcept;

// An error the caller has told the user already in words of its own: it
// is recorded, traced and logged as ErrorHandler does, without the box.
void ErrorToldByCaller(const vb::Error& error, const QString& modul, const QString& proc,
                       const QString& extra = {}) noexcept;

// A failed transfer of an entry, which the caller writes to the transfer
// log: shown and acted on as ErrorHandler does, but neither traced nor
// written to the error log, so it never counts as a program error.
void TransferFailed(const vb::Error& error, const QString& modul, const QString& proc,
                    const QString& extra = {}) noexcept;

// What the program is doing for the user while an operation runs: an error
// box shown meanwhile adds, after its own text, the entry and the action
// that failed (`what`, with what became of the change), the cause the
// program supposes (`cause`) and what the user can do (`advice`), each
// sentences of their own. Where the error's own text names a cause, the
// supposed one is left out, and where it says what to do, the advice too:
// a box gives one cause and one advice. Scoped; the innermost one counts.
// The error log keeps the error's own text.
class UserAction {
public:
    UserAction(QString what, QString cause, QString advice);
    // `what` made by `makeWhat` (which outlives the action) only when a box
    // asks for it: an action of each entry of a long read costs no text.
    template <class MakeWhat>
        requires std::is_invocable_r_v<QString, const MakeWhat&>
    UserAction(const MakeWhat* makeWhat, QString cause, QString advice)
        : UserAction(QString(), std::move(cause), std::move(advice))
    {
        m_whatMaker = makeWhat;
        m_makeWhat = [](const void* maker) -> QString { return (*static_cast<const MakeWhat*>(maker))(); };
    }
    ~UserAction();
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

private:
    QString m_what;
    QString m_cause;
    QString m_advice;
    UserAction* m_outer;
    const void* m_whatMaker = nullptr;
    QString (*m_makeWhat)(const void*) = nullptr;
    friend QString userActionText(bool, bool);
};
// The lines the innermost action adds to an error box whose own text names
// a cause (`causeNamed`) or says what to do (`adviceGiven`); empty without
// an action.
QString userActionText(bool causeNamed, bool adviceGiven);

// What a report made while a step runs is about, when the procedure that
// reports does not know it (a reader given a text, not the phone's file it
// came from): a report without an extra text of its own takes this one, in
// the box, the trace, the error log and the error output alike. Scoped; the
// innermost one counts.
class ReportSubject {
public:
    explicit ReportSubject(QString text);
    // The text made by `makeText` (which outlives the subject) only when a
    // report asks for it: a subject of each entry of a long read costs none.
    template <class MakeText>
        requires std::is_invocable_r_v<QString, const MakeText&>
    explicit ReportSubject(const MakeText* makeText) : ReportSubject(QString())
    {
        m_textMaker = makeText;
        m_makeText = [](const void* maker) -> QString { return (*static_cast<const MakeText*>(maker))(); };
    }
    ~ReportSubject();
    ReportSubject(const ReportSubject&) = delete;
    ReportSubject& operator=(const ReportSubject&) = delete;
    QString text() const { return m_makeText ? m_makeText(m_textMaker) : m_text; }

private:
    QString m_text;
    ReportSubject* m_outer;
    const void* m_textMaker = nullptr;
    QString (*m_makeText)(const void*) = nullptr;
};
// The innermost subject's text; empty outside every ReportSubject.
QString reportSubject();

// Within its scope an error box is shown for the first error only: a
// command that goes on after a failure (a read of both kinds) tells the
// user once. The later errors are traced and logged as ever. Scoped.
class OneErrorBox {
public:
    OneErrorBox();
    ~OneErrorBox();
    OneErrorBox(const OneErrorBox&) = delete;
    OneErrorBox& operator=(const OneErrorBox&) = delete;
};

// Switches the full error routine on or off.
void installErrorRoutine(bool on = true);

// The handler's explanation of an error number (several language texts joined
// by CR LF, or the empty text), without side effects. `modul` picks the phone
// server's result names ("ATC") and the access-denied texts ("RLX").
QString ErrorHandlerText(int32_t number, const QString& modul);

// The name of a result code of the phone server (0x80042229 as its decimal
// number); empty for any other code.
QString ATCErrorName(int32_t number);

// What the error routine asks of the main window. The main window provides
// it; without it (early start-up, tests) those steps are left out.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual bool isVisibleAndEnabled() const = 0;
    virtual void setFocus() = 0;
    // Disables the tool PLMClearMobileCal of the band PLMTools.
    virtual void disableClearTool() = 0;
    // The phone's server has gone: the status bar shows the phone offline,
    // already while the box tells so.
    virtual void showPhoneOffline() {}
};
void setMainWindowLink(MainWindowLink* link);

// Where reports go besides the record.
using Sink = std::function<void(const Report&)>;
void setSink(Sink sink);

// The newest reports of the run (at most 1000), oldest first, for tests.
const std::deque<Report>& reports();
void clearReports();

} // namespace ErrorsCode

// Runs body; on any error reports it and returns fallback. Nothing escapes.
template <class T, class Body>
T trapped(const char* modul, const char* proc, T fallback, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        try {
            ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), QString::fromUtf8(modul),
                                     QString::fromUtf8(proc));
        } catch (...) {
        }
        return fallback;
    }
}

// The same for procedures without a result; true when the body completed.
template <class Body> bool trappedVoid(const char* modul, const char* proc, Body&& body) noexcept
{
    return trapped(modul, proc, false, [&] {
        std::forward<Body>(body)();
        return true;
    });
}
