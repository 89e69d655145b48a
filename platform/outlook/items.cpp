#include "platform/com/errorinfo.h"
#include "platform/outlook/filter.h"
#include "platform/outlook/folderrows_p.h"
#include "platform/outlook/recurrence.h"
#include "platform/outlook/session_p.h"

#include <QVarLengthArray>

#include <algorithm>
#include <queue>

namespace outlook {

namespace {

// Dates compare to the second: stored values and filter values may differ in
// the last bits of their fraction.
constexpr double kHalfSecond = 0.5 / 86400.0;
// A series without end, listed in descending order without an upper Start
// bound, is expanded this many days past the later of its start and today.
constexpr double kOpenSeriesDays = 3660;

const char* sqlOp(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal:
        return " = ?";
    case FilterOp::NotEqual:
        return " <> ?";
    case FilterOp::Less:
        return " < ?";
    case FilterOp::LessEqual:
        return " <= ?";
    case FilterOp::Greater:
        return " > ?";
    case FilterOp::GreaterEqual:
        return " >= ?";
    }
    return " = ?";
}

// The SQL condition of a name term, its value added to `binds`.
std::string nameTermSql(const FilterTerm& t, std::vector<QVariant>* binds)
{
    binds->push_back(t.value);
    return std::string("i.") + detail::keyColumn(t.prop) + sqlOp(t.op);
}

// False when no day's start at the time of day `time` lies in [from, to]: a
// series, whose occurrences all start at its time of day, then has none
// there. (A window of a day or more always holds one.)
bool timeOfDayWithin(Date time, Date from, Date to)
{
    const int seconds = oledate::split(time).seconds;
    const int64_t day = oledate::split(from).days;
    for (int64_t d = day - 1; d <= day + 1; ++d)
        if (const Date start = oledate::join(d, seconds); start >= from && start <= to)
            return true;
    return false;
}

std::string orderColumn(Prop p)
{
    if (const char* key = detail::keyColumn(p))
        return std::string("i.") + key;
    if (propInfo(p).kind == PropKind::Text)
        return std::string("i.") + propInfo(p).column + " COLLATE NOCASE";
    return std::string("i.") + propInfo(p).column;
}

// Orders two items of a folder as the store orders them by `order` (then
// by id): the folded names by their bytes, other texts with the ASCII
// letters in one case, numbers and dates by value, an empty value first.
bool orderedBefore(const detail::FolderRows& rows, const detail::FolderRow& a, const detail::FolderRow& b, Prop order,
                   bool descending)
{
    int c = 0;
    if (const int key = detail::FolderRows::keyIndex(order); key >= 0) {
        c = detail::compareStoredText(rows.key(a, static_cast<size_t>(key)), rows.key(b, static_cast<size_t>(key)), false);
    } else {
        const QVariant& x = a.row->values[static_cast<int>(order)];
        const QVariant& y = b.row->values[static_cast<int>(order)];
        if (x.isNull() || y.isNull())
            c = x.isNull() == y.isNull() ? 0 : x.isNull() ? -1 : 1;
        else if (propInfo(order).kind == PropKind::Text)
            c = detail::compareStoredText(x.toString(), y.toString(), true);
        else
            c = x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble() ? 1 : 0;
    }
    if (c != 0)
        return descending ? c > 0 : c < 0;
    return a.row->id < b.row->id;
}

} // namespace

namespace detail {
// The matches of a Find that are not series, in its order: ids, starts and rows.
// One Find's list serves every later Find with the same terms while the
// store stays as it was, without a copy.
struct PlainMatches {
    struct Match {
        int64_t id = 0;
        Date start = 0;
        // The row itself, while the folder's rows stay at `version`.
        const FolderRow* row = nullptr;
    };
    // Most finds of a look-up match one item or two: held in place.
    QVarLengthArray<Match, 2> list;
    uint64_t version = 0;
};
} // namespace detail

