// Searches of a record set: by a field's value (Find) and by the keys a
// caller makes from a row (FindKey).

#include "platform/adodb/recordset.h"

#include "platform/adodb/recordset_p.h"

namespace adodb {

namespace {

// The position a search starts at, included: the current row (or `start`)
// moved `skip` rows in the direction; the pending edit is committed first.
int searchStart(Recordset::Impl& d, int skip, bool forward, std::optional<BookmarkValue> start = std::nullopt)
{
    int from = 0;
    if (start) {
        Row* row = d.liveRow(*start);
        if (!row)
            raise(err::InvalidArgument);
        d.commit();
        from = d.positionOf(row);
    } else {
        d.commit();
        if (d.where == Recordset::Impl::Where::Row && !d.cur->deleted)
            from = d.positionOf(d.cur);
        else if (d.where == Recordset::Impl::Where::Row)
            from = forward ? d.positionAfter() : d.positionBefore();
        else if (d.where == Recordset::Impl::Where::BOF)
            from = forward ? 1 : 0;
        else
            from = forward ? d.tree.total() + 1 : d.tree.total();
    }
    return from + (forward ? skip : -skip);
}

// Ends a search on the row in `slot`, or past the end in the direction.
void stopAt(Recordset::Impl& d, std::optional<int> slot, bool forward)
{
    if (!slot) {
        d.goToPosition(forward ? d.tree.total() + 1 : 0);
        return;
    }
    d.where = Recordset::Impl::Where::Row;
    d.cur = d.view[size_t(*slot)];
    d.maybeCompact();
}

void requireDirection(int searchDirection)
{
    if (searchDirection != adSearchForward && searchDirection != adSearchBackward)
        raise(err::InvalidArgument);
}

// The type of the field a criterion names; 3001 for a field the table lacks.
int criterionType(const Recordset::Impl& d, const Criterion& c)
{
    if (c.field < 0 || c.field >= int(d.fields.size()))
        raise(err::InvalidArgument);
    return d.fields[size_t(c.field)].type;
}

// The criterion's literal as a value of the field's type; 3001 when it cannot be one.
Variant criterionValue(int type, const Criterion& c)
{
    try {
        return coerce(type, c.literal);
    } catch (const vb::Error&) {
        raise(err::InvalidArgument);
    }
}

} // namespace

void Recordset::Find(const QString& criteria, int skipRecords, int searchDirection,
                     std::optional<BookmarkValue> start)
{
    d->requireOpen();
    requireDirection(searchDirection);
    Find(parseCriterion(criteria, d->names), skipRecords, searchDirection, start);
}

void Recordset::Find(const Criterion& c, int skipRecords, int searchDirection, std::optional<BookmarkValue> start)
{
    d->requireOpen();
    requireDirection(searchDirection);
    const int type = criterionType(*d, c);
    const Variant wanted = criterionValue(type, c);
    const bool forward = searchDirection == adSearchForward;
    const int from = searchStart(*d, skipRecords, forward, start);
    const auto key = heldKey(type, wanted);
    if (from < 1 || from > d->tree.total() || !key) {
        stopAt(*d, std::nullopt, forward);
        return;
    }
    // Only a text can begin with another.
    const bool prefix = c.prefix && isTextType(type);
    stopAt(*d, d->indexFor(c.field).nearest(c.field, *key, prefix, d->tree.kth(from), forward), forward);
}

void Recordset::FindKey(const RowKeys& keys, const QString& key, int skipRecords, int searchDirection)
{
    d->requireOpen();
    requireDirection(searchDirection);
    const bool forward = searchDirection == adSearchForward;
    const int from = searchStart(*d, skipRecords, forward);
    if (from < 1 || from > d->tree.total()) {
        stopAt(*d, std::nullopt, forward);
        return;
    }
    stopAt(*d, d->keyIndexFor(keys).nearest(keys, key, d->tree.kth(from), forward), forward);
}

void Recordset::FindNearestKey(const RowKeys& keys, const std::vector<QString>& wanted, int skipRecords)
{
    d->requireOpen();
    const int from = searchStart(*d, skipRecords, true);
    if (from < 1 || from > d->tree.total()) {
        stopAt(*d, std::nullopt, true);
        return;
    }
    const KeyIndex& index = d->keyIndexFor(keys);
    const int start = d->tree.kth(from);
    // Slots stand in the rows' order: the least one found is the nearest row.
    std::optional<int> nearest;
    for (const QString& key : wanted)
        if (const std::optional<int> slot = index.nearest(keys, key, start, true);
            slot && (!nearest || *slot < *nearest))
            nearest = slot;
    stopAt(*d, nearest, true);
}

int Recordset::KeyCount(const RowKeys& keys, const QString& key)
{
    d->requireOpen();
    d->commit();
    return d->keyIndexFor(keys).count(keys, key);
}

KeyWatch Recordset::WatchKey(const RowKeys& keys, const QString& key)
{
    d->requireOpen();
    d->commit();
    return d->keyIndexFor(keys).watch(keys, key);
}

KeyWatch Recordset::WatchKeysLeaving(const RowKeys& keys)
{
    d->requireOpen();
    d->commit();
    return d->keyIndexFor(keys).watchLeaving(keys);
}

void Recordset::ReleaseIndexes()
{
    d->indexes.clear();
    d->keyIndexes.clear();
}

namespace {

// The slots of the rows that hold the criterion's value; none when no row does.
const FieldIndex::Slots* matching(Recordset::Impl& d, const Criterion& c)
{
    d.requireOpen();
    const int type = criterionType(d, c);
    const Variant wanted = criterionValue(type, c);
    d.commit();
    const auto key = heldKey(type, wanted);
    if (!key)
        return nullptr;
    return d.indexFor(c.field).find(c.field, *key);
}

} // namespace

int Recordset::MatchCount(const Criterion& c)
{
    const FieldIndex::Slots* held = matching(*d, c);
    return held ? int(held->size()) : 0;
}

int Recordset::MatchCount(const Criterion& c, int& firstPosition)
{
    const FieldIndex::Slots* held = matching(*d, c);
    // Slots stand in the rows' order and hold live rows only.
    firstPosition = held && held->size() > 0 ? d->positionOf(d->view[size_t(*held->begin())]) : 0;
    return held ? int(held->size()) : 0;
}

uint64_t Recordset::ChangeCount() const
{
    return d->changes;
}

} // namespace adodb
