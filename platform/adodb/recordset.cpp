#include "platform/adodb/recordset.h"

#include "platform/adodb/criteria.h"
#include "platform/adodb/field_index.h"
#include "platform/adodb/position_tree.h"
#include "platform/errors/vberror.h"

#include <QCollator>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <map>

namespace adodb {

namespace {

constexpr uint64_t kEmptyLayout = 1;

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

} // namespace

struct Row {
    BookmarkValue id = 0;
    // None while the row is being added: its pending edit holds them until
    // the first commit.
    std::vector<Variant> values;
    bool deleted = false;
    int slot = -1; // place in the view, -1 when filtered out
};

struct FieldDef {
    QString name;
    int type = adEmpty;
    int definedSize = 0;
    int attributes = adFldUnspecified;
};

struct Recordset::Impl {
    std::vector<FieldDef> fields;
    FieldNames names;
    uint64_t layoutId = kEmptyLayout;
    bool open = false;

    std::vector<std::unique_ptr<Row>> rows; // every row, in the order added
    // Rows by id, from firstId on (null once a row has left); ids are handed
    // out in order, so a bookmark is found by its place.
    std::vector<Row*> byId;
    BookmarkValue firstId = 1;
    BookmarkValue nextId = 1;

    std::vector<Row*> view; // slots of the current order
    PositionTree tree;
    int deadSlots = 0;

    enum class Where { BOF, Row, EOF_ };
    Where where = Where::BOF;
    Row* cur = nullptr;

    struct Pending {
        bool active = false;
        bool isNew = false;
        std::vector<Variant> values;
        Where prevWhere = Where::BOF;
        Row* prevRow = nullptr;
    } pending;
    // The buffer of a deleted row, for the next new row: a table that gets a
    // row and loses it again over and over allocates none.
    std::vector<Variant> spareValues;

    QString filterText;
    std::optional<Criterion> filter;
    QString sortText;
    std::vector<SortKey> sortKeys;

    FieldIndex indexes;

    std::vector<RecordsetListener*> listeners;

    // --- helpers ---
    void requireOpen() const
    {
        if (!open)
            raise(err::ObjectClosed);
    }

    bool onLiveRow() const { return where == Where::Row && cur && !cur->deleted; }

    Row& currentRow() const
    {
        requireOpen();
        if (!onLiveRow())
            raise(err::NoCurrentRecord);
        return *cur;
    }

    int positionOf(const Row* row) const { return tree.prefix(row->slot); }

    // The row a bookmark names while it is in the view; null otherwise.
    Row* liveRow(BookmarkValue id) const
    {
        if (id < firstId || id >= firstId + BookmarkValue(byId.size()))
            return nullptr;
        Row* row = byId[size_t(id - firstId)];
        return row && !row->deleted && row->slot >= 0 ? row : nullptr;
    }

    template <class F>
    void notify(F&& f)
    {
        // A listener may add or remove listeners; those of the moment are told.
        const QVarLengthArray<RecordsetListener*, 4> copy(listeners.begin(), listeners.end());
        for (auto* l : copy)
            f(*l);
    }

    // Indexes `field` for a search unless it is already.
    FieldIndex& indexFor(int field)
    {
        indexes.cover(field, fields[size_t(field)].type, [&](auto&& add) {
            for (int slot = 0; slot < int(view.size()); ++slot)
                if (tree.alive(slot))
                    add(slot, view[size_t(slot)]->values[size_t(field)]);
        });
        return indexes;
    }

    // Editing ----------------------------------------------------------------
    // A value into a field of the current row, converted to the field's type.
    void write(int ordinal, const Variant& value)
    {
        writeQuietly(ordinal, value);
        tellRowChanged();
    }

    void writeQuietly(int ordinal, const Variant& value)
    {
        currentRow();
        Variant stored = coerce(fields[size_t(ordinal)].type, value);
        beginEdit();
        pending.values[size_t(ordinal)] = std::move(stored);
    }

    void tellRowChanged()
    {
        // Finding the position costs more than the write itself: only for a listener.
        if (listeners.empty())
            return;
        const int position = positionOf(cur);
        notify([&](RecordsetListener& l) { l.rowChanged(position); });
    }

    // Several writes to the current row: after the first the row and its
    // pending edit stand, so the values go straight into the edit, and the
    // listeners hear of the row once, when the run ends (also when a value
    // in it is refused).
    class WriteRun {
    public:
        explicit WriteRun(Impl& d) : m_d(d) {}
        ~WriteRun()
        {
            if (m_written)
                m_d.tellRowChanged();
        }
        WriteRun(const WriteRun&) = delete;
        WriteRun& operator=(const WriteRun&) = delete;