namespace {

// What a Find found, kept for the next Find with the same terms on the same
// folder while the store has not changed: a group of phone entries looked up
// one by one with one start (or one name) asks the same question again and
// again, and sorting its many matches each time would cost the group's size
// squared.
struct FoundMatches {
    std::weak_ptr<detail::Session> session;
    int64_t stamp = 0;
    int64_t folder = 0;
    std::vector<FilterTerm> terms;
    Prop order = Prop::EntryID;
    bool descending = false;
    bool expand = false;
    std::shared_ptr<const detail::PlainMatches> plain;
    std::vector<int64_t> seriesIds;

    bool answers(const std::shared_ptr<detail::Session>& s, int64_t atStamp, int64_t inFolder,
                 const std::vector<FilterTerm>& withTerms, Prop byOrder, bool down, bool expanded) const
    {
        // A find whose read failed left no matches: it answers nothing.
        return plain && session.lock() == s && stamp == atStamp && folder == inFolder && terms == withTerms
               && order == byOrder && descending == down && expand == expanded;
    }
};

FoundMatches& lastFound()
{
    thread_local FoundMatches found;
    return found;
}

} // namespace

namespace detail {

struct FindState {
    struct Series {
        std::shared_ptr<const ItemRow> master;
        PatternData pattern;
        std::unique_ptr<OccurrenceCursor> cursor;
    };
    // The terms, which the occurrences of series are tested against (none
    // are kept without series).
    std::vector<FilterTerm> terms;
    // The matches that are not series.
    std::shared_ptr<const PlainMatches> plain;
    qsizetype plainPos = 0;
    bool descending = false;
    std::vector<Series> series;
    // Ascending: the next occurrence of every series. Descending: every
    // occurrence, materialized and sorted.
    std::priority_queue<std::pair<Date, size_t>, std::vector<std::pair<Date, size_t>>, std::greater<>> heap;
    std::vector<std::pair<Date, size_t>> sorted;
    size_t sortedPos = 0;
    // The latest start the filter allows: series stop there.
    std::optional<Date> hi;

    bool occurrenceMatches(const Series& s, Date start) const
    {
        const Date end = start + s.pattern.duration / 1440.0;
        for (const FilterTerm& t : terms) {
            if (t.prop == Prop::Start && !matchesDate(t.op, start, t.value.toDouble()))
                return false;
            if (t.prop == Prop::End && !matchesDate(t.op, end, t.value.toDouble()))
                return false;
        }
        return true;
    }

    void pushNext(size_t i)
    {
        if (auto d = series[i].cursor->next(); d && (!hi || *d <= *hi + kHalfSecond))
            heap.emplace(*d, i);
    }

    std::optional<std::pair<Date, size_t>> peekOccurrence()
    {
        if (descending)
            return sortedPos < sorted.size() ? std::optional(sorted[sortedPos]) : std::nullopt;
        // Skip occurrences that fail a term other than the bounds (<> and
        // the End terms).
        while (!heap.empty() && !occurrenceMatches(series[heap.top().second], heap.top().first)) {
            const size_t i = heap.top().second;
            heap.pop();
            pushNext(i);
        }
        return heap.empty() ? std::nullopt : std::optional(heap.top());
    }

    void popOccurrence()
    {
        if (descending) {
            ++sortedPos;
            return;
        }
        const size_t i = heap.top().second;
        heap.pop();
        pushNext(i);
    }
};

} // namespace detail

ItemList::ItemList(std::shared_ptr<detail::Session> session, int64_t folderId)
    : m_session(std::move(session)), m_folderId(folderId)
{
}

ItemList::~ItemList() = default;

void ItemList::setIncludeRecurrences(bool on)
{
    m_session->check("Set", "IncludeRecurrences");
    m_includeRecurrences = on;
    m_find.reset();
}

