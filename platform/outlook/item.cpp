/*
 * Reads, changes and saves the properties and recurrence patterns of stored items, and keeps their
 * values in compact rows. A row holds the values that differ from their property's empty one, with
 * a bit mask telling which were left out. Items may share a row for reading; ItemValues::change
 * gives an item its own copy before a write. A RecurrencePattern edits the row of the item it
 * holds, and its changes reach the store through the item's Save, which first derives Start and
 * End from the pattern.
 */
#include "platform/com/errorinfo.h"
#include "platform/outlook/readvalue_p.h"
#include "platform/outlook/session_p.h"
#include "platform/system/controlchars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>

namespace outlook {

namespace {


// The error information has to be set before raise, which doesn't return.
[[noreturn]] void fail(com::HRESULT r, const QString& why)
{
    com::SetErrorInfo(com::ErrorInfo{why, detail::kErrorSource});
    com::raise(r, detail::kErrorSource);
}

// Dates are doubles, so a trip through whole days and seconds removes any part of a second before
// the value is stored.
Date wholeSeconds(Date d)
{
    const auto parts = oledate::split(d);
    return oledate::join(parts.days, parts.seconds);
}

// "n" is DateAdd's interval for minutes; "m" would add months.
Date addMinutes(Date d, int32_t minutes) { return oledate::DateAdd(QStringLiteral("n"), minutes, d); }

} // namespace

// Cleans the text properties of a whole row the way ItemBase::set cleans a single one. The lengths
// are compared so that a text which lost nothing isn't written back.
void detail::makeStorable(ItemRow& row)
{
    for (int i = 0; i < PropCount; ++i) {
        if (propInfo(static_cast<Prop>(i)).kind != PropKind::Text)
            continue;
        const QString text = row.values[i].toString();
        if (const QString kept = platform::withoutControlCharacters(text); kept.size() != text.size())
            row.values[i] = kept;
    }
}

namespace detail {

namespace {

// Whether `v` reads exactly as `empty` does: the same type, and the same
// value to the bit (a null text apart from an empty one, -0 apart from 0).
bool sameAsEmpty(const QVariant& v, const QVariant& empty, PropKind kind)
{
    // The casts below read the variant's storage directly as the kind's type, which is valid only
    // once both types are known to match.
    if (v.metaType() != empty.metaType())
        return false;
    switch (kind) {
    case PropKind::Text: {
        const auto& a = *static_cast<const QString*>(v.constData());
        const auto& b = *static_cast<const QString*>(empty.constData());
        return a.isEmpty() && a.isNull() == b.isNull();
    }
    // Compared as bits because 0.0 == -0.0 is true, and a -0 left out as empty would come back as
    // 0.
    case PropKind::Date:
        return std::bit_cast<uint64_t>(*static_cast<const double*>(v.constData()))
               == std::bit_cast<uint64_t>(*static_cast<const double*>(empty.constData()));
    case PropKind::Integer:
        return *static_cast<const int32_t*>(v.constData()) == *static_cast<const int32_t*>(empty.constData());
    case PropKind::Boolean:
        return *static_cast<const bool*>(v.constData()) == *static_cast<const bool*>(empty.constData());
    }
    return false;
}

} // namespace

// Gives one pointer per property, to one of four values that live as long as the program. byKind
// is indexed with PropKind's number, so its order has to follow that enumeration.
const std::array<const QVariant*, PropCount>& RowValues::emptyValues()
{
    // An empty text as a read of the store makes it.
    static const std::array<QVariant, 4> byKind{QVariant(QString::fromUtf8("", 0)), QVariant(0.0),
                                                QVariant(int32_t(0)), QVariant(false)};
    static const std::array<const QVariant*, PropCount> byProp = [] {
        std::array<const QVariant*, PropCount> out{};
        for (int p = 0; p < PropCount; ++p)
            out[static_cast<size_t>(p)] = &byKind[static_cast<size_t>(propInfo(static_cast<Prop>(p)).kind)];
        return out;
    }();
    return byProp;
}

bool RowValues::isEmptyValue(int p, const QVariant& v)
{
    return sameAsEmpty(v, emptyValue(p), propInfo(static_cast<Prop>(p)).kind);
}

namespace {

// The class values every row of a contacts or a calendar folder has, as a
// read of the store makes them.
const std::array<QVariant, 2>& commonValues()
{
    static const std::array<QVariant, 2> values{QVariant(int32_t(olContact)), QVariant(int32_t(olAppointment))};
    return values;
}

} // namespace

// Returns 0 for a value that isn't one of the common ones, else its place in commonValues plus
// one: olContact gives 1, olAppointment 2.
uint8_t RowValues::commonIndex(const QVariant& v)
{
    if (v.metaType().id() != QMetaType::Int)
        return 0;
    return commonIndex(*static_cast<const int32_t*>(v.constData()));
}

uint8_t RowValues::commonIndex(int32_t i)
{
    const auto& values = commonValues();
    for (size_t k = 0; k < values.size(); ++k)
        if (*static_cast<const int32_t*>(values[k].constData()) == i)
            return static_cast<uint8_t>(k + 1);
    return 0;
}

// The index must come from commonIndex and not be 0, which would wrap to a huge position.
const QVariant& RowValues::commonValue(uint8_t index) { return commonValues()[size_t(index - 1)]; }

// One buffer per thread, reserved for a full row so that gathering up to PropCount values doesn't
// reallocate. It is shared by all rows the thread reads: takeGathered must empty it before the
// next row is gathered.
std::vector<QVariant>& RowValues::readScratch()
{
    thread_local std::vector<QVariant> scratch = [] {
        std::vector<QVariant> v;
        v.reserve(PropCount);
        return v;
    }();
    return scratch;
}

// Moves the gathered values into `at`, or into a block of exactly their number when `at` is null.
// The row must hold nothing beforehand, as m_held is overwritten without a release. m_placed is
// left as it is, and release later goes by it to decide whether to free the block.
void RowValues::takeGathered(Gathered got, QVariant* at)
{
    std::vector<QVariant>& held = readScratch();
    const size_t n = held.size();
    if (!at && n)
        at = std::allocator<QVariant>().allocate(n);
    for (size_t i = 0; i < n; ++i)
        new (at + i) QVariant(std::move(held[i]));
    // Destroys the moved-from values but keeps the capacity for the next row.
    held.clear();
    m_empty = got.empty;
    m_common = got.common;
    m_held = at;
    m_count = static_cast<uint32_t>(n);
}

void RowValues::makePlaced(const Placed& p, QVariant* at)
{
    // The ASCII texts lie one after the other in one block, each ended as a
    // QString's text is; each text holds a reference to the block, `block`
    // one of its own while they are made.
    QString::DataPointer block;
    char16_t* next = nullptr;
    if (p.textUnits) {
        auto [header, data] = QTypedArrayData<char16_t>::allocate(p.textUnits);
        Q_CHECK_PTR(header);
        block = QString::DataPointer(header, data, 0);
        next = data;
    }
    for (int i = 0; i < p.count; ++i) {
        const Placed::Noted& n = p.held[static_cast<size_t>(i)];
        QVariant* v = at + i;
        // A value that was already built is copied as it is; the other notes hold raw data still
        // to be turned into a value.
        if (n.made >= 0) {
            new (v) QVariant(p.made[static_cast<size_t>(n.made)]);
            continue;
        }
        switch (n.kind) {
        case PropKind::Text:
            if (widenAscii(n.text, n.bytes, next)) {
                next[n.bytes] = 0;
                // A DataPointer takes over a reference without adding one, so it is added by hand.
                // When `block` goes out of scope it drops its own, and the last of the texts frees
                // the memory.
                block.d_ptr()->ref();
                new (v) QVariant(QString(QString::DataPointer(block.d_ptr(), next, n.bytes)));
                next += n.bytes + 1;
            } else {
                // Text that isn't plain ASCII gets its own allocation. `next` doesn't move, so the
                // following text uses the same place.
                new (v) QVariant(QString::fromUtf8(n.text, n.bytes));
            }
            break;
        case PropKind::Date:
            new (v) QVariant(n.real);
            break;
        case PropKind::Integer:
            new (v) QVariant(n.integer);
            break;
        case PropKind::Boolean:
            new (v) QVariant(n.integer != 0);
            break;
        }
    }
    m_empty = p.empty;
    m_common = p.common;
    m_held = at;
    m_count = static_cast<uint32_t>(p.count);
}

// Copies `count` values into a new block, or fills it with invalid variants when `from` is null.
// With a count of 0 nothing is allocated. What the row held before is not released here.
void RowValues::own(const QVariant* from, size_t count, uint64_t empty, uint8_t common)
{
    QVariant* to = count ? std::allocator<QVariant>().allocate(count) : nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (from)
            new (to + i) QVariant(from[i]);
        else
            new (to + i) QVariant();
    }
    m_empty = empty;
    m_common = common;
    m_held = to;
    m_count = static_cast<uint32_t>(count);
    m_placed = false;
}

// Destroys the values in either case but frees the block only if the row allocated it. deallocate
// needs the allocated size, so m_count must match it. A second call finds nothing to do.
void RowValues::release() noexcept
{
    for (uint32_t i = 0; i < m_count; ++i)
        m_held[i].~QVariant();
    if (m_held && !m_placed)
        std::allocator<QVariant>().deallocate(m_held, m_count);
    m_held = nullptr;
    m_count = 0;
}

void RowValues::readEvery(std::array<const QVariant*, PropCount>& out) const
{
    // The empty values first, then the held ones (the fewer) over them.
    out = emptyValues();
    // Shifting a 64-bit value by 64 is undefined, hence the separate case for a full mask.
    constexpr uint64_t kAll = PropCount == 64 ? ~uint64_t(0) : (uint64_t(1) << PropCount) - 1;
    const QVariant* held = m_held;
    // Held values lie in ascending property order, one for each clear bit of m_empty. If only bits
    // 0 and 3 are clear, bits is 1001 in binary: the first held value goes to property 0, then
    // bits & (bits - 1) leaves 1000 and the second goes to property 3.
    for (uint64_t bits = ~m_empty & kAll; bits != 0; bits &= bits - 1)
        out[static_cast<size_t>(std::countr_zero(bits))] = held++;
    // A common class value isn't held: its property is marked empty and m_common names the value,
    // which here replaces the empty one.
    if (m_common && (m_empty >> kCommonProp & 1))
        out[static_cast<size_t>(kCommonProp)] = &commonValue(m_common);
}

// Expands the row so that property p lies at m_held[p], with no bit set in m_empty and no common
// value left to look up.
void RowValues::holdEvery()
{
    std::array<const QVariant*, PropCount> every;
    readEvery(every);
    QVariant* to = std::allocator<QVariant>().allocate(PropCount);
    for (size_t p = 0; p < static_cast<size_t>(PropCount); ++p)
        new (to + p) QVariant(*every[p]);
    // Only now, after the copies: the pointers in `every` lead into the block this frees.
    release();
    m_held = to;
    m_count = PropCount;
    m_empty = 0;
    m_common = 0;
    m_placed = false;
}

ItemValues::ItemValues(std::unique_ptr<ItemRow> own) : m_own(std::move(own)) {}
// A shared row is only read; the first call of change replaces it with a copy.
ItemValues::ItemValues(std::shared_ptr<const ItemRow> shared) : m_shared(std::move(shared)) {}
ItemValues::ItemValues(ItemValues&&) noexcept = default;
ItemValues::~ItemValues() = default;


// Copies the shared row on the first change and returns the item's own row from then on. Dropping
// the share may destroy the old row, so references into it must not be used afterwards.
ItemRow& ItemValues::change()
{
    if (!m_own) {
        m_own = std::make_unique<ItemRow>(*m_shared);
        m_shared.reset();
    }
    return *m_own;
}

} // namespace detail

