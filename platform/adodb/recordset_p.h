#pragma once
// Inside a record set: its rows, its fields and the order, cursor, pending
// edit and indexes of the table, shared by the files of the record set.

#include "platform/adodb/criteria.h"
#include "platform/adodb/field_index.h"
#include "platform/adodb/key_index.h"
#include "platform/adodb/position_tree.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/row_values.h"
#include "platform/errors/vberror.h"

#include <QCollator>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace adodb {

// The layout id of a record set without fields.
inline constexpr uint64_t kEmptyLayout = 1;
// The id of the field types of a record set without fields.
inline constexpr uint64_t kNoTypes = 1;

struct Row {
    BookmarkValue id = 0;
    // None while the row is being added: its pending edit holds them until
    // the first commit.
    RowValues values;
    bool deleted = false;
    int slot = -1; // place in the view, -1 when filtered out
};

struct FieldDef {
    QString name;
    int type = adEmpty;
    int definedSize = 0;
    int attributes = adFldUnspecified;
    vb::VarType kind = vb::VarType::Empty; // storedKind(type)
};

// assignCoerced for `field`, its stored kind known.
inline void assignCoerced(Variant& into, const FieldDef& field, const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        into = Variant::null();
    else if (value.type() == field.kind)
        into = value;
    else
        into = convertForField(field.type, value);
}

struct Recordset::Impl {
    std::vector<FieldDef> fields;
    FieldNames names;
    uint64_t layoutId = kEmptyLayout;
    // The same types in the same order give the same id in every record
    // set, other types another.
    uint64_t typesId = kNoTypes;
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
        // While the edit holds a copy of another table's row that nothing
        // has written to since: the values as the commit keeps them, made
        // from that row's without looking at each value again.
        RowValues copied;
        bool copiedValid = false;
        // The copy holds the values and `values` is not made yet: most
        // copies are committed as they are, with no value read or written.
        bool valuesInCopy = false;
        // The fields written since the edit began (a bit each, for rows of
        // up to RowValues::kMaxFields fields).
        std::array<uint64_t, 2> written{};
        // While `sparse`, `values` holds only the fields written: the others
        // hold the values the edit began with (a row's committed ones, or a
        // new row's Nulls or preset values), read through `begun`, and a
        // commit keeps their codes. An edit begins so rather than copying
        // every value it may never read.
        bool sparse = false;
        // Points into the block of the row's values (or a preset row's): that
        // block must not be freed or refilled while the edit lasts, which is
        // why Delete, DeleteAll and Close end the edit before the row's
        // values go.
        RowValues::Unwritten begun{};

