#pragma once
// An in-memory record set with the operations of a disconnected record set
// that Pelmora uses: fields appended at run time, opened without
// a data source, rows added, edited, deleted and committed, navigation,
// positions and bookmarks, Find, Filter, Sort and GetRows.
//
// Rules of this record set (tested in recordset_test):
// - Values are vb::Variant. Assignment converts to the field's type: a number
//   into a text field gives its text ("0"), into a date field that day number;
//   the empty text or Empty into a non-text field stores Null; text that does
//   not convert raises 3421. The defined size never truncates a text.
// - A row that was never given a value holds Null in that field.
// - One pending edit at a time, on the current row: AddNew or the first write
//   starts it; Update, UpdateBatch, the next AddNew and every move (Move*,
//   AbsolutePosition, Bookmark, Find, GetRows, Filter, Sort) commit it;
//   CancelUpdate drops it (a cancelled AddNew removes the new row and returns
//   to the row that was current before). A row being added is counted in
//   RecordCount and stands last in the table at once.
// - Delete removes the current row from the table; the table stays on the
//   deleted row (its values raise 3021, its AbsolutePosition is adPosUnknown)
//   until a move: MoveNext goes to the row that followed it, which now holds
//   its old position.
// - Find compares a text field without regard to case, a Boolean field by
//   truth ('0' is False) and numeric and date fields by value; the literal is
//   'quoted' ('' for an apostrophe), #date#, or a bare word or number taken
//   as written. Only "=" is offered. Starting from BOF forward searches from
//   the first row; from EOF forward (or BOF backward) finds nothing. An index
//   per searched field, kept current on every commit, serves each Find.
// - Filter takes one criterion of the same form ("" removes it); Sort takes
//   "Field [ASC|DESC], ..." (texts without regard to case, Null first); both
//   make the table's own order, so positions are those of the view. A row
//   added later stands last until the next Filter or Sort. A key of fields
//   of one type joined by "|" ("Phone|PhoneWork ASC") sorts by the first of
//   them that holds a value.
//   While an OrderHold is on the table, a new Sort is kept until the last
//   hold goes and made then: a walk by position keeps its rows in place.
// - Bookmarks are row numbers that never change while the row exists.
// - Change notification goes to listeners with 1-based view positions.

#include "platform/adodb/criteria.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/field_names.h"
#include "platform/adodb/field_types.h"
#include "platform/adodb/key_index.h"
#include "platform/adodb/variant.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace adodb {

using vb::Variant;

enum FieldAttributeEnum : int {
    adFldUnspecified = -1,
    adFldUpdatable = 4,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
};

enum PositionEnum : int { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum SearchDirectionEnum : int { adSearchForward = 1, adSearchBackward = -1 };
enum AffectEnum : int { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum EditModeEnum : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1 };
inline constexpr int adGetRowsRest = -1;

using BookmarkValue = int64_t;

class Recordset;
class OrderHold;

// A field of a record set, addressed by ordinal; values are those of the
// record set's current row.
class Field {
public:
    QString Name() const;
    int Type() const;
    int DefinedSize() const;
    int Attributes() const;
    int ordinal() const { return m_ordinal; }

