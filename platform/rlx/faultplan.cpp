/*
 * Decides from a text plan stored in the image whether a call or an object creation goes through
 * or gets a result chosen by a rule. Both checks run through evaluate, which reads the lines,
 * parses them in order, asks the caller's predicate which rules apply and writes the lines back
 * once a rule has matched. Counters last between calls only as text, so whatever ruleText writes
 * must be readable by parseRule. The session's planFileThere flag spares repeated looks for an
 * absent plan, and writePlanLines resets it.
 */
#include "platform/rlx/faultplan_p.h"

#include "platform/rlx/image_p.h"
#include "platform/rlx/rlx.h"

#include <QRegularExpression>

namespace rlx::detail {

std::optional<com::HRESULT> parseResult(const QString& text)
{
    // Text with the 0x prefix is never tried as a name: bad digits, no digits or more than 32 bits
    // give nullopt.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const uint32_t bits = text.mid(2).toUInt(&ok, 16);
        if (ok && text.size() > 2)
            return com::hr(bits);
        return std::nullopt;
    }
    return com::resultFromName(text);
}

namespace {

// The spelling here must equal what the server passes as the call's method, because
// checkCallFaults compares with case while the plan's author may use any case.
const char* const kMethods[] = {
    "SetPort",      "SetSMSOptions", "GetManufacturer",   "GetPhoneName",       "GetRange",
    "SetSoundMode", "SetRingTone",   "WriteMelody",       "PlayRingTone",       "StopRingTone",
    "ReadPicture",  "WritePicture",  "ReadCalendarEntry", "WriteCalendarEntry", "DeleteCalendarEntry",
    "GetSoundMode", "GetRingTone",   "SetLanguage",       "GetPortList",        "DeleteFile",
    "ListFiles",    "OpenFile",      "WriteFile",
};
const char* const kClasses[] = {"ATCPhone", "RLXPorts", "RLXFileStore"};

enum class Kind { Call, Gone, Create };

struct Rule {
    Kind kind = Kind::Call;
    QString method; // "*" for every method
    // Unset matches a call with any index or none.
    std::optional<int32_t> index;
    QString file;
    QString className;
    // Matching calls still to be let through before the rule fires.
    int64_t after = 0;
    // Unset means the rule never runs out.
    std::optional<int64_t> times;
    // The result as typed, so that a rewritten rule keeps its name or hex form; empty marks a
    // missing hr=.
    QString hrText;
    com::HRESULT hr = com::S_OK;
};

template <size_t N> QString canonical(const char* const (&names)[N], const QString& name)
{
    for (const char* known : names)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    return {};
}

// The first word fixes the kind, which then decides the keys allowed. Blanks separate tokens, so
// no value can hold one: "file=a b.vcf" fails at "b.vcf".
std::optional<Rule> parseRule(const QString& line, QString* error)
{
    const auto fail = [&](const QString& why) -> std::optional<Rule> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return fail(QStringLiteral("empty rule"));
    Rule rule;
    const QString& head = tokens[0];
    if (head.compare(QLatin1String("gone"), Qt::CaseInsensitive) == 0) {
        rule.kind = Kind::Gone;
    } else if (head.compare(QLatin1String("create"), Qt::CaseInsensitive) == 0) {
        rule.kind = Kind::Create;
    } else if (head == u"*") {
        rule.method = head;
    } else {
        rule.method = canonical(kMethods, head);
        if (rule.method.isEmpty())
            return fail(QStringLiteral("unknown method \"%1\"").arg(head));
    }
    QStringList seen;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const qsizetype eq = tokens[i].indexOf(u'=');
        // Refuses a token without "=" and one with an empty key; later "=" signs belong to the
        // value.
        if (eq <= 0)
            return fail(QStringLiteral("\"%1\" is not key=value").arg(tokens[i]));
        const QString key = tokens[i].left(eq).toLower();
        const QString value = tokens[i].mid(eq + 1);
        if (seen.contains(key))
            return fail(QStringLiteral("\"%1\" given twice").arg(key));
        seen << key;
        bool ok = false;
        if (key == u"after" || key == u"times") {
            const int64_t n = value.toLongLong(&ok);
            // times=0 must be refused: evaluate decrements before comparing with 0, so the count
            // would go to -1 and the rule would never be removed.
            if (!ok || n < (key == u"times" ? 1 : 0))
                return fail(QStringLiteral("bad count \"%1\"").arg(tokens[i]));
            if (key == u"after")
                rule.after = n;
            else if (rule.kind == Kind::Gone)
                return fail(QStringLiteral("gone takes no times="));
            else
                rule.times = n;
        } else if (key == u"index" && rule.kind == Kind::Call) {
            rule.index = value.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("bad index \"%1\"").arg(value));
        } else if (key == u"file" && rule.kind == Kind::Call && !value.isEmpty()) {
            rule.file = value;
        } else if (key == u"class" && rule.kind == Kind::Create) {
            rule.className = canonical(kClasses, value);
            if (rule.className.isEmpty())
                return fail(QStringLiteral("unknown class \"%1\"").arg(value));
        } else if (key == u"hr" && rule.kind != Kind::Gone) {
            const auto r = parseResult(value);
            if (!r)
                return fail(QStringLiteral("unknown result \"%1\"").arg(value));
            rule.hr = *r;
            rule.hrText = value;
        } else {
            // An empty file= also ends here, since an empty name in the rule stands for no
            // condition.
            return fail(QStringLiteral("\"%1\" does not belong in this rule").arg(tokens[i]));
        }
    }
    if (rule.kind != Kind::Gone && rule.hrText.isEmpty())
        return fail(QStringLiteral("hr= is missing"));
    return rule;
}