ItemBase::ItemBase(std::shared_ptr<detail::Session> session, detail::ItemValues row)
    : m_session(std::move(session)), m_row(std::move(row))
{
}

ItemBase::~ItemBase() = default;

// The reference leads into the row's values, so a caller that goes on to change the item should
// copy it first.
const QVariant& ItemBase::get(Prop p) const { return m_row->values[static_cast<int>(p)]; }

void ItemBase::getEvery(std::array<const QVariant*, PropCount>& out) const { m_row->values.readEvery(out); }

// The value is converted to the property's kind, so the stored type always fits it. A value that
// doesn't convert becomes the kind's default: "abc" set on an integer property is stored as 0.
void ItemBase::set(Prop p, const QVariant& value)
{
    const PropInfo& info = propInfo(p);
    m_session->check("Set", info.name);
    if (p == Prop::EntryID || p == Prop::Class || p == Prop::CreationTime)
        fail(com::E_INVALIDARG, QStringLiteral("The property \"%1\" is read-only.").arg(QLatin1String(info.name)));
    // The value is read before the item takes its own copy of its values:
    // it may be one of them (get).
    QVariant stored;
    switch (info.kind) {
    case PropKind::Text:
        stored = platform::withoutControlCharacters(value.toString());
        break;
    case PropKind::Date:
        stored = wholeSeconds(value.toDouble());
        break;
    case PropKind::Integer:
        stored = value.toInt();
        break;
    case PropKind::Boolean:
        stored = value.toBool();
        break;
    }
    m_row->values[static_cast<int>(p)] = std::move(stored);
}