        void write(int ordinal, const Variant& value)
        {
            if (!m_written)
                m_d.writeQuietly(ordinal, value);
            else
                m_d.pending.values[size_t(ordinal)] = coerce(m_d.fields[size_t(ordinal)].type, value);
            m_written = true;
        }

        // A value as a field of `type` stores it (Null or of its stored
        // kind): a field of the same type takes it as it is.
        void writeStored(int ordinal, int type, const Variant& value)
        {
            if (!m_written || m_d.fields[size_t(ordinal)].type != type)
                write(ordinal, value);
            else
                m_d.pending.values[size_t(ordinal)] = value;
        }

    private:
        Impl& m_d;
        bool m_written = false;
    };

    void commit()
    {
        if (!pending.active)
            return;
        Row& row = *cur;
        indexes.update(row.values, pending.values, row.slot);
        row.values.swap(pending.values);
        endPending();
    }

    // Ends the pending edit; its buffer stays for the next one.
    void endPending()
    {
        pending.active = false;
        pending.isNew = false;
        pending.values.clear();
        pending.prevWhere = Where::BOF;
        pending.prevRow = nullptr;
    }

    void beginEdit()
    {
        if (pending.active)
            return;
        pending.active = true;
        pending.isNew = false;
        pending.values.assign(cur->values.begin(), cur->values.end());
    }

    void discardPending()
    {
        if (!pending.active)
            return;
        if (!pending.isNew) {
            endPending();
            const int position = positionOf(cur);
            notify([&](RecordsetListener& l) { l.rowChanged(position); });
            return;
        }
        // A cancelled AddNew: the row leaves the table.
        Row* row = cur;
        const int position = positionOf(row);
        const Where prevWhere = pending.prevWhere;
        Row* prevRow = pending.prevRow;
        endPending();
        removeRow(*row);
        notify([&](RecordsetListener& l) { l.rowDeleted(position); });
        if (prevWhere == Where::Row && prevRow && !prevRow->deleted && prevRow->slot >= 0) {
            where = Where::Row;
            cur = prevRow;
        } else if (prevWhere == Where::BOF) {
            where = Where::BOF;
            cur = nullptr;
        } else {
            where = Where::EOF_;
            cur = nullptr;
        }
    }

    void removeRow(Row& row)
    {
        indexes.erase(row.values, row.slot);
        row.deleted = true;
        // Nothing reads a deleted row's values again.
        if (spareValues.capacity() < row.values.capacity()) {
            spareValues.swap(row.values);
            spareValues.clear();
        }
        tree.set(row.slot, false);
        ++deadSlots;
    }

    // Navigation -------------------------------------------------------------
    // MoveFirst and MoveLast: an empty table leaves the cursor at EOF.
    void moveToEnd(bool last)
    {
        requireOpen();
        commit();
        if (tree.total() == 0) {
            where = Where::EOF_;
            cur = nullptr;
            return;
        }
        goToPosition(last ? tree.total() : 1);
    }

    void goToPosition(int position)
    {
        if (position < 1) {
            where = Where::BOF;
            cur = nullptr;
        } else if (position > tree.total()) {
            where = Where::EOF_;
            cur = nullptr;
        } else {
            where = Where::Row;
            cur = view[size_t(tree.kth(position))];
        }
        maybeCompact();
    }

    // Positions of the rows before and after the current place.
    int positionBefore() const
    {
        switch (where) {
        case Where::BOF: return 0;
        case Where::EOF_: return tree.total();
        case Where::Row: return cur->slot > 0 ? tree.prefix(cur->slot - 1) : 0;
        }
        return 0;
    }

    int positionAfter() const
    {
        switch (where) {
        case Where::BOF: return 1;
        case Where::EOF_: return tree.total() + 1;
        case Where::Row: return tree.prefix(cur->slot) + 1;
        }
        return 1;
    }

    // Rebuilding the order (filter, sort, dropping deleted rows) --------------
    bool passesFilter(const Row& row) const
    {
        if (!filter)
            return true;
        const int type = fields[size_t(filter->field)].type;
        const auto want = keyOf(type, coerce(type, filter->literal));
        return want && keyOf(type, row.values[size_t(filter->field)]) == want;
    }