    // The current row's value, a pending edit included (3021 without a row).
    Variant Value() const;
    // The same without a copy; valid until the table next changes.
    const Variant& peekValue() const;
    void setValue(const Variant& value);
    // The committed value under a pending edit (Null on a row being added).
    Variant UnderlyingValue() const;

private:
    friend class Recordset;
    friend class FieldCollection;
    Field(Recordset* rs, int ordinal) : m_rs(rs), m_ordinal(ordinal) {}
    Recordset* m_rs;
    int m_ordinal;
};

class FieldCollection {
public:
    int Count() const { return m_count; }
    Field Item(int ordinal) const
    {
        if (ordinal < 0 || ordinal >= m_count)
            raiseFromFields(err::ItemNotFound);
        return Field(m_rs, ordinal);
    }
    // Case-insensitive; 3265 when absent. An ASCII name is found without
    // allocating, however the caller holds it.
    Field Item(FieldName name) const;
    Field operator()(int ordinal) const { return Item(ordinal); }
    Field operator()(FieldName name) const { return Item(name); }
    // Only while the record set is closed (3705 otherwise); a name already
    // present raises 3367 and an unknown type 3001, leaving the fields as they were.
    void Append(const QString& name, int type, int definedSize = 0, int attributes = adFldUnspecified);
    // Every field of `other`, as Append would add them one by one to a
    // closed record set without fields (3705 when open, 3367 when it has
    // fields); a table made often from one list copies it in one step.
    void AppendAll(const FieldCollection& other);
    // Ordinal of a name, -1 when absent.
    int indexOf(FieldName name) const;
    // Names this list of fields: the same for record sets whose fields have
    // the same names in the same order, and new whenever a field is
    // appended, so ordinals resolved for one id stay right.
    uint64_t layoutId() const;

private:
    friend class Recordset;
    explicit FieldCollection(Recordset* rs) : m_rs(rs) {}
    Recordset* m_rs;
    int m_count = 0;
};

// Told of every change a view of the table must follow. Positions are
// 1-based positions in the table's current order.
class RecordsetListener {
public:
    virtual ~RecordsetListener() = default;
    virtual void rowChanged(int position) = 0; // a value as Value() reads it changed
    virtual void rowAdded(int position) = 0;
    virtual void rowDeleted(int position) = 0; // the position the row had
    virtual void reset() = 0;                  // open, close, filter, sort, DeleteAll
    // The table is being destroyed: forget it (no call back into it).
    virtual void recordsetDestroyed() {}
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    FieldCollection& Fields() { return m_fields; }
    const FieldCollection& Fields() const { return m_fields; }
    Field Fields(int ordinal) const { return m_fields.Item(ordinal); }
    Field Fields(FieldName name) const { return m_fields.Item(name); }

    // Opens without a data source (cursor, lock and options unspecified);
    // a second Open raises 3705.
    void Open();
    void Close();
    int State() const;

    void AddNew();
    // AddNew followed by setValues(ordinals, values, count), for a caller
    // that makes many rows alike: `preset` names its list of values, which
    // comes with the same ordinals and values for a layout of fields every
    // time. The table keeps the row the first call makes and starts each
    // later one from it in one step.
    void AddNewPreset(const void* preset, const int* ordinals, const Variant* values, std::size_t count);
    void Update();
    void UpdateBatch(int affectRecords = adAffectAll);
    void CancelUpdate();
    void Delete(int affectRecords = adAffectCurrent);
    // Every row of the current order deleted and the table past its last row,
    // as MoveFirst, Delete and MoveNext repeated until EOF leave it; listeners
    // are told once, by reset().
    void DeleteAll();
    int EditMode() const;
    // Writes values[i] into field ordinals[i] of the current row, in order,
    // as Fields(ordinals[i]).setValue(values[i]) does.
    void setValues(const int* ordinals, const Variant* values, std::size_t count);
    // The same, but a value the field stores as it is is moved from
    // `values`, not copied: the caller has no more use for them.
    void takeValues(const int* ordinals, Variant* values, std::size_t count);
    // takeValues, then Update: for a row filled and committed at once. A
    // new row's values go from `values` into the committed row in one step.
    void takeValuesAndUpdate(const int* ordinals, Variant* values, std::size_t count);
    // The first `count` values of `source`'s current row (its pending edit
    // committed) written into this one's current row by ordinal, in order, as
    // setValues does; 3265 once a field is missing on either side, after the
    // fields both have.
    void copyValuesFrom(Recordset& source, std::size_t count);
    // copyValuesFrom(source, every field of this table), then the source's
    // row leaves as a move onto it (which may tidy its table) and Delete
    // take it: a new row's edit goes into this row without being committed
    // first where nothing would read that commit.
    void moveValuesFrom(Recordset& source);
    // The current row's values (a pending edit included) of the fields at
    // `ordinals`, as Fields(ordinals[i]).peekValue() reads them, in one
    // step: null for an ordinal outside the fields; 3021 without a row.
    void peekValues(const int* ordinals, std::size_t count, const Variant** out) const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool isBOF() const;
    bool isEOF() const;
    int RecordCount() const;