QVariant ItemBase::get(const QString& name) const
{
    const auto p = propByName(name);
    if (!p)
        fail(com::E_INVALIDARG, QStringLiteral("The item has no property \"%1\".").arg(name));
    return get(*p);
}

void ItemBase::set(const QString& name, const QVariant& value)
{
    const auto p = propByName(name);
    if (!p)
        fail(com::E_INVALIDARG, QStringLiteral("The item has no property \"%1\".").arg(name));
    set(*p, value);
}

QString ItemBase::EntryID() const { return get(Prop::EntryID).toString(); }
int32_t ItemBase::Class() const { return get(Prop::Class).toInt(); }
Date ItemBase::CreationTime() const { return get(Prop::CreationTime).toDouble(); }
int64_t ItemBase::rowId() const { return m_row->id; }
bool ItemBase::isOccurrence() const { return m_row->occurrence; }

// A loaded pattern overrides whatever Start and End were set to. If the pattern was never loaded
// or was cleared, both are saved as they stand.
void ItemBase::Save()
{
    m_session->check("Save");
    if (m_row->occurrence)
        fail(com::E_FAIL, QStringLiteral("An occurrence of a series can't be saved on its own."));
    if (m_row->patternLoaded && m_row->pattern) {
        // A series starts at its pattern's first day and start time.
        const PatternData& p = *m_row->pattern;
        // join is used because adding fails before day zero, where the fraction still runs
        // forward: day -2 at 06:00 is -2.25, while -2 + 0.25 is -1.75, day -1 at 18:00.
        const Date start = oledate::join(oledate::split(p.patternStart).days, oledate::split(p.startTime).seconds);
        m_row->values[static_cast<int>(Prop::Start)] = start;
        m_row->values[static_cast<int>(Prop::End)] = addMinutes(start, p.duration);
    }
    // Passes the item's own row, not one other holders may share.
    m_session->saveItem(m_row.change());
}