void ItemList::Sort(const QString& property, int32_t descending)
{
    m_session->check("Sort");
    // The property last asked for, kept: a walk sorts list after list by one.
    struct Asked {
        QString text;
        std::optional<Prop> prop;
    };
    thread_local Asked last;
    if (last.text.isNull() || last.text != property) {
        QStringView name = QStringView(property).trimmed();
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2).trimmed();
        last = {property, propByName(name)};
    }
    const std::optional<Prop> prop = last.prop;
    if (!prop)
        com::raise(com::E_INVALIDARG, detail::kErrorSource);
    m_sortProp = *prop;
    m_descending = descending != 0;
    m_idsLoaded = false;
    m_find.reset();
}

void ItemList::loadIds()
{
    const int64_t stamp = m_session->checkedStamp();
    if (m_idsLoaded && stamp == m_idsStamp)
        return;
    m_idsStamp = stamp;
    std::string sql = "SELECT i.id FROM items i WHERE i.folder = ? ORDER BY ";
    if (m_sortProp != Prop::EntryID)
        sql += orderColumn(m_sortProp) + (m_descending ? " DESC, " : ", ");
    sql += "i.id";
    auto s = m_session->db.prepare(sql);
    s.bind(1, m_folderId);
    m_ids.clear();
    while (s.step())
        m_ids.push_back(s.int64(0));
    m_idsLoaded = true;
}

int32_t ItemList::Count()
{
    m_session->check("Count");
    loadIds();
    return static_cast<int32_t>(m_ids.size());
}

com::ComPtr<ItemBase> ItemList::Item(int32_t index)
{
    m_session->check("Item");
    // The listing of the last Count: a walk from 1 to the count it took
    // visits every item listed once, whatever else changes meanwhile.
    if (!m_idsLoaded)
        loadIds();
    if (index < 1 || index > static_cast<int32_t>(m_ids.size()))
        com::raise(com::DISP_E_BADINDEX, detail::kErrorSource);
    return m_session->makeItem(detail::ItemValues(m_session->folderItem(m_folderId, m_ids[static_cast<size_t>(index - 1)])));
}

com::ComPtr<ItemBase> ItemList::Add()
{
    if (m_session->check("Add"))
        return nullptr;
    auto row = std::make_unique<detail::ItemRow>();
    row->folder = m_folderId;
    for (int i = 0; i < PropCount; ++i) {
        switch (propInfo(static_cast<Prop>(i)).kind) {
        case PropKind::Text:
            row->values[i] = QString();
            break;
        case PropKind::Date:
            row->values[i] = 0.0;
            break;
        case PropKind::Integer:
            row->values[i] = 0;
            break;
        case PropKind::Boolean:
            row->values[i] = false;
            break;
        }
    }
    const int32_t type = m_session->folderInfo(m_folderId).itemType;
    row->values[static_cast<int>(Prop::Class)] = type == olAppointmentItem ? olAppointment : olContact;
    row->patternLoaded = true; // a new item has no pattern until it gets one
    return m_session->makeItem(detail::ItemValues(std::move(row)));
}

com::ComPtr<ItemBase> ItemList::Find(const QString& filter)
{
    m_session->check("Find");
    QString error;
    auto terms = parseFilter(filter, &error);
    if (!terms) {
        com::SetErrorInfo(com::ErrorInfo{error, detail::kErrorSource});
        com::raise(com::E_INVALIDARG, detail::kErrorSource);
    }
    return findTerms(std::move(*terms));
}

com::ComPtr<ItemBase> ItemList::Find(std::vector<FilterTerm> terms)
{
    m_session->check("Find");
    return findTerms(std::move(terms));
}

