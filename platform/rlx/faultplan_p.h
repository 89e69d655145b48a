#pragma once
// The image's fault plan (faults.txt): which calls fail with which result,
// when the server goes away, which creations fail. One rule per line:
//
//   <Method>|*[ index=<n>][ file=<name>][ after=<n>][ times=<n>] hr=<code>
//   gone[ after=<n>]
//   create[ class=ATCPhone|RLXPorts|RLXFileStore][ after=<n>][ times=<n>] hr=<code>
//
// after=N lets the first N matching calls pass; times=N fails N calls and
// then removes the rule. The counters live in the file, so a plan works
// across processes.

#include "platform/com/hresult.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace rlx::detail {

class ImageSession;

// A call as the fault plan matches it; the server fills in the method.
struct FaultCall {
    FaultCall(std::optional<int32_t> i = std::nullopt, QString p = {}) : index(i), path(std::move(p)) {}
    QLatin1StringView method;
    std::optional<int32_t> index; // the calendar index argument
    QString path;                 // a path argument, whose file-name part counts
    // The file-name part of the path: what a rule's file= names.
    QStringView file() const { return QStringView(path).sliced(path.lastIndexOf(u'\\') + 1); }
};

// One rule in its written form ("ReadCalendarEntry index=3 hr=ATC_E_NOTFOUND"),
// or an error text.
std::optional<QString> normalizeRule(const QString& line, QString* error);
// A result by hex value ("0x80042016") or by name ("ATC_E_NOTFOUND").
std::optional<com::HRESULT> parseResult(const QString& text);

// What the plan says about a call (S_OK: it passes). A firing "gone" rule
// raises the image's generation and answers RPC_S_SERVER_UNAVAILABLE.
com::HRESULT checkCallFaults(ImageSession& session, const FaultCall& call);
// What the plan says about creating an object of a class.
com::HRESULT checkCreateFaults(ImageSession& session, const QString& className);

// The lines of faults.txt (comments included) and the rules alone.
QStringList readPlanLines(ImageSession& session);
bool writePlanLines(ImageSession& session, const QStringList& lines);

} // namespace rlx::detail