    void rebuildView()
    {
        dropDeletedRows();
        for (auto& row : rows)
            row->slot = -1;
        std::vector<Row*> order;
        order.reserve(rows.size());
        for (auto& row : rows)
            if (!row->deleted && passesFilter(*row))
                order.push_back(row.get());
        if (!sortKeys.empty())
            sortView(order);
        installView(std::move(order));
    }

    // Texts sort as the user's language orders them (Á beside A, Ø after
    // O), without regard to case; each row's text keys are made once.
    void sortView(std::vector<Row*>& order)
    {
        // The C locale orders by code points, which no reader expects: it
        // sorts as the common order of the Latin letters does.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<size_t> textKey(sortKeys.size(), SIZE_MAX);
        size_t texts = 0;
        for (size_t k = 0; k < sortKeys.size(); ++k)
            if (isTextType(fields[size_t(sortKeys[k].field)].type))
                textKey[k] = texts++;
        std::vector<size_t> index(order.size());
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size() * texts);
        for (size_t i = 0; i < order.size(); ++i) {
            index[i] = i;
            for (size_t k = 0; k < sortKeys.size(); ++k)
                if (textKey[k] != SIZE_MAX)
                    keys.push_back(collator.sortKey(order[i]->values[size_t(sortKeys[k].field)].stringValue()));
        }
        std::stable_sort(index.begin(), index.end(), [&](size_t ia, size_t ib) {
            const Row* a = order[ia];
            const Row* b = order[ib];
            for (size_t k = 0; k < sortKeys.size(); ++k) {
                const auto& key = sortKeys[k];
                const Variant& x = a->values[size_t(key.field)];
                const Variant& y = b->values[size_t(key.field)];
                int c = compareStored(fields[size_t(key.field)].type, x, y);
                const bool blank = x.isNull() || x.isEmpty() || y.isNull() || y.isEmpty();
                if (textKey[k] != SIZE_MAX && !blank)
                    c = keys[ia * texts + textKey[k]].compare(keys[ib * texts + textKey[k]]);
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<Row*> sorted;
        sorted.reserve(order.size());
        for (const size_t i : index)
            sorted.push_back(order[i]);
        order = std::move(sorted);
    }

    // The rows of the view in order; every slot live, indexes rebuilt on demand.
    void installView(std::vector<Row*> order)
    {
        view = std::move(order);
        tree.clear();
        for (size_t i = 0; i < view.size(); ++i) {
            view[i]->slot = int(i);
            tree.pushBack(true);
        }
        deadSlots = 0;
        indexes.clear();
    }

    void dropDeletedRows()
    {
        std::erase_if(rows, [&](const std::unique_ptr<Row>& row) {
            if (!row->deleted || row.get() == cur)
                return false;
            byId[size_t(row->id - firstId)] = nullptr;
            return true;
        });
    }

    // Deleted rows leave the slots once they outnumber the live ones.
    void maybeCompact()
    {
        if (deadSlots <= std::max(1024, tree.total()) || (cur && cur->deleted))
            return;
        std::vector<Row*> order;
        order.reserve(size_t(tree.total()));
        for (Row* row : view)
            if (!row->deleted)
                order.push_back(row);
        dropDeletedRows();
        installView(std::move(order));
    }
};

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
        return d.pending.values[size_t(m_ordinal)];
    return row.values[size_t(m_ordinal)];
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

int FieldCollection::Count() const
{
    return int(m_rs->d->fields.size());
}

uint64_t FieldCollection::layoutId() const
{
    return m_rs->d->layoutId;
}

Field FieldCollection::Item(int ordinal) const
{
    if (ordinal < 0 || ordinal >= Count())
        raiseFromFields(err::ItemNotFound);
    return Field(m_rs, ordinal);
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
    d.fields.push_back(FieldDef{name, type, definedSize, attributes});
    d.layoutId = layoutAfter(d.layoutId, name);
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
    d.layoutId = from.layoutId;
}

// ---------------------------------------------------------------------------
// Recordset

Recordset::Recordset() : d(std::make_unique<Impl>()), m_fields(this) {}

Recordset::~Recordset()
{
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
    d->indexes.clear();
    d->filter.reset();
    d->filterText.clear();
    d->sortKeys.clear();
    d->sortText.clear();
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
    d->requireOpen();
    d->commit();
    auto row = std::make_unique<Row>();
    row->id = d->nextId++;
    row->slot = int(d->view.size());
    Row* raw = row.get();
    d->byId.push_back(raw);
    d->rows.push_back(std::move(row));
    d->view.push_back(raw);
    d->tree.pushBack(true);

    d->pending.active = true;
    d->pending.isNew = true;
    if (d->pending.values.capacity() < d->fields.size())
        d->pending.values.swap(d->spareValues);
    d->pending.values.assign(d->fields.size(), Variant::null());
    d->pending.prevWhere = d->where;
    d->pending.prevRow = d->cur;
    d->where = Impl::Where::Row;
    d->cur = raw;
    const int position = d->tree.total();
    d->notify([&](RecordsetListener& l) { l.rowAdded(position); });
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
    d->where = Impl::Where::EOF_;
    d->cur = nullptr;
    d->installView({});
    d->dropDeletedRows();
    // One notification for the whole table: a view starts again from it
    // instead of following one removal per row.
    d->notify([](RecordsetListener& l) { l.reset(); });
}

void Recordset::setValues(const int* ordinals, const Variant* values, std::size_t count)
{
    Impl::WriteRun run(*d);
    for (std::size_t i = 0; i < count; ++i) {
        if (ordinals[i] < 0 || ordinals[i] >= int(d->fields.size()))
            raiseFromFields(err::ItemNotFound);
        run.write(ordinals[i], values[i]);
    }
}

void Recordset::copyValuesFrom(Recordset& source, std::size_t count)
{
    source.d->requireOpen();
    source.d->commit();
    // The row stays where it is while this one is written (also when both
    // are the same table: the edit works on its own copy of the values).
    const Row& from = source.d->currentRow();
    const std::size_t copied = std::min({count, from.values.size(), d->fields.size()});
    {
        Impl::WriteRun run(*d);
        for (std::size_t i = 0; i < copied; ++i)
            run.writeStored(int(i), source.d->fields[i].type, from.values[i]);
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

void Recordset::Find(const QString& criteria, int skipRecords, int searchDirection,
                     std::optional<BookmarkValue> start)
{
    d->requireOpen();
    if (searchDirection != adSearchForward && searchDirection != adSearchBackward)
        raise(err::InvalidArgument);
    Find(parseCriterion(criteria, d->names), skipRecords, searchDirection, start);
}

void Recordset::Find(const Criterion& c, int skipRecords, int searchDirection, std::optional<BookmarkValue> start)
{
    d->requireOpen();
    if (searchDirection != adSearchForward && searchDirection != adSearchBackward)
        raise(err::InvalidArgument);
    if (c.field < 0 || c.field >= int(d->fields.size()))
        raise(err::InvalidArgument);
    const int type = d->fields[size_t(c.field)].type;
    Variant wanted;
    try {
        wanted = coerce(type, c.literal);
    } catch (const vb::Error&) {
        raise(err::InvalidArgument);
    }
    const bool forward = searchDirection == adSearchForward;

    // The position the search starts at, included.
    int from = 0;
    if (start) {
        Row* row = d->liveRow(*start);
        if (!row)
            raise(err::InvalidArgument);
        d->commit();
        from = d->positionOf(row);
    } else {
        d->commit();
        if (d->where == Impl::Where::Row && !d->cur->deleted)
            from = d->positionOf(d->cur);
        else if (d->where == Impl::Where::Row)
            from = forward ? d->positionAfter() : d->positionBefore();
        else if (d->where == Impl::Where::BOF)
            from = forward ? 1 : 0;
        else
            from = forward ? d->tree.total() + 1 : d->tree.total();
    }
    from += forward ? skipRecords : -skipRecords;

    const int count = d->tree.total();
    const auto key = keyOf(type, wanted);
    if (from < 1 || from > count || !key) {
        d->goToPosition(forward ? count + 1 : 0);
        return;
    }
    // Only a text can begin with another.
    const bool prefix = c.prefix && isTextType(type);
    const auto slot = d->indexFor(c.field).nearest(c.field, *key, prefix, d->tree.kth(from), forward);
    if (!slot) {
        d->goToPosition(forward ? count + 1 : 0);
        return;
    }
    d->where = Impl::Where::Row;
    d->cur = d->view[size_t(*slot)];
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
    d->commit();
    Row* keep = d->onLiveRow() ? d->cur : nullptr;
    d->sortKeys = std::move(parsed);
    d->sortText = d->sortKeys.empty() ? QString() : keys.trimmed();
    d->rebuildView();
    if (keep && keep->slot >= 0) {
        d->where = Impl::Where::Row;
        d->cur = keep;
    } else {
        d->goToPosition(1);
    }
    d->notify([](RecordsetListener& l) { l.reset(); });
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
        return d->pending.values[size_t(ordinal)];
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