com::ComPtr<ItemBase> ItemList::findTerms(std::vector<FilterTerm> terms)
{
    auto state = std::make_unique<detail::FindState>();
    const bool expand = m_includeRecurrences && (m_sortProp == Prop::Start || m_sortProp == Prop::EntryID)
                        && m_session->folderInfo(m_folderId).itemType == olAppointmentItem;
    const Prop order = expand ? Prop::Start : m_sortProp;
    state->descending = m_descending;

    // The matches of the terms, as the last Find with them found them while
    // the store has not changed since.
    FoundMatches& found = lastFound();
    const int64_t stamp = m_session->checkedStamp();
    const bool known = found.answers(m_session, stamp, m_folderId, terms, order, m_descending, expand);
    if (!known) {
        // Field by field: the kept lists' room serves again.
        found.session = m_session;
        found.stamp = stamp;
        found.folder = m_folderId;
        // A find without series asks its terms nothing once it has listed
        // its matches: they go to the kept find as they are, not copied.
        if (expand)
            found.terms = terms;
        else
            found.terms = std::move(terms);
        found.order = order;
        found.descending = m_descending;
        found.expand = expand;
        found.plain.reset();
        found.seriesIds.clear();
        // Items that are not series (or every item when series are not
        // expanded), from the folder as read.
        const detail::FolderRows& rows = m_session->folderRows(m_folderId);
        struct Match {
            const detail::FolderRow* row;
            std::optional<Date> start;
        };
        const detail::FolderRows::MatchList listed = rows.matches(found.terms, expand);
        QVarLengthArray<Match, 8> matches;
        matches.reserve(listed.size());
        for (const detail::FolderRow* row : listed) {
            const QVariant& start = row->row->values[static_cast<int>(Prop::Start)];
            matches.push_back({row, start.isNull() ? std::nullopt : std::optional<Date>(start.toDouble())});
        }
        const bool descending = m_descending;
        if (order == Prop::EntryID || order == Prop::Start) {
            // No start before any start, then by id.
            const bool byStart = order == Prop::Start;
            std::sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
                if (byStart && a.start != b.start)
                    return descending ? b.start < a.start : a.start < b.start;
                return a.row->row->id < b.row->row->id;
            });
        } else {
            std::sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
                return orderedBefore(rows, *a.row, *b.row, order, descending);
            });
        }
        auto plain = std::make_shared<detail::PlainMatches>();
        plain->list.reserve(matches.size());
        plain->version = rows.version();
        for (const Match& m : matches) {
            plain->list.push_back({m.row->row->id, m.start.value_or(0), m.row});
        }
        found.plain = std::move(plain);
    }
    state->plain = found.plain;

    if (expand) {
        state->terms = std::move(terms);
        const std::vector<FilterTerm>& asked = state->terms;
        // Series whose span meets the Start bounds; their other date terms
        // are tested per occurrence.
        std::optional<Date> lo, hi;
        std::string swhere = "i.folder = ? AND i.recurring = 1";
        std::vector<QVariant> sbinds;
        for (const FilterTerm& t : asked) {
            if (propInfo(t.prop).kind != PropKind::Date) {
                swhere += " AND " + nameTermSql(t, &sbinds);
            } else if (t.prop == Prop::Start) {
                const Date v = t.value.toDouble();
                if (t.op == FilterOp::Equal || t.op == FilterOp::GreaterEqual || t.op == FilterOp::Greater)
                    lo = lo ? std::max(*lo, v) : v;
                if (t.op == FilterOp::Equal || t.op == FilterOp::LessEqual || t.op == FilterOp::Less)
                    hi = hi ? std::min(*hi, v) : v;
            }
        }
        state->hi = hi;
        std::vector<int64_t>& ids = found.seriesIds;
        if (known) {
            // Found by the last Find.
        } else if (sbinds.empty()) {
            // Only date terms: the folder's series as kept by the session.
            for (const auto& span : m_session->seriesSpans(m_folderId))
                if ((!hi || span.patternStart <= *hi + 1) && (!lo || !span.bound || *span.bound >= *lo - kHalfSecond)
                    && (!lo || !hi || timeOfDayWithin(span.startTime, *lo - kHalfSecond, *hi + kHalfSecond)))
                    ids.push_back(span.id);
        } else {
            if (hi) {
                swhere += " AND p.pattern_start <= ?";
                sbinds.emplace_back(*hi + 1);
            }
            if (lo) {
                swhere += " AND (p.series_bound IS NULL OR p.series_bound >= ?)";
                sbinds.emplace_back(*lo - kHalfSecond);
            }
            auto s = m_session->db.prepare("SELECT i.id FROM items i JOIN patterns p ON p.item = i.id WHERE "
                                           + swhere + " ORDER BY i.id");
            s.bind(1, m_folderId);
            for (size_t i = 0; i < sbinds.size(); ++i)
                s.bind(static_cast<int>(i) + 2, sbinds[i]);
            while (s.step())
                ids.push_back(s.int64(0));
        }
        for (int64_t id : ids) {
            detail::FindState::Series series;
            series.master = m_session->seriesItem(id);
            series.pattern = *series.master->pattern;
            const Date from = lo ? *lo - kHalfSecond : series.pattern.patternStart;
            series.cursor = std::make_unique<OccurrenceCursor>(series.pattern, from);
            state->series.push_back(std::move(series));
        }
        for (size_t i = 0; i < state->series.size(); ++i) {
            if (!m_descending) {
                state->pushNext(i);
                continue;
            }
            const auto& sr = state->series[i];
            const Date until = hi ? *hi + kHalfSecond
                                  : std::max(sr.pattern.patternStart, oledate::Today()) + kOpenSeriesDays;
            while (auto d = sr.cursor->next()) {
                if (*d > until)
                    break;
                if (state->occurrenceMatches(sr, *d))
                    state->sorted.emplace_back(*d, i);
            }
        }
        std::sort(state->sorted.begin(), state->sorted.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    }
    m_find = std::move(state);
    return FindNext();
}