// An item without a row in the store is left alone. The id is cleared only once deleteItem has
// returned, so it survives an error and a second Delete does nothing.
void ItemBase::Delete()
{
    m_session->check("Delete");
    if (m_row->id == 0)
        return;
    m_session->deleteItem(m_row->id);
    m_row->id = 0;
}

bool AppointmentItem::IsRecurring() const
{
    if (m_row->occurrence)
        return true;
    if (!m_row->patternLoaded && m_row->id) {
        // The store marks its series: a single item's pattern needs no look-up.
        if (m_row->single)
            return false;
        // The pattern is read when first asked for.
        detail::ItemRow& row = const_cast<detail::ItemValues&>(m_row).change();
        // patternLoaded is set after the look-up, also when no pattern was found, so the store is
        // asked once. If loadPattern raises, the next call tries again.
        row.pattern = m_session->loadPattern(row.id);
        row.patternLoaded = true;
    }
    return m_row->pattern.has_value();
}

// An item without a pattern gets a weekly one made from its Start and End, so asking for the
// pattern already turns it into a series in memory.
com::ComPtr<RecurrencePattern> AppointmentItem::GetRecurrencePattern()
{
    m_session->check("GetRecurrencePattern");
    if (!IsRecurring()) {
        PatternData p;
        const Date start = Start();
        p.type = olRecursWeekly;
        // Weekday counts from 1 for Sunday, one bit per day: a Wednesday is 4 and gives 1 << 3 =
        // 8.
        p.dayOfWeekMask = 1 << (oledate::Weekday(start) - 1);
        p.patternStart = oledate::DatePart(start);
        p.startTime = oledate::TimePart(start);
        // Fractions of a day are rarely exact in a double. Rounding keeps a half hour that comes
        // out just below 30 from being cut to 29.
        p.duration = static_cast<int32_t>(std::lround((End() - start) * 1440.0));
        m_row->pattern = p;
        m_row->patternLoaded = true;
    }
    // The pattern object shares ownership of the item, which must itself be held by a shared
    // pointer for shared_from_this to work.
    return std::make_shared<RecurrencePattern>(std::static_pointer_cast<ItemBase>(shared_from_this()));
}

