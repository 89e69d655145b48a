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

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace ErrorsCode {

struct Report {
    vb::Error error;
    QString modul;
    QString proc;
    QString extra;
};

void ErrorHandler(const vb::Error& error, const QString& modul, const QString& proc,
                  const QString& extra = {});

// Where reports go. The full error routine installs itself here; until then
// (and in tests of the pure helpers) reports are only recorded.
using Sink = std::function<void(const Report&)>;
void setSink(Sink sink);

// Every report of the run, in order (kept for tests and the error log).
const std::vector<Report>& reports();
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
template <class Body>
bool trappedVoid(const char* modul, const char* proc, Body&& body) noexcept
{
    return trapped(modul, proc, false, [&] {
        std::forward<Body>(body)();
        return true;
    });
}