int64_t ItemList::ChangeStamp() const
{
    return m_session->checkedStamp();
}

bool ItemList::ChangedOnlyByOwnWritesSince(int64_t since) const
{
    return m_session->changedOnlyByOwnWritesSince(since);
}

int64_t ItemList::LastOwnSave(const QString& entryId) const
{
    return m_session->lastOwnSave(entryId);
}

com::ComPtr<ItemBase> ItemList::FindNext()
{
    m_session->check("FindNext");
    if (!m_find)
        return nullptr;
    detail::FindState& f = *m_find;
    const auto occurrence = f.peekOccurrence();
    // The matches as the Find listed them, but for those another program
    // has deleted since.
    const detail::FolderRow* plain = nullptr;
    const detail::FolderRows& rows = m_session->folderRows(m_folderId);
    const bool asListed = rows.version() == f.plain->version;
    while (!plain && f.plainPos < f.plain->list.size()) {
        const detail::PlainMatches::Match& listed = f.plain->list[f.plainPos];
        plain = asListed ? listed.row : rows.find(listed.id);
        if (!plain)
            ++f.plainPos;
    }
    if (!plain && !occurrence)
        return nullptr;
    bool takePlain = plain != nullptr;
    if (plain && occurrence) {
        const Date p = f.plain->list[f.plainPos].start;
        takePlain = f.descending ? p >= occurrence->first : p <= occurrence->first;
    }
    if (takePlain) {
        ++f.plainPos;
        com::ComPtr<ItemBase> item = m_session->makeItem(detail::ItemValues(plain->row));
        // A find without series whose list is read to its end finds nothing
        // more: its state goes at once (the next FindNext answers none, as
        // before), not with the list, which a caller may keep long.
        if (f.series.empty() && f.plainPos >= f.plain->list.size())
            m_find.reset();
        return item;
    }
    const auto [start, index] = *occurrence;
    f.popOccurrence();
    const auto& series = f.series[index];
    auto row = std::make_unique<detail::ItemRow>(*series.master);
    row->values[static_cast<int>(Prop::Start)] = start;
    row->values[static_cast<int>(Prop::End)] = oledate::DateAdd(QStringLiteral("n"), series.pattern.duration, start);
    row->occurrence = true;
    return m_session->makeItem(detail::ItemValues(std::move(row)));
}

} // namespace outlook