void AppointmentItem::ClearRecurrencePattern()
{
    if (m_row->occurrence)
        fail(com::E_FAIL, QStringLiteral("An occurrence of a series can't be changed on its own."));
    m_row->pattern.reset();
    // Without this IsRecurring would read the old pattern back from the store.
    m_row->patternLoaded = true;
}

RecurrencePattern::RecurrencePattern(std::shared_ptr<ItemBase> item) : m_item(std::move(item)) {}

// Requires a pattern to be present, since an empty optional must not be dereferenced.
const PatternData& RecurrencePattern::data() const { return *std::as_const(m_item->m_row)->pattern; }

// The setters change the pattern through this, so the refusals for occurrences and cleared
// patterns apply to them all.
PatternData& RecurrencePattern::edit()
{
    if (m_item->m_row->occurrence)
        fail(com::E_FAIL, QStringLiteral("An occurrence of a series can't be changed on its own."));
    if (!m_item->m_row->pattern)
        fail(com::E_FAIL, QStringLiteral("The pattern was cleared."));
    return *m_item->m_row->pattern;
}

// The time of day is dropped, as the pattern keeps it apart in startTime.
void RecurrencePattern::setPatternStartDate(Date v) { edit().patternStart = oledate::DatePart(v); }

void RecurrencePattern::setDeletedOccurrences(std::vector<Date> starts)
{
    // unique removes only neighbouring duplicates, so the sort must come first: 3.5, 1.5, 3.5
    // becomes 1.5, 3.5.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    edit().deleted = std::move(starts);
}