    int AbsolutePosition() const;
    void setAbsolutePosition(int position);
    BookmarkValue Bookmark() const;
    void setBookmark(BookmarkValue bookmark);

    void Find(const QString& criteria, int skipRecords = 0, int searchDirection = adSearchForward,
              std::optional<BookmarkValue> start = std::nullopt);
    // The same with the criterion given as field ordinal and literal, for
    // callers that search often: nothing to write and read back as text. An
    // ordinal outside the fields raises 3001 as an unknown name does.
    void Find(const Criterion& criterion, int skipRecords = 0, int searchDirection = adSearchForward,
              std::optional<BookmarkValue> start = std::nullopt);
    // How many rows Find with the criterion (not a prefix one) can stop on.
    int MatchCount(const Criterion& criterion);
    // The same, and the position of the first of them (0 when none): where
    // Find from the first row stops.
    int MatchCount(const Criterion& criterion, int& firstPosition);
    // As Find, by the keys a caller makes from the rows (key_index.h): from
    // the current row `skipRecords` on, to the next row in the direction that
    // holds `key`, or past the end. The rows are indexed by the first call.
    void FindKey(const RowKeys& keys, const QString& key, int skipRecords = 0,
                 int searchDirection = adSearchForward);
    // FindKey forward with several keys at once: to the nearest row that
    // holds any of `wanted`, or past the end.
    void FindNearestKey(const RowKeys& keys, const std::vector<QString>& wanted, int skipRecords = 0);
    // How many rows hold `key`, and a watch on them.
    int KeyCount(const RowKeys& keys, const QString& key);
    KeyWatch WatchKey(const RowKeys& keys, const QString& key);
    // A watch that sees a change once a row leaves any key of `keys`: it is
    // deleted, or a value changes its keys (or the rows are indexed anew).
    KeyWatch WatchKeysLeaving(const RowKeys& keys);
    // Lets go of the indexes the searches built, for a table that will be
    // searched little or no more; the next search builds its index again.
    // Every watch sees a change.
    void ReleaseIndexes();
    // Grows with every committed edit, deleted row and new order or content
    // of the table (a pending edit counts once committed).
    uint64_t ChangeCount() const;

    QString Filter() const;
    void setFilter(const QString& criteria);
    QString Sort() const;
    void setSort(const QString& keys);

    // Values [field][row] of up to `rows` rows from the current one; moves
    // past the rows read (3021 at BOF or EOF).
    std::vector<std::vector<Variant>> GetRows(int rows = adGetRowsRest);

    // For a bound view: the value of a field in the row at a 1-based position
    // (a pending edit included) without moving the current row; 3021 when
    // there is no row there.
    Variant valueAt(int position, int ordinal) const;

    void addListener(RecordsetListener* listener);
    void removeListener(RecordsetListener* listener);

    struct Impl;

private:
    friend class Field;
    friend class FieldCollection;
    friend class OrderHold;
    std::unique_ptr<Impl> d;
    FieldCollection m_fields;
};

// Keeps a table's order while a walk goes over its rows by position: the
// steps of the walk may bind a view to the table again, and a view that
// sorts its table then (or a sort the user asks for meanwhile) would move
// the rows under the walk. The sort asked for last is made when the last
// hold on the table goes (not after a Close). Holds nest; a table destroyed
// under a hold leaves it with nothing to do.
class OrderHold {
public:
    explicit OrderHold(Recordset& table);
    ~OrderHold();
    OrderHold(const OrderHold&) = delete;
    OrderHold& operator=(const OrderHold&) = delete;

private:
    friend class Recordset;
    Recordset* m_table;
};

} // namespace adodb