        // The edit begins from `start`, of `size` fields: `values` gets as
        // many places, whatever they hold.
        void beginSparse(const RowValues::Unwritten& start, size_t size)
        {
            begun = start;
            begun.written = written.data();
            sparse = true;
            if (values.size() != size)
                values.resize(size);
        }
        // Makes `values` from the copy when they are still in it.
        void makeValues()
        {
            if (valuesInCopy) {
                copied.copyTo(values);
                valuesInCopy = false;
                sparse = false;
            }
        }
        // Makes every value of `values`, also those not written.
        void fillValues()
        {
            makeValues();
            if (!sparse)
                return;
            for (size_t f = 0; f < values.size(); ++f)
                if (!isWritten(f))
                    values[f] = RowValues::startValue(begun, f);
        }
        bool isWritten(size_t ordinal) const { return written[ordinal >> 6] >> (ordinal & 63) & 1; }
        const Variant& at(int ordinal) const
        {
            if (valuesInCopy)
                return copied[size_t(ordinal)];
            if (sparse && !isWritten(size_t(ordinal)))
                return RowValues::startValue(begun, size_t(ordinal));
            return values[size_t(ordinal)];
        }
        void markWritten(int ordinal)
        {
            if (size_t(ordinal) < RowValues::kMaxFields)
                written[size_t(ordinal) >> 6] |= uint64_t(1) << (ordinal & 63);
        }
        // Field `ordinal`'s value, to be written.
        Variant& slot(int ordinal)
        {
            makeValues();
            markWritten(ordinal);
            return values[size_t(ordinal)];
        }
    } pending;
    // What a commit keeps of the edit, in the buffer of the row's values
    // before the last commit.
    RowValues spareValues;
    // The usual value of each field, which the rows that hold it read, once
    // the table has more than one row. A layout of another size gets values
    // of its own; those before stay while the table does.
    std::vector<std::unique_ptr<RowValues::Usual>> usualValues;
    // New rows as AddNewPreset made them, by preset and layout of fields.
    struct PresetRow {
        const void* preset = nullptr;
        uint64_t layoutId = 0;
        std::vector<Variant> values;
        std::array<uint8_t, RowValues::kMaxFields> codes; // RowValues::startCodes of them
    };
    // Each in a place of its own: an edit begun from one reads it.
    std::vector<std::unique_ptr<PresetRow>> presetRows;

    QString filterText;
    std::optional<Criterion> filter;
    QString sortText;
    std::vector<SortKey> sortKeys;
    // Walks holding the order, and the sort asked for while they did.
    std::vector<OrderHold*> orderHolds;
    struct HeldSort {
        QString text;
        std::vector<SortKey> keys;
    };
    std::optional<HeldSort> heldSort;

    FieldIndex indexes;
    KeyIndex keyIndexes;
    // Grows with every commit, removed row and new order.
    uint64_t changes = 0;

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
        // A listener may add or remove listeners; those of the moment are
        // told (a lone one without a copy of the list).
        if (listeners.size() == 1) {
            f(*listeners.front());
            return;
        }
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

    // Indexes the rows by `keys` unless they are already.
    KeyIndex& keyIndexFor(const RowKeys& keys)
    {
        for (const int field : keys.fields)
            if (field < 0 || field >= int(fields.size()))
                raise(err::InvalidArgument);
        keyIndexes.cover(keys, [&](auto&& add) {
            for (int slot = 0; slot < int(view.size()); ++slot)
                if (tree.alive(slot) && !view[size_t(slot)]->values.empty())
                    add(slot, view[size_t(slot)]->values);
        });
        return keyIndexes;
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
        pending.copiedValid = false;
        if (pending.active) {
            assignCoerced(pending.slot(ordinal), fields[size_t(ordinal)], value);
            return;
        }
        // A value the field refuses begins no edit.
        Variant stored = coerce(fields[size_t(ordinal)].type, value);
        beginEdit();
        pending.slot(ordinal) = std::move(stored);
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
            else {
                m_d.pending.copiedValid = false;
                assignCoerced(m_d.pending.slot(ordinal), m_d.fields[size_t(ordinal)], value);
            }
            m_written = true;
        }

        // A value as a field of `type` stores it (Null or of its stored
        // kind): a field of the same type takes it as it is.
        void writeStored(int ordinal, int type, const Variant& value)
        {
            if (!m_written || m_d.fields[size_t(ordinal)].type != type) {
                write(ordinal, value);
            } else {
                m_d.pending.copiedValid = false;
                m_d.pending.slot(ordinal) = value;
            }
        }

    private:
        Impl& m_d;
        bool m_written = false;
    };

    // A new last row, current and being added, its values those of
    // `preset` (Null in every field without).
    void addNew(const PresetRow* preset);

    // The values of another table's row of fields of the same types, in
    // order, into the current row (as writing each would).
    void copyRow(const RowValues& from);
    // copyRow from `source`'s edit of a new row, the values its commit
    // would keep; `source` is left as after that commit.
    void moveRow(Impl& source);

    void commit()
    {
        if (!pending.active)
            return;
        Row& row = *cur;
        ++changes;
        // The row's values before serve the next commit's.
        RowValues& kept = spareValues;
        if (pending.copiedValid) {
            std::swap(kept, pending.copied);
        } else {
            pending.makeValues();
            kept.keep(pending.values, usualFor(pending.values.size()), pending.sparse ? &pending.begun : nullptr);
        }
        install(row, kept);
    }

    // The row takes the values `kept` (the values it had go there, for the
    // next commit), its indexes follow, and the edit ends.
    void install(Row& row, RowValues& kept)
    {
        indexes.update(row.values, kept, row.slot);
        keyIndexes.update(row.values, kept, row.slot);
        std::swap(row.values, kept);
        endPending();
    }

    // Recordset::takeValuesAndUpdate without the edit's copy of the values,
    // when the edit of the current row has written nothing yet, begins
    // sparse, has no listener to read it in between and every value is one
    // its field stores as it is: false, with nothing changed, otherwise.
    bool commitTaken(const int* ordinals, Variant* values, std::size_t count);

    // Ends the pending edit; its buffer stays for the next one.
    void endPending()
    {
        pending.active = false;
        pending.isNew = false;
        pending.copiedValid = false;
        pending.written = {};
        pending.sparse = false;
        pending.valuesInCopy = false;
        pending.prevWhere = Where::BOF;
        pending.prevRow = nullptr;
    }

    void beginEdit()
    {
        if (pending.active)
            return;
        pending.active = true;
        pending.isNew = false;
        pending.copiedValid = false;
        pending.written = {};
        RowValues::Unwritten start;
        if (cur->values.unwrittenOf(pending.written.data(), start)) {
            pending.beginSparse(start, cur->values.size());
        } else {
            pending.sparse = false;
            cur->values.copyTo(pending.values);
        }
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
        ++changes;
        indexes.erase(row.values, row.slot);
        keyIndexes.erase(row.values, row.slot);
        row.deleted = true;
        // Nothing reads a deleted row's values again: they go now rather
        // than when the row leaves the table (a table that gets and loses a
        // row over and over would hold a thousand of them).
        retire(row.values);
        tree.set(row.slot, false);
        ++deadSlots;
    }

    // The values of a row that leaves go; its block serves the next commit
    // when none waits for it (a table that gets and loses a row over and
    // over allocates none).
    void retire(RowValues& values)
    {
        if (spareValues.holdsBlock()) {
            values.clear();
            return;
        }
        values.dropValues();
        std::swap(spareValues, values);
    }

    // The usual values for a row of `count` fields, or none.
    RowValues::Usual* usualFor(size_t count)
    {
        if (rows.size() < 2 || count != fields.size())
            return nullptr;
        if (usualValues.empty() || usualValues.back()->fields() != count)
            usualValues.push_back(std::make_unique<RowValues::Usual>(count));
        return usualValues.back().get();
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
    // The table in the order of `keys` (described by `text`), on the row it
    // was on; listeners are told.
    void applySort(std::vector<SortKey> keys, const QString& text);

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

    // The value a row is sorted by: its key field's, else the first of the
    // key's stand-ins that holds one.
    static const Variant& sortValue(const Row& row, const SortKey& key)
    {
        const Variant* value = &row.values[size_t(key.field)];
        for (const int standIn : key.standIns) {
            if (!value->isNull() && !value->isEmpty() && !(value->isText() && value->stringValue().isEmpty()))
                break;
            value = &row.values[size_t(standIn)];
        }
        return *value;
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
                    keys.push_back(collator.sortKey(sortValue(*order[i], sortKeys[k]).stringValue()));
        }
        std::stable_sort(index.begin(), index.end(), [&](size_t ia, size_t ib) {
            const Row* a = order[ia];
            const Row* b = order[ib];
            for (size_t k = 0; k < sortKeys.size(); ++k) {
                const auto& key = sortKeys[k];
                const Variant& x = sortValue(*a, key);
                const Variant& y = sortValue(*b, key);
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
        ++changes;
        indexes.clear();
        keyIndexes.clear();
    }

    void dropDeletedRows()
    {
        std::erase_if(rows, [&](const std::unique_ptr<Row>& row) {
            if (!row->deleted || row.get() == cur)
                return false;
            byId[size_t(row->id - firstId)] = nullptr;
            return true;
        });
        // The ids before the first row still held name none: their places
        // go, the buffer stays (a table that gets and loses a row over and
        // over keeps one of the same size).
        const auto held = std::find_if(byId.begin(), byId.end(), [](const Row* row) { return row != nullptr; });
        firstId += BookmarkValue(held - byId.begin());
        byId.erase(byId.begin(), held);
    }

    // Deleted rows leave the slots once they outnumber the live ones; the
    // view keeps its buffer.
    void maybeCompact()
    {
        if (deadSlots <= std::max(1024, tree.total()) || (cur && cur->deleted))
            return;
        std::vector<Row*> order = std::move(view);
        std::erase_if(order, [](const Row* row) { return row->deleted; });
        dropDeletedRows();
        installView(std::move(order));
    }
};

} // namespace adodb