// Lists what the store keeps for the series that PatternData can't express. An item not yet saved
// has no kept lines and gives an empty list.
QStringList RecurrencePattern::partsBeyondPattern() const
{
    QStringList out;
    if (m_item->m_row->id == 0)
        return out;
    for (const detail::KeptLine& line : m_item->m_session->loadKept(m_item->m_row->id).lines) {
        if (line.role == u"OVERRIDE")
            out << QStringLiteral("a changed occurrence (RECURRENCE-ID %1)").arg(line.signature);
        else if (line.role.isEmpty() && line.text.startsWith(QLatin1String("RDATE"), Qt::CaseInsensitive)
                 && (line.text.size() == 5 || line.text[5] == u':' || line.text[5] == u';'))
            out << QStringLiteral("extra dates (%1)").arg(line.text.left(200));
    }
    return out;
}
void RecurrencePattern::setPatternEndDate(Date v) { edit().patternEnd = oledate::DatePart(v); }
void RecurrencePattern::setOccurrences(int32_t v) { edit().occurrences = std::max(v, 0); }

void RecurrencePattern::setRecurrenceType(int32_t v)
{
    // Checked before edit is called, so a refused type leaves the pattern as it was.
    if (v != olRecursDaily && v != olRecursWeekly && v != olRecursMonthly && v != olRecursMonthNth
        && v != olRecursYearly && v != olRecursYearNth)
        fail(com::E_INVALIDARG, QStringLiteral("Unknown recurrence type %1.").arg(v));
    PatternData& p = edit();
    // The weekdays of another kind do not carry over to a daily series, where
    // a mask means "only these days".
    if (v == olRecursDaily && p.type != olRecursDaily)
        p.dayOfWeekMask = 0;
    p.type = v;
}

void RecurrencePattern::setInterval(int32_t v)
{
    if (v < 1)
        fail(com::E_INVALIDARG, QStringLiteral("The interval must be at least 1."));
    edit().interval = v;
}

// Keeps the seven weekday bits and drops the rest: 200 becomes 72, which is Wednesday (8) and
// Saturday (64).
void RecurrencePattern::setDayOfWeekMask(int32_t v) { edit().dayOfWeekMask = v & 127; }

// 0 is accepted as well as 1 to 31, and the day isn't compared with the length of the chosen
// month.
void RecurrencePattern::setDayOfMonth(int32_t v)
{
    if (v < 0 || v > 31)
        fail(com::E_INVALIDARG, QStringLiteral("Day of month %1 is out of range.").arg(v));
    edit().dayOfMonth = v;
}

// Out-of-range values are moved to the nearest limit instead of raising an error as setDayOfMonth
// does: 0 becomes 1 and 9 becomes 5.
void RecurrencePattern::setInstance(int32_t v) { edit().instance = std::clamp(v, 1, 5); }
void RecurrencePattern::setMonthOfYear(int32_t v) { edit().monthOfYear = std::clamp(v, 1, 12); }
void RecurrencePattern::setStartTime(Date v) { edit().startTime = wholeSeconds(oledate::TimePart(v)); }

// Derived from start and duration, so it moves along when the start time changes. Past midnight
// only the time remains: 23:00 plus 120 minutes gives 01:00.
Date RecurrencePattern::EndTime() const { return oledate::TimePart(addMinutes(data().startTime, data().duration)); }

void RecurrencePattern::setEndTime(Date v)
{
    PatternData& p = edit();
    int64_t seconds = oledate::split(oledate::TimePart(v)).seconds - oledate::split(p.startTime).seconds;
    // An end before the start means the next day: from 23:00 to 01:00 is 3600 - 82800 = -79200
    // seconds, plus 86400 makes 7200, or 120 minutes. Equal times give a duration of 0, and
    // seconds short of a full minute are dropped.
    if (seconds < 0)
        seconds += 86400;
    p.duration = static_cast<int32_t>(seconds / 60);
}

void RecurrencePattern::setDuration(int32_t v) { edit().duration = std::max(v, 0); }

} // namespace outlook
