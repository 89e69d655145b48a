#include "platform/adodb/recordset.h"

#include "platform/adodb/recordset_p.h"

#include <QMutex>
#include <bit>
#include <QMutexLocker>

#include <map>
#include <type_traits>
#include <utility>

namespace adodb {

namespace {

// The layout of the fields of `layout` followed by `name`: the same names in
// the same order give the same id in every record set, so that ordinals
// resolved for one table serve every table made alike.
uint64_t layoutAfter(uint64_t layout, const QString& name)
{
    static QMutex mutex;
    static std::map<std::pair<uint64_t, QString>, uint64_t> layouts;
    QMutexLocker guard(&mutex);
    return layouts.try_emplace({layout, name}, kEmptyLayout + layouts.size() + 1).first->second;
}

// The types of the fields of `types` followed by one of `type`, as
// layoutAfter names them: a copy between two tables asks whether their
// fields are of the same types.
uint64_t typesAfter(uint64_t types, int type)
{
    static QMutex mutex;
    static std::map<std::pair<uint64_t, int>, uint64_t> ids;
    QMutexLocker guard(&mutex);
    return ids.try_emplace({types, type}, kNoTypes + ids.size() + 1).first->second;
}

} // namespace


// ---------------------------------------------------------------------------
// Field

QString Field::Name() const
{
    return m_rs->d->fields[size_t(m_ordinal)].name;
}

int Field::Type() const
{
    return m_rs->d->fields[size_t(m_ordinal)].type;
}

int Field::DefinedSize() const
{
    return m_rs->d->fields[size_t(m_ordinal)].definedSize;
}

int Field::Attributes() const
{
    return m_rs->d->fields[size_t(m_ordinal)].attributes;
}

Variant Field::Value() const
{
    return peekValue();
}

const Variant& Field::peekValue() const
{
    auto& d = *m_rs->d;
    const Row& row = d.currentRow();
    if (d.pending.active)
        return d.pending.at(m_ordinal);
    return row.values[size_t(m_ordinal)];
}

void Recordset::peekValues(const int* ordinals, std::size_t count, const Variant** out) const
{
    const Row& row = d->currentRow();
    const int fields = m_fields.Count();
    if (!d->pending.active && !row.values.empty() && fields > 0) {
        row.values.peek(ordinals, count, size_t(fields), out);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int ordinal = ordinals[i];
        if (ordinal < 0 || ordinal >= fields)
            out[i] = nullptr;
        else
            out[i] = d->pending.active ? &d->pending.at(ordinal) : &row.values[size_t(ordinal)];
    }
}

Variant Field::UnderlyingValue() const
{
    const Row& row = m_rs->d->currentRow();
    return row.values.empty() ? Variant::null() : row.values[size_t(m_ordinal)];
}

void Field::setValue(const Variant& value)
{
    m_rs->d->write(m_ordinal, value);
}

// ---------------------------------------------------------------------------
// FieldCollection

uint64_t FieldCollection::layoutId() const
{
    return m_rs->d->layoutId;
}

Field FieldCollection::Item(FieldName name) const
{
    const int ordinal = m_rs->d->names.find(name);
    if (ordinal < 0)
        raiseFromFields(err::ItemNotFound);
    return Field(m_rs, ordinal);
}

int FieldCollection::indexOf(FieldName name) const
{
    return m_rs->d->names.find(name);
}

void FieldCollection::Append(const QString& name, int type, int definedSize, int attributes)
{
    auto& d = *m_rs->d;
    if (d.open)
        raiseFromFields(err::ObjectOpen);
    if (name.isEmpty() || !knownType(type))
        raiseFromFields(err::InvalidArgument);
    if (!d.names.add(name))
        raiseFromFields(err::AlreadyInCollection);
    d.fields.push_back(FieldDef{name, type, definedSize, attributes, storedKind(type)});
    m_count = int(d.fields.size());
    d.layoutId = layoutAfter(d.layoutId, name);
    d.typesId = typesAfter(d.typesId, type);
}

void FieldCollection::AppendAll(const FieldCollection& other)
{
    auto& d = *m_rs->d;
    if (d.open)
        raiseFromFields(err::ObjectOpen);
    if (!d.fields.empty())
        raiseFromFields(err::AlreadyInCollection);
    const auto& from = *other.m_rs->d;
    d.names = from.names;
    d.fields = from.fields;
    m_count = int(d.fields.size());
    d.layoutId = from.layoutId;
    d.typesId = from.typesId;
}

// ---------------------------------------------------------------------------
// Recordset

Recordset::Recordset() : d(std::make_unique<Impl>()), m_fields(this) {}

Recordset::~Recordset()
{
    for (OrderHold* hold : d->orderHolds)
        hold->m_table = nullptr;
    const auto listeners = d->listeners;
    d->listeners.clear();
    for (RecordsetListener* l : listeners)
        l->recordsetDestroyed();
}

void Recordset::Open()
{
    if (d->open)
        raise(err::ObjectOpen);
    d->open = true;
    d->where = Impl::Where::BOF;
    d->cur = nullptr;
    d->tree.clear();
    d->notify([](RecordsetListener& l) { l.reset(); });
}

void Recordset::Close()
{
    d->requireOpen();
    d->endPending();
    d->rows.clear();
    d->byId.clear();
    d->firstId = d->nextId;
    d->view.clear();
    d->tree.clear();
    d->deadSlots = 0;
    ++d->changes;
    d->indexes.clear();
    d->keyIndexes.clear();
    d->filter.reset();
    d->filterText.clear();
    d->sortKeys.clear();
    d->sortText.clear();
    d->heldSort.reset();
    d->cur = nullptr;
    d->where = Impl::Where::BOF;
    d->open = false;
    d->notify([](RecordsetListener& l) { l.reset(); });
}

int Recordset::State() const
{
    return d->open ? adStateOpen : adStateClosed;
}

void Recordset::AddNew()
{
    d->addNew(nullptr);
}

namespace {

// A value a field stores the same whatever the user's locale: only a date
// read as text, or a text as a date, depends on it.
bool storedAlike(int type, const Variant& value)
{
    const bool dateField = storedKind(type) == vb::VarType::Date;
    const bool dateValue = value.type() == vb::VarType::Date;
    return value.isNull() || value.isEmpty() || dateField == dateValue;
}

// A value that a field of `type` stores as it is (what a table's rows hold).
bool storedAs(int type, const Variant& value)
{
    return value.isNull() || value.type() == storedKind(type);
}

} // namespace

void Recordset::AddNewPreset(const void* preset, const int* ordinals, const Variant* values, std::size_t count)
{
    d->requireOpen();
    for (const auto& made : d->presetRows) {
        if (made->preset == preset && made->layoutId == d->layoutId) {
            d->addNew(made.get());
            if (count > 0)
                d->tellRowChanged();
            return;
        }
    }
    AddNew();
    setValues(ordinals, values, count);
    for (std::size_t i = 0; i < count; ++i)
        if (!storedAlike(d->fields[size_t(ordinals[i])].type, values[i]))
            return;
    std::erase_if(d->presetRows, [&](const auto& made) { return made->preset == preset; });
    d->pending.fillValues();
    auto made = std::make_unique<Impl::PresetRow>(Impl::PresetRow{preset, d->layoutId, d->pending.values, {}});
    RowValues::startCodes(made->values, made->codes.data());
    d->presetRows.push_back(std::move(made));
}

void Recordset::Impl::addNew(const PresetRow* preset)
{
    requireOpen();
    commit();
    auto row = std::make_unique<Row>();
    row->id = nextId++;
    row->slot = int(view.size());
    Row* raw = row.get();
    byId.push_back(raw);
    rows.push_back(std::move(row));
    view.push_back(raw);
    tree.pushBack(true);

    pending.active = true;
    pending.isNew = true;
    pending.copiedValid = false;
    pending.written = {};
    const size_t size = preset ? preset->values.size() : fields.size();
    if (size <= RowValues::kMaxFields) {
        pending.beginSparse({preset ? preset->codes.data() : RowValues::nullCodes(), RowValues::sharedByCode(), nullptr,
                             preset ? preset->values.data() : nullptr},
                            size);
    } else {
        pending.sparse = false;
        if (preset)
            pending.values = preset->values;
        else
            pending.values.assign(size, Variant::null());
    }
    pending.prevWhere = where;
    pending.prevRow = cur;
    where = Where::Row;
    cur = raw;
    const int position = tree.total();
    notify([&](RecordsetListener& l) { l.rowAdded(position); });
}

void Recordset::Update()
{
    d->requireOpen();
    d->commit();
}

void Recordset::UpdateBatch(int)
{
    d->requireOpen();
    d->commit();
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    d->discardPending();
}

void Recordset::Delete(int affectRecords)
{
    if (affectRecords != adAffectCurrent)
        raise(err::InvalidArgument);
    Row& row = d->currentRow();
    if (d->pending.active && d->pending.isNew) {
        d->commit();
    } else {
        d->endPending();
    }
    const int position = d->positionOf(&row);
    d->removeRow(row);
    d->notify([&](RecordsetListener& l) { l.rowDeleted(position); });
}

void Recordset::DeleteAll()
{
    d->requireOpen();
    d->commit();
    for (Row* row : d->view)
        row->deleted = true;
    if (!d->view.empty())
        d->retire(d->view.back()->values);
    d->where = Impl::Where::EOF_;
    d->cur = nullptr;
    d->installView({});
    d->dropDeletedRows();
    // One notification for the whole table: a view starts again from it
    // instead of following one removal per row.
    d->notify([](RecordsetListener& l) { l.reset(); });
}

namespace {

// Writes values[i] into field ordinals[i] of the current row, in order; a
// value of a mutable run is moved into the row where the field stores it as
// it is.
template <class V>
void writeValues(Recordset::Impl& d, const int* ordinals, V* values, std::size_t count)
{
    if (count == 0)
        return;
    Recordset::Impl::WriteRun run(d);
    const int fields = int(d.fields.size());
    if (ordinals[0] < 0 || ordinals[0] >= fields)
        raiseFromFields(err::ItemNotFound);
    run.write(ordinals[0], values[0]);
    // The first write began the edit: the others go straight into its
    // values, as WriteRun::write puts them.
    Recordset::Impl::Pending& pending = d.pending;
    pending.copiedValid = false;
    pending.makeValues();
    Variant* into = pending.values.data();
    const FieldDef* defs = d.fields.data();
    // The fields written gather in two words and join the edit's when the
    // run ends, also when a value is refused (what came before it stays
    // written). Only the edit of a row of up to kMaxFields fields reads them
    // (it begins sparse): a wider table's land anywhere.
    static_assert(RowValues::kMaxFields == 128, "two words of marks");
    uint64_t low = 0;
    uint64_t high = 0;
    const auto mark = [&] {
        pending.written[0] |= low;
        pending.written[1] |= high;
    };
    try {
        for (std::size_t i = 1; i < count; ++i) {
            const int ordinal = ordinals[i];
            if (unsigned(ordinal) >= unsigned(fields))
                raiseFromFields(err::ItemNotFound);
            const uint64_t bit = uint64_t(1) << (ordinal & 63);
            low |= ordinal < 64 ? bit : 0;
            high |= ordinal < 64 ? 0 : bit;
            if constexpr (std::is_const_v<V>) {
                assignCoerced(into[ordinal], defs[ordinal], values[i]);
            } else {
                // No field stores a Null as its kind: a value of the field's
                // kind other than Empty is one it stores as it is.
                Variant& value = values[i];
                const vb::VarType kind = defs[ordinal].kind;
                if (value.type() == kind && kind != vb::VarType::Empty)
                    into[ordinal] = std::move(value);
                else
                    assignCoerced(into[ordinal], defs[ordinal], value);
            }
        }
    } catch (...) {
        mark();
        throw;
    }
    mark();
}

} // namespace

void Recordset::setValues(const int* ordinals, const Variant* values, std::size_t count)
{
    writeValues(*d, ordinals, values, count);
}

void Recordset::takeValues(const int* ordinals, Variant* values, std::size_t count)
{
    writeValues(*d, ordinals, values, count);
}

void Recordset::takeValuesAndUpdate(const int* ordinals, Variant* values, std::size_t count)
{
    if (d->commitTaken(ordinals, values, count))
        return;
    takeValues(ordinals, values, count);
    Update();
}

bool Recordset::Impl::commitTaken(const int* ordinals, Variant* values, std::size_t count)
{
    const size_t size = fields.size();
    if (count == 0 || !open || !onLiveRow() || !pending.active || !pending.sparse || pending.valuesInCopy ||
        pending.written[0] != 0 || pending.written[1] != 0 || pending.values.size() != size ||
        size > RowValues::kMaxFields || !listeners.empty())
        return false;
    // Each field's value, the last one given for it; read only for the
    // fields marked written.
    std::array<Variant*, RowValues::kMaxFields> taken;
    std::array<uint64_t, 2> written{};
    const FieldDef* defs = fields.data();
    for (std::size_t i = 0; i < count; ++i) {
        const int ordinal = ordinals[i];
        if (unsigned(ordinal) >= unsigned(size))
            return false;
        // Null is stored as it is, any other value only when it is of its
        // field's kind: Empty and the others are converted by the writes.
        Variant& value = values[i];
        const vb::VarType type = value.type();
        if (type != vb::VarType::Null && (type != defs[ordinal].kind || type == vb::VarType::Empty))
            return false;
        taken[size_t(ordinal)] = &value;
        written[size_t(ordinal) >> 6] |= uint64_t(1) << (ordinal & 63);
    }
    // As the writes and the commit leave the edit and the row.
    pending.copiedValid = false;
    pending.written = written;
    Row& row = *cur;
    ++changes;
    RowValues& kept = spareValues;
    kept.keepTaken(taken.data(), size, usualFor(size), pending.begun);
    install(row, kept);
    return true;
}

void Recordset::Impl::copyRow(const RowValues& from)
{
    // As the first write, it needs a row and begins the edit (every value
    // replaced: none of the row's is copied first); each value is one the
    // field stores as it is.
    currentRow();
    pending.active = true;
    pending.sparse = false;
    pending.copied.copyFrom(from, usualFor(fields.size()));
    pending.copiedValid = true;
    pending.valuesInCopy = true;
    tellRowChanged();
}

void Recordset::Impl::moveRow(Impl& source)
{
    // As copyRow; the values are coded once, for this table, from the edit.
    currentRow();
    pending.active = true;
    pending.sparse = false;
    Pending& edit = source.pending;
    pending.copied.keep(edit.values, usualFor(fields.size()), &edit.begun);
    pending.copiedValid = true;
    pending.valuesInCopy = true;
    ++source.changes;
    source.endPending();
    tellRowChanged();
}

namespace {

// Whether copyValuesFrom takes `from`, a row of `source`, into `target` as
// a whole (Impl::copyRow).
bool copiesWhole(const Recordset::Impl& target, const Recordset::Impl& source, const Row& from, std::size_t copied)
{
    return copied > 0 && copied == from.values.size() && copied == target.fields.size() && &source != &target &&
           source.typesId == target.typesId && storedAs(target.fields.front().type, from.values[0]);
}

// Whether the edit of `source`, a new row that no index has seen, would be
// committed and copied into `target` as a whole: then its commit, of which
// nothing is read before the row leaves, is left out.
bool movesEdit(const Recordset::Impl& target, const Recordset::Impl& source)
{
    const auto& edit = source.pending;
    const size_t size = target.fields.size();
    return &source != &target && target.open && target.onLiveRow() && source.open && source.onLiveRow() &&
           edit.active && edit.isNew && edit.sparse && !edit.valuesInCopy && !edit.copiedValid &&
           size > 0 && size <= RowValues::kMaxFields && source.fields.size() == size && edit.values.size() == size &&
           source.cur->values.empty() && source.indexes.empty() && source.keyIndexes.empty() &&
           source.typesId == target.typesId && storedAs(target.fields.front().type, edit.at(0));
}

} // namespace

void Recordset::moveValuesFrom(Recordset& source)
{
    Impl& s = *source.d;
    if (movesEdit(*d, s)) {
        Row& row = *s.cur;
        d->moveRow(s);
        s.maybeCompact();
        const int position = s.positionOf(&row);
        s.removeRow(row);
        s.notify([&](RecordsetListener& l) { l.rowDeleted(position); });
        return;
    }
    copyValuesFrom(source, d->fields.size());
    s.maybeCompact();
    source.Delete();
}

void Recordset::copyValuesFrom(Recordset& source, std::size_t count)
{
    source.d->requireOpen();
    source.d->commit();
    // The row stays where it is while this one is written (also when both
    // are the same table: the edit works on its own copy of the values).
    const Row& from = source.d->currentRow();
    const std::size_t copied = std::min({count, from.values.size(), d->fields.size()});
    if (copiesWhole(*d, *source.d, from, copied)) {
        d->copyRow(from.values);
    } else {
        Impl::WriteRun run(*d);
        const auto& types = source.d->fields;
        from.values.forEach(copied,
                            [&](std::size_t i, const Variant& value) { run.writeStored(int(i), types[i].type, value); });
    }
    if (copied < count)
        raiseFromFields(err::ItemNotFound);
}

int Recordset::EditMode() const
{
    d->requireOpen();
    if (d->where == Impl::Where::Row && d->cur && d->cur->deleted)
        return adEditDelete;
    if (!d->pending.active)
        return adEditNone;
    return d->pending.isNew ? adEditAdd : adEditInProgress;
}

void Recordset::MoveFirst()
{
    d->moveToEnd(false);
}

void Recordset::MoveLast()
{
    d->moveToEnd(true);
}

void Recordset::MoveNext()
{
    d->requireOpen();
    if (d->where == Impl::Where::EOF_ || (d->where == Impl::Where::BOF && d->tree.total() == 0))
        raise(err::NoCurrentRecord);
    d->commit();
    d->goToPosition(d->positionAfter());
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    if (d->where == Impl::Where::BOF || (d->where == Impl::Where::EOF_ && d->tree.total() == 0))
        raise(err::NoCurrentRecord);
    d->commit();
    d->goToPosition(d->positionBefore());
}

bool Recordset::isBOF() const
{
    d->requireOpen();
    return d->where == Impl::Where::BOF || d->tree.total() == 0;
}

bool Recordset::isEOF() const
{
    d->requireOpen();
    return d->where == Impl::Where::EOF_ || d->tree.total() == 0;
}

int Recordset::RecordCount() const
{
    d->requireOpen();
    return d->tree.total();
}

int Recordset::AbsolutePosition() const
{
    d->requireOpen();
    switch (d->where) {
    case Impl::Where::BOF: return adPosBOF;
    case Impl::Where::EOF_: return adPosEOF;
    case Impl::Where::Row: return d->cur->deleted ? adPosUnknown : d->positionOf(d->cur);
    }
    return adPosUnknown;
}

void Recordset::setAbsolutePosition(int position)
{
    d->requireOpen();
    if (position == adPosBOF || position == adPosEOF) {
        d->commit();
        d->goToPosition(position == adPosBOF ? 0 : d->tree.total() + 1);
        return;
    }
    if (position < 1)
        raise(err::InvalidArgument);
    d->commit();
    d->goToPosition(position);
}

BookmarkValue Recordset::Bookmark() const
{
    d->requireOpen();
    if (d->where != Impl::Where::Row)
        raise(err::NoCurrentRecord);
    return d->cur->id;
}

void Recordset::setBookmark(BookmarkValue bookmark)
{
    d->requireOpen();
    Row* row = d->liveRow(bookmark);
    if (!row)
        raise(err::InvalidArgument);
    d->commit();
    d->where = Impl::Where::Row;
    d->cur = row;
    d->maybeCompact();
}

QString Recordset::Filter() const
{
    return d->filterText;
}

void Recordset::setFilter(const QString& criteria)
{
    d->requireOpen();
    const QString text = criteria.trimmed();
    std::optional<Criterion> parsed;
    if (!text.isEmpty() && text != QLatin1String("0")) {
        parsed = parseCriterion(text, d->names);
        // Reject a literal the field cannot hold before anything changes.
        try {
            coerce(d->fields[size_t(parsed->field)].type, parsed->literal);
        } catch (const vb::Error&) {
            raise(err::InvalidArgument);
        }
    }
    d->commit();
    d->filter = parsed;
    d->filterText = parsed ? text : QString();
    d->rebuildView();
    d->goToPosition(1);
    d->notify([](RecordsetListener& l) { l.reset(); });
}

QString Recordset::Sort() const
{
    return d->sortText;
}

void Recordset::setSort(const QString& keys)
{
    d->requireOpen();
    std::vector<SortKey> parsed = parseSortKeys(keys, d->names);
    for (const SortKey& key : parsed)
        for (const int standIn : key.standIns)
            if (d->fields[size_t(standIn)].type != d->fields[size_t(key.field)].type)
                raise(err::InvalidArgument);
    d->commit();
    if (!d->orderHolds.empty()) {
        d->heldSort = Impl::HeldSort{keys.trimmed(), std::move(parsed)};
        return;
    }
    d->applySort(std::move(parsed), keys.trimmed());
}

void Recordset::Impl::applySort(std::vector<SortKey> keys, const QString& text)
{
    Row* keep = onLiveRow() ? cur : nullptr;
    sortKeys = std::move(keys);
    sortText = sortKeys.empty() ? QString() : text;
    rebuildView();
    if (keep && keep->slot >= 0) {
        where = Where::Row;
        cur = keep;
    } else {
        goToPosition(1);
    }
    notify([](RecordsetListener& l) { l.reset(); });
}

OrderHold::OrderHold(Recordset& table) : m_table(&table)
{
    table.d->orderHolds.push_back(this);
}

OrderHold::~OrderHold()
{
    if (!m_table)
        return;
    auto& d = *m_table->d;
    std::erase(d.orderHolds, this);
    if (!d.orderHolds.empty() || !d.heldSort)
        return;
    Recordset::Impl::HeldSort held = std::move(*d.heldSort);
    d.heldSort.reset();
    if (d.open) {
        d.commit();
        d.applySort(std::move(held.keys), held.text);
    }
}

std::vector<std::vector<Variant>> Recordset::GetRows(int rows)
{
    d->requireOpen();
    d->commit();
    d->currentRow();
    if (rows < adGetRowsRest)
        raise(err::InvalidArgument);
    const int from = d->positionOf(d->cur);
    const int count = d->tree.total();
    const int take = rows == adGetRowsRest ? count - from + 1 : std::min(rows, count - from + 1);
    std::vector<std::vector<Variant>> out(d->fields.size());
    for (auto& column : out)
        column.reserve(size_t(take));
    for (int p = from; p < from + take; ++p) {
        const Row* row = d->view[size_t(d->tree.kth(p))];
        for (size_t f = 0; f < d->fields.size(); ++f)
            out[f].push_back(row->values[f]);
    }
    d->goToPosition(from + take);
    return out;
}

Variant Recordset::valueAt(int position, int ordinal) const
{
    d->requireOpen();
    if (position < 1 || position > d->tree.total())
        raise(err::NoCurrentRecord);
    if (ordinal < 0 || ordinal >= int(d->fields.size()))
        raiseFromFields(err::ItemNotFound);
    const Row* row = d->view[size_t(d->tree.kth(position))];
    if (d->pending.active && row == d->cur)
        return d->pending.at(ordinal);
    return row->values[size_t(ordinal)];
}

void Recordset::addListener(RecordsetListener* listener)
{
    if (listener && std::find(d->listeners.begin(), d->listeners.end(), listener) == d->listeners.end())
        d->listeners.push_back(listener);
}

void Recordset::removeListener(RecordsetListener* listener)
{
    std::erase(d->listeners, listener);
}

} // namespace adodb
