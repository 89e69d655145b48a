// The store's fault plan, kept in the store so that a tool and the program
// share it. One rule per line:
//
//   <Method>|*[ property=<Name>][ after=<n>][ times=<n>] hr=<code>
//   Add[ after=<n>][ times=<n>] null      Add gives nothing
//   gone[ after=<n>]                      the server goes away (error 462)
//   version=<text>                        the application's Version
//
// after=N lets the first N matching calls pass; times=N fails N calls and
// then drops the rule. A property set is the method "Set" with the
// property's name.

#include "platform/outlook/session_p.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace outlook::detail {

namespace {

// The names a rule may give besides "*" and "gone". parseFaultRule copies the spelling found here
// into the rule and Session::check compares it with case regarded, so a call passing another
// spelling is not matched by a rule naming it.
const char* const kMethods[] = {"GetNamespace", "Version", "EntryID", "StoreID", "Parent", "DefaultItemType", "GetDefaultFolder", "Folders", "GetFolderFromID",
                                "GetItemFromID", "Name", "Items", "Sort", "Find", "FindNext",
                                "Count", "Item", "Add", "Save", "Delete", "Set",
                                "GetRecurrencePattern"};

const QString kDefaultVersion = QStringLiteral("10.0.0.1");

// Hex digits that are missing, malformed or too many for 32 bits give none.
std::optional<com::HRESULT> parseHr(const QString& text)
{
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const uint32_t bits = text.mid(2).toUInt(&ok, 16);
        return ok ? std::optional<com::HRESULT>(com::hr(bits)) : std::nullopt;
    }
    if (text.compare(QLatin1String("PIM_E_NOTFOUND"), Qt::CaseInsensitive) == 0)
        return code::PIM_E_NOTFOUND;
    return com::resultFromName(text);
}

} // namespace

// Writes the rule in the form parseFaultRule reads back. Counts that change nothing are left out:
// an after of 0, and a negative times, which stands for no limit.
QString FaultRule::text() const
{
    if (method == u"version")
        return QStringLiteral("version=") + version;
    QString out = method;
    if (!property.isEmpty())
        out += QStringLiteral(" property=") + property;
    if (after > 0)
        out += QStringLiteral(" after=%1").arg(after);
    if (times >= 0)
        out += QStringLiteral(" times=%1").arg(times);
    // A rule has either null or a code; gone has neither, as the parser refuses hr= on it.
    if (null)
        out += QStringLiteral(" null");
    else if (method != u"gone")
        out += QStringLiteral(" hr=0x") + QStringLiteral("%1").arg(static_cast<uint32_t>(hr), 8, 16, QLatin1Char('0')).toUpper();
    return out;
}

std::optional<FaultRule> parseFaultRule(const QString& line, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<FaultRule> {
        if (error)
            *error = QStringLiteral("bad rule \"%1\": %2").arg(line, why);
        return std::nullopt;
    };
    const QStringList words = line.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return fail(QStringLiteral("empty"));
    FaultRule rule;
    if (words[0].startsWith(QLatin1String("version="), Qt::CaseInsensitive) && words.size() == 1) {
        // Lower case keeps this rule apart from a fault on the method "Version", since the
        // comparisons with it regard case.
        rule.method = QStringLiteral("version");
        rule.version = words[0].mid(8);
        if (rule.version.isEmpty())
            return fail(QStringLiteral("no version"));
        return rule;
    }
    if (words[0].compare(QLatin1String("gone"), Qt::CaseInsensitive) == 0) {
        rule.method = QStringLiteral("gone");
    } else if (words[0] == u"*") {
        rule.method = QStringLiteral("*");
    } else {
        // Taking the table's spelling lets the exact comparisons further on work: "add null"
        // becomes a rule on Add, so null is accepted.
        for (const char* m : kMethods)
            if (words[0].compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
                rule.method = QLatin1String(m);
        if (rule.method.isEmpty())
            return fail(QStringLiteral("unknown method"));
    }
    bool haveHr = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        // Without "=" eq is -1: left(-1) gives the whole word and the value stays empty, so a bare
        // "after" is refused as a bad value, not as an unknown word.
        const qsizetype eq = w.indexOf(u'=');
        const QString key = w.left(eq).toLower();
        const QString value = eq < 0 ? QString() : w.mid(eq + 1);
        bool ok = true;
        if (w.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 && rule.method == u"Add")
            rule.null = true;
        else if (key == u"property" && rule.method == u"Set" && propByName(value))
            rule.property = QLatin1String(propInfo(*propByName(value)).name);
        else if (key == u"after")
            rule.after = value.toLongLong(&ok);
        else if (key == u"times")
            rule.times = value.toLongLong(&ok);
        else if (key == u"hr" && rule.method != u"gone") {
            const auto r = parseHr(value);
            // A success code is refused, because a rule that fires with a code has to fail the
            // call.
            ok = r && com::Failed(*r);
            if (ok)
                rule.hr = *r;
            haveHr = true;
        } else
            return fail(QStringLiteral("unknown word \"%1\"").arg(w));
        // A negative after is refused, while a negative times passes and means no limit.
        if (!ok || rule.after < 0)
            return fail(QStringLiteral("bad value in \"%1\"").arg(w));
    }
    if (rule.method != u"gone" && !rule.null && !haveHr)
        return fail(QStringLiteral("no hr=<code>"));
    return rule;
}