// Writes a rule in canonical spelling and key order. A spent after= is left out, as 0 is the
// default: "setport after=1 hr=0x80004005" becomes "SetPort hr=0x80004005" after one match.
QString ruleText(const Rule& rule)
{
    QStringList parts;
    parts << (rule.kind == Kind::Gone     ? QStringLiteral("gone")
              : rule.kind == Kind::Create ? QStringLiteral("create")
                                          : rule.method);
    if (!rule.className.isEmpty())
        parts << QStringLiteral("class=") + rule.className;
    if (rule.index)
        parts << QStringLiteral("index=%1").arg(*rule.index);
    if (!rule.file.isEmpty())
        parts << QStringLiteral("file=") + rule.file;
    if (rule.after > 0)
        parts << QStringLiteral("after=%1").arg(rule.after);
    if (rule.times)
        parts << QStringLiteral("times=%1").arg(*rule.times);
    if (rule.kind != Kind::Gone)
        parts << QStringLiteral("hr=") + rule.hrText;
    return parts.join(u' ');
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(u'#');
}

const QString kPlanFile = QStringLiteral("faults.txt");

// Runs the plan for one call or creation: rules that match count down their
// after= and the first one due fires.
template <class Matches> com::HRESULT evaluate(ImageSession& session, Matches matches)
{
    // Most images have no plan: one look serves the sessions of a hold of
    // the lock.
    std::optional<bool>& there = session.planFileThere();
    // An unset flag differs from false, so the first call still looks.
    if (there == false)
        return com::S_OK;
    if (const FsStatus plan = session.check(kPlanFile); plan != FsStatus::Ok) {
        // A failed look proves nothing about the file, so it is not remembered and the next call
        // looks again.
        if (plan != FsStatus::Failed)
            there = false;
        return com::S_OK;
    }
    QStringList lines = readPlanLines(session);
    bool changed = false;
    bool gone = false;
    com::HRESULT result = com::S_OK;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isComment(lines[i]))
            continue;
        auto rule = parseRule(lines[i], nullptr);
        // Lines that do not parse are passed over and stay in the plan unchanged.
        if (!rule || !matches(*rule))
            continue;
        changed = true;
        // Counting down does not end the loop, so later rules see the same call and one of them
        // may fire. With after=2, two matches take the count to 0 and the third fires.
        if (rule->after > 0) {
            --rule->after;
            lines[i] = ruleText(*rule);
            continue;
        }
        if (rule->kind == Kind::Gone) {
            lines.removeAt(i);
            gone = true;
            result = com::RPC_S_SERVER_UNAVAILABLE;
            break;
        }
        // times=2 is rewritten as times=1 at the first firing, and the line is removed at the
        // second. Rules below the one that fires do not count this call.
        if (rule->times && --*rule->times == 0)
            lines.removeAt(i);
        else
            lines[i] = ruleText(*rule);
        result = rule->hr;
        break;
    }
    if (changed)
        writePlanLines(session, lines);
    if (gone) {
        session.settings().set(QStringLiteral("generation"), session.generation() + 1);
        session.saveSettings();
    }
    return result;
}

} // namespace

std::optional<QString> normalizeRule(const QString& line, QString* error)
{
    // Comments and blank lines come back unchanged, so a whole plan can be passed through line by
    // line.
    if (isComment(line))
        return line;
    const auto rule = parseRule(line, error);
    if (!rule)
        return std::nullopt;
    return ruleText(*rule);
}

com::HRESULT checkCallFaults(ImageSession& session, const FaultCall& call)
{
    return evaluate(session, [&](const Rule& rule) {
        switch (rule.kind) {
        // Matches whatever the method, so its after= counts all calls but no creations.
        case Kind::Gone: return true;
        case Kind::Create: return false;
        case Kind::Call: break;
        }
        if (rule.method != u"*" && rule.method != call.method)
            return false;
        // A call without an index never equals a set one, so such a rule passes it by.
        if (rule.index && rule.index != call.index)
            return false;
        if (!rule.file.isEmpty() && rule.file.compare(call.file(), Qt::CaseInsensitive) != 0)
            return false;
        return true;
    });
}

com::HRESULT checkCreateFaults(ImageSession& session, const QString& className)
{
    return evaluate(session, [&](const Rule& rule) {
        return rule.kind == Kind::Create && (rule.className.isEmpty() || rule.className == className);
    });
}

QStringList readPlanLines(ImageSession& session)
{
    QByteArray bytes;
    if (session.read(kPlanFile, &bytes) != FsStatus::Ok)
        return {};
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Drops the empty piece after the final newline, which would otherwise add a blank line at
    // each rewrite.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writePlanLines(ImageSession& session, const QStringList& lines)
{
    // The file may appear or vanish below, so the remembered answer is dropped first.
    session.planFileThere().reset();
    // A plan without lines is removed, not left empty; one already missing counts as success.
    if (lines.isEmpty()) {
        const FsStatus removed = session.remove(kPlanFile);
        return removed == FsStatus::Ok || removed == FsStatus::Missing;
    }
    return session.write(kPlanFile, (lines.join(u'\n') + u'\n').toUtf8()) == FsStatus::Ok;
}

} // namespace rlx::detail