// Reloads the cached rules and generation when the store's data version differs from the one last
// seen, so edits by another process take effect. A negative m_seenVersion forces the reload.
void Session::refresh()
{
    const int64_t version = m_seenVersion < 0 ? db.dataVersion() : db.recentDataVersion();
    if (version == m_seenVersion)
        return;
    m_seenVersion = version;
    m_rules.clear();
    // The order of pos is the order in which check tries the rules. A stored text that does not
    // parse is left out without an error.
    auto s = db.prepare("SELECT pos, rule, after, times FROM faults ORDER BY pos");
    while (s.step()) {
        if (auto rule = parseFaultRule(s.text(1), nullptr)) {
            // The counts come from their columns, since check lowers them there while the rule's
            // text stays as stored.
            rule->pos = s.int64(0);
            rule->after = s.int64(2);
            rule->times = s.int64(3);
            m_rules.push_back(*rule);
        }
    }
    auto g = db.prepare("SELECT value FROM settings WHERE key = 'generation'");
    m_liveGeneration = g.step() ? g.text(0).toLongLong() : 0;
}

// Raises the fault that is due, returns true when Add is to give nothing and false when the call
// may go on. A match that does not fire yet is counted and the search continues, so one call can
// count down several rules; the first to fire ends it.
bool Session::check(const char* method, const char* property)
{
    db.atCall();
    refresh();
    // Once the generations differ, calls of this session fail here before they can use up a rule.
    if (m_generation != m_liveGeneration)
        com::raise(com::RPC_S_SERVER_UNAVAILABLE, QStringLiteral("Outlook"));
    for (size_t i = 0; i < m_rules.size(); ++i) {
        FaultRule& rule = m_rules[i];
        const bool gone = rule.method == u"gone";
        if (rule.method == u"version" || (!gone && rule.method != u"*" && rule.method != QLatin1String(method)))
            continue;
        if (!rule.property.isEmpty() && (!property || rule.property != QLatin1String(property)))
            continue;
        // The rule matches: count it off in the store, so other processes see it.
        Transaction t(db);
        // With after=1 times=2, call 1 lowers after to 0 and passes, call 2 lowers times to 1 and
        // fails, call 3 lowers times to 0, drops the rule and still fails, and call 4 no longer
        // finds it. A negative times is not lowered.
        const bool fires = rule.after == 0;
        if (!fires)
            --rule.after;
        else if (rule.times > 0)
            --rule.times;
        // A gone rule is used up by its first firing, whatever its times.
        if (fires && (rule.times == 0 || gone)) {
            auto del = db.prepare("DELETE FROM faults WHERE pos = ?");
            del.bind(1, rule.pos).step();
        } else {
            auto up = db.prepare("UPDATE faults SET after = ?, times = ? WHERE pos = ?");
            up.bind(1, rule.after).bind(2, rule.times).bind(3, rule.pos).step();
        }
        // The stored generation is how sessions in other processes learn that the server went
        // away.
        if (fires && gone) {
            auto g = db.prepare("INSERT OR REPLACE INTO settings(key, value) VALUES('generation', ?)");
            g.bind(1, QString::number(m_liveGeneration + 1)).step();
        }
        t.commit();
        // A copy, because the erase below invalidates the reference while the code and null are
        // still needed.
        const FaultRule fired = rule;
        if (fires && (fired.times == 0 || gone))
            m_rules.erase(m_rules.begin() + static_cast<std::ptrdiff_t>(i));
        m_seenVersion = db.dataVersion();
        if (!fires)
            continue;
        if (gone) {
            // Keeps the cached generation equal to the stored one; m_generation stays behind, so
            // isGone turns true.
            ++m_liveGeneration;
            com::raise(com::RPC_S_SERVER_UNAVAILABLE, QStringLiteral("Outlook"));
        }
        if (fired.null)
            return true;
        com::raise(fired.hr, QStringLiteral("Outlook"));
    }
    return false;
}

// Unlike check, this neither raises nor counts off a rule.
bool Session::isGone()
{
    refresh();
    return m_generation != m_liveGeneration;
}

QString Session::version()
{
    refresh();
    // With several version rules the first by pos wins.
    for (const FaultRule& rule : m_rules)
        if (rule.method == u"version")
            return rule.version;
    return kDefaultVersion;
}

// The lines show the counts still left: a rule given times=3 reads times=2 after one failure.
QStringList Session::faultPlan()
{
    m_seenVersion = -1;
    refresh();
    QStringList out;
    for (const FaultRule& rule : m_rules)
        out << rule.text();
    return out;
}

// Parses the whole list before the transaction starts, so one bad line leaves the stored plan as
// it was.
bool Session::setFaultPlan(const QStringList& rules, bool append, QString* error)
{
    std::vector<FaultRule> parsed;
    for (const QString& line : rules) {
        auto rule = parseFaultRule(line, error);
        if (!rule)
            return false;
        parsed.push_back(*rule);
    }
    Transaction t(db);
    if (!append)
        db.exec("DELETE FROM faults");
    for (const FaultRule& rule : parsed) {
        FaultRule stored = rule;
        // The counts go into their own columns; these neutral values keep text() from writing them
        // into the rule as well.
        stored.after = 0;
        stored.times = -1;
        auto s = db.prepare("INSERT INTO faults(rule, after, times) VALUES(?, ?, ?)");
        s.bind(1, stored.text()).bind(2, rule.after).bind(3, rule.times).step();
    }
    t.commit();
    m_seenVersion = -1;
    return true;
}

} // namespace outlook::detail
