#pragma once
// One open store: its SQLite connection with cached statements, the fault
// plan and the generation that tells objects their server has gone.

#include "platform/com/hresult.h"
#include "platform/outlook/kept_p.h"
#include "platform/outlook/outlook.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <array>
#include <bit>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

namespace outlook::detail {

// A prepared statement, reset and unbound when the holder goes.
class Statement {
public:
    explicit Statement(sqlite3_stmt* s) : m_stmt(s) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int pos, const QVariant& value); // 1-based; null QVariant binds NULL
    Statement& bind(int pos, int64_t value);
    Statement& bind(int pos, double value);
    Statement& bind(int pos, const QString& value);
    // Binds a pointer of the named type, for a function of the statement to
    // take (sqlite3_value_pointer).
    Statement& bindPointer(int pos, void* to, const char* type);
    // True while there is a row; raises on an error.
    bool step();
    int64_t int64(int col) const;
    double real(int col) const;
    QString text(int col) const;
    bool isNull(int col) const;
    QVariant value(int col, PropKind kind) const;
    // What value(col, kind) reads as against the empty value of its kind
    // ("" for a text, 0 for a number or date, false for a flag): Empty when
    // it surely is that, told without making it; else the value in `out`,
    // Held when it surely is not, Made when it is to be compared.
    enum class Read { Empty, Held, Made };
    // The column's value as SQLite holds it, valid until the next step.
    // Inline, in readvalue_p.h.
    sqlite3_value* column(int col) const;
    // Inline, in readvalue_p.h.
    Read readValue(int col, PropKind kind, QVariant* out) const;

private:
    sqlite3_stmt* m_stmt;
    // The texts bound and their UTF-8 form, kept until the statement is
    // reset: SQLite reads them in place instead of copying them.
    std::vector<std::pair<QString, QByteArray>> m_texts;
};

class Db {
public:
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();
    // False with an error text when the file can't be opened.
    bool open(const QString& path, OpenMode mode, QString* error);
    void exec(const char* sql);
    // Keeps a rollback journal beside the store while a write is under way,
    // and no write-ahead log: SQLite maps the log's index file into memory,
    // and a process dies by SIGBUS when another program shortens that file.
    // A store an earlier version left in write-ahead mode is converted (and
    // the connection opened again through the store's file layer); while
    // another program has it open that way SQLite cannot, and this connection
    // goes on in that mode until a later open converts it.
    void useRollbackJournal();
    // True when the statement compiles (its tables and columns exist).
    bool tryPrepare(const std::string& sql);
    // A cached statement for a fixed SQL text (never holding entry text).
    Statement prepare(const std::string& sql);
    int64_t lastInsertId() const;
    // Whether the file this connection reads and writes is no longer the one
    // its path leads to (another program renamed a file over it, or removed
    // it).
    bool fileMoved() const;
    // Changes with every commit of another connection (PRAGMA data_version).
    int64_t dataVersion();
    // The same, looked up again only when a connection of this process has
    // committed since the last look, or a millisecond has passed: a walk of
    // a folder asks before every item, and each look costs a transaction.
    // Within the transaction of the last look (a batch's reads) it is not
    // looked up again: while this connection holds the store's read lock no
    // other connection commits, and the version read in it stands.
    int64_t recentDataVersion();
    sqlite3* handle() const { return m_db; }

    // A batch: the writes made while one is open (their Transactions) go to
    // the file together at commitBatch(), and at the end of a write or the
    // start of a call (atCall) once the batch's transaction has been open a
    // second. Having held the store's write lock that long, the connection
    // leaves it free for a turn before it writes again (StoreWaits), for a
    // program waiting to write. A batch within a batch is part of it. A write in a batch raises
    // only when its row is not in the store; commitBatch() raises when the
    // writes since the last commit could not be kept (none of them is then
    // in the store); endBatch() commits what it can without raising (as a
    // batch is left on a failure).
    void beginBatch();
    void commitBatch();
    void endBatch() noexcept;
    // Where every call of the store's objects starts: within a batch, the
    // point to commit when due, and the reads' transaction.
    void atCall();
    // The frame of one Transaction: the transaction itself outside a batch,
    // a savepoint inside one.
    void beginWrite();
    void endWrite(bool keep);
    // Grows with every write or batch undone (a failed write, a lost batch).
    uint64_t undoneWrites() const { return m_undone; }

private:
    bool openWith(const QByteArray& name, int flags, const QString& path, QString* error);
    void closeConnection();
    // SQLite's busy handler: tries again after the pauses SQLite's own
    // handler makes, up to the store's busy time-out (StoreWaits).
    static int onBusy(void* self, int count);
    // Runs `sql`, its result code the answer.
    int run(const char* sql);
    // BEGIN IMMEDIATE, after the turn a waiting program is owed.
    void takeWriteLock();
    // After a transaction that held the write lock ended (committed or not).
    void letGo();
    // Whether the transaction holds the write lock.
    bool writing() const;
    // Commits the batch's transaction when it has been open long enough.
    void commitWhenDue();
    void noteBatchLost();

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_flags = 0;
    // Through the store's file layer (rollbackvfs_p.h); false only for a
    // store still marked for a write-ahead log.
    bool m_layered = true;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    int64_t m_lastVersion = -1;
    uint64_t m_lastCommits = 0;
    // Counts the transaction statements this connection ran (BEGIN, COMMIT,
    // SAVEPOINT...): the explicit transaction of the last look is the one
    // open while it stays the same.
    uint64_t m_txnStatements = 0;
    uint64_t m_lookTxn = ~uint64_t(0);
    // The explicit transaction (by m_txnStatements) seen holding the read
    // lock: it holds it until it ends, so it is not asked again.
    uint64_t m_lockedTxn = ~uint64_t(0);
    std::chrono::steady_clock::time_point m_lastLook;
    std::chrono::steady_clock::time_point m_busySince;
    // Batches open, each counted once its start succeeded.
    int m_batchDepth = 0;
    // Transactions open within the batch (their savepoints).
    int m_writes = 0;
    // When the batch's transaction began.
    std::chrono::steady_clock::time_point m_batchStart;
    // Since when this connection has held the write lock without leaving it
    // free for a turn; when it last let it go; and whether the next write
    // leaves it free first.
    std::chrono::steady_clock::time_point m_holdingSince;
    std::chrono::steady_clock::time_point m_letGo;
    bool m_turnOwed = false;
    // Why the batch's transaction was lost, once SQLite rolled it back.
    QString m_batchLost;
    uint64_t m_undone = 0;
};

// One transaction (a savepoint within a batch): committed by commit(),
// rolled back otherwise.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();

private:
    Db& m_db;
    bool m_done = false;
};

// Raises an SQLite failure as a store failure: E_FAIL with a description
// that names the file and the cause ("disk full while writing ...").
[[noreturn]] void raiseDb(sqlite3* db, const char* what);
// Raises E_FAIL with `description` as the error's text.
[[noreturn]] void raiseStore(const QString& description);
// The source the store's objects name in the errors they raise.
inline const QString kErrorSource = QStringLiteral("Outlook");
// The failure of the connection's last call in words, naming `path` (or the
// connection's file when empty).
QString describeDbFailure(sqlite3* db, const QString& path = {});

// One fault rule in its parsed form.
struct FaultRule {
    int64_t pos = 0;
    QString method;   // "*", a method name, "gone" or "version"
    QString property; // for "Set": the rejected property
    int64_t after = 0;
    int64_t times = -1; // -1: every time
    com::HRESULT hr = com::E_FAIL;
    bool null = false;  // "Add null": Add returns nothing
    QString version;
    QString text() const;
};
std::optional<FaultRule> parseFaultRule(const QString& line, QString* error);

// An item's values by property position. A row as read from the store
// holds only the values that differ from their property's empty value (most
// of a contact's properties are empty): the others read as one value shared
// by every row. So does its class when it is one of the common ones (every
// contact and every appointment has one of two). The first change through
// it makes it hold every value.
// A folder's row keeps its held values in the row's own block (placed), not
// in an allocation of their own.
class RowValues {
public:
    RowValues() { own(nullptr, PropCount, 0, 0); }
    RowValues(const RowValues& o) { own(o.m_held, o.m_count, o.m_empty, o.m_common); }
    RowValues(RowValues&& o) noexcept
    {
        if (o.m_placed) {
            own(o.m_held, o.m_count, o.m_empty, o.m_common);
            return;
        }
        m_empty = std::exchange(o.m_empty, 0);
        m_common = std::exchange(o.m_common, 0);
        m_held = std::exchange(o.m_held, nullptr);
        m_count = std::exchange(o.m_count, 0);
    }
    RowValues& operator=(const RowValues& o)
    {
        if (this != &o) {
            RowValues copy(o);
            swap(copy);
        }
        return *this;
    }
    RowValues& operator=(RowValues&& o) noexcept
    {
        if (this != &o) {
            RowValues taken(std::move(o));
            swap(taken);
        }
        return *this;
    }
    ~RowValues() { release(); }

    // The values of a read row, in property order, its empty ones left out:
    // `read(p, &v)` tells the value of the property at p as
    // Statement::readValue does.
    template <class ReadValue>
    static RowValues read(const ReadValue& read)
    {
        const Gathered got = gather(read);
        RowValues r(Reading{});
        r.takeGathered(got, nullptr);
        return r;
    }

    // A folder's row read in two passes: the values that are held noted
    // where the statement holds them (notePlaced, folderread.cpp), then made
    // in place in the row's block, `count` of them at the address `*at` has
    // once the constructor from Placed runs. The row's ASCII texts share one
    // allocation, not one each.
    struct Placed {
        struct Noted {
            PropKind kind;
            const char* text; // a text's UTF-8 bytes, valid until the next step
            int bytes;
            double real;      // a date
            int32_t integer;  // a number or flag
            int made;         // the value in `made`, or -1
        };
        uint64_t empty = 0;  // bit p: the property at p is not held
        uint8_t common = 0;  // the common value it reads as (commonValue), 0 for none
        int count = 0;
        qsizetype textUnits = 0; // the shared texts' room, a terminator each
        std::array<Noted, PropCount> held;
        // The values read as some other type than their kind's (Read::Made).
        std::vector<QVariant> made;
        QVariant* const* at = nullptr;
        // The note of the property at p, or null when it is not held.
        const Noted* noted(int p) const
        {
            const uint64_t bit = uint64_t(1) << p;
            if (empty & bit)
                return nullptr;
            return &held[static_cast<size_t>(bitsSet(~empty & (bit - 1)))];
        }
    };
    // Notes the values of a row, `cols` its values in property order.
    static void notePlaced(sqlite3_value* const* cols, Placed& out);
    RowValues(const Placed& p) : m_placed(true) { makePlaced(p, *p.at); }

    const QVariant& operator[](int p) const
    {
        const uint64_t bit = uint64_t(1) << p;
        if (m_empty & bit)
            return m_common && p == kCommonProp ? commonValue(m_common) : emptyValue(p);
        return m_held[static_cast<size_t>(p - bitsSet(m_empty & (bit - 1)))];
    }
    QVariant& operator[](int p)
    {
        if (m_empty || m_placed)
            holdEvery();
        return m_held[static_cast<size_t>(p)];
    }
    // Every property's value as operator[] gives it, in one pass over the
    // row: no count of the held values before each.
    void readEvery(std::array<const QVariant*, PropCount>& out) const;

private:
    static_assert(PropCount <= 64);
    // std::popcount in a few operations: without a popcount instruction to
    // build for, it is a library call, made on every read of a held value.
    static int bitsSet(uint64_t x)
    {
        x = x - ((x >> 1) & 0x5555555555555555u);
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<int>((x * 0x0101010101010101u) >> 56);
    }
    // The value an empty property of position `p` reads as: "" for a text,
    // 0 for a number or date, false for a flag, as the store gives them.
    static const QVariant& emptyValue(int p)
    {
        static const std::array<const QVariant*, PropCount>& byProp = emptyValues();
        return *byProp[static_cast<size_t>(p)];
    }
    static const std::array<const QVariant*, PropCount>& emptyValues();
    // Whether `v` reads exactly as the empty value of the property at p.
    static bool isEmptyValue(int p, const QVariant& v);
    // The property whose common values a row reads without holding them:
    // the class (a contact's or an appointment's).
    static constexpr int kCommonProp = static_cast<int>(Prop::Class);
    // The common value `v` reads exactly as (1-based), or 0.
    static uint8_t commonIndex(const QVariant& v);
    static uint8_t commonIndex(int32_t v);
    static const QVariant& commonValue(uint8_t index);
    struct Reading {};
    explicit RowValues(Reading) {}
    struct Gathered {
        uint64_t empty = 0;  // bit p: the property at p is not held
        uint8_t common = 0; // the common value it reads as (commonValue), 0 for none
    };
    // Where a read gathers a row's held values before they get their place.
    static std::vector<QVariant>& readScratch();
    // Reads a row's values into the scratch; the empty ones' bits.
    template <class ReadValue>
    static Gathered gather(const ReadValue& read)
    {
        std::vector<QVariant>& held = readScratch();
        held.clear();
        Gathered out;
        QVariant v;
        for (int p = 0; p < PropCount; ++p) {
            const Statement::Read got = read(p, &v);
            if (got == Statement::Read::Held || (got == Statement::Read::Made && !isEmptyValue(p, v))) {
                if (p == kCommonProp && (out.common = commonIndex(v)) != 0) {
                    out.empty |= uint64_t(1) << p;
                    continue;
                }
                held.push_back(std::move(v));
                continue;
            }
            out.empty |= uint64_t(1) << p;
        }
        return out;
    }
    // Moves the gathered values to `at` (room for them), or to an
    // allocation of their own when null.
    void takeGathered(Gathered got, QVariant* at);
    // Makes the noted values at `at` (room for them).
    void makePlaced(const Placed& p, QVariant* at);
    // Holds `count` values of its own: copies of `from`, or null ones.
    void own(const QVariant* from, size_t count, uint64_t empty, uint8_t common);
    void release() noexcept;
    void swap(RowValues& o) noexcept
    {
        std::swap(m_empty, o.m_empty);
        std::swap(m_held, o.m_held);
        std::swap(m_count, o.m_count);
        std::swap(m_placed, o.m_placed);
        std::swap(m_common, o.m_common);
    }
    void holdEvery();

    uint64_t m_empty = 0; // bit p: the property at p is not held (empty, or common)
    QVariant* m_held = nullptr;
    uint32_t m_count = 0;
    bool m_placed = false; // m_held lies in the row's block, not owned
    uint8_t m_common = 0;  // the class's common value when it is not held
};

// A series' pattern, or none, as an optional holds it; held apart from
// its row, as most items have none.
class HeldPattern {
public:
    HeldPattern() = default;
    HeldPattern(std::nullopt_t) {}
    HeldPattern(PatternData p) : m_p(std::make_unique<PatternData>(std::move(p))) {}
    HeldPattern(std::optional<PatternData> p)
    {
        if (p)
            m_p = std::make_unique<PatternData>(std::move(*p));
    }
    HeldPattern(const HeldPattern& o) : m_p(o.m_p ? std::make_unique<PatternData>(*o.m_p) : nullptr) {}
    HeldPattern(HeldPattern&&) noexcept = default;
    HeldPattern& operator=(const HeldPattern& o)
    {
        if (this != &o)
            m_p = o.m_p ? std::make_unique<PatternData>(*o.m_p) : nullptr;
        return *this;
    }
    HeldPattern& operator=(HeldPattern&&) noexcept = default;

    bool has_value() const { return m_p != nullptr; }
    explicit operator bool() const { return has_value(); }
    PatternData& operator*() { return *m_p; }
    const PatternData& operator*() const { return *m_p; }
    PatternData* operator->() { return m_p.get(); }
    const PatternData* operator->() const { return m_p.get(); }
    void reset() { m_p.reset(); }

private:
    std::unique_ptr<PatternData> m_p;
};

// An item's stored values, by property position.
// The flags lie together, between the values and the pattern: no padding
// after each.
struct ItemRow {
    int64_t id = 0; // 0 until saved
    int64_t folder = 0;
    RowValues values;
    bool patternLoaded = false;
    // Read from the store as a single item: it had no pattern then.
    bool single = false;
    bool occurrence = false;
    // Read with a folder: bit k, the folded name k (first name, last name,
    // file as) the store keeps is the name with its ASCII capitals in lower
    // case (FolderKeys).
    uint8_t keysFromName = 0;
    HeldPattern pattern;
    QString text(Prop p) const { return values[static_cast<int>(p)].toString(); }
};

// The row's texts as the store keeps them now
// (platform::withoutControlCharacters): a text saved before the store kept
// to that rule goes out as it would be saved today.
void makeStorable(ItemRow& row);

// The UID an item goes out with: the one its file gave it, else its EntryID.
QString uidOf(const ItemRow& row, const Kept& kept);

// A pattern as one line of text ("type=1 interval=2 ... minutes=90"), every
// field of it, as the dump shows it.
QString patternText(const PatternData& p);

// A new item of `folder` of the class `cls`, every property empty (texts
// "", numbers and dates 0, flags false).
ItemRow blankRow(int64_t folder, int32_t cls);

// An entry read from a file, for Session::importItems.
struct ImportedItem {
    ItemRow row; // id 0, or the stored item it changes
    Kept kept;
};
struct ImportTally {
    int added = 0;
    int updated = 0;
    int unchanged = 0;
};

class FolderRows;

class Session : public std::enable_shared_from_this<Session> {
public:
    // Opens the store at `path`; raises E_FAIL with the reason, naming the
    // file, when it can't or when the file is not a store (left unchanged).
    static std::shared_ptr<Session> open(const QString& path, OpenMode mode);

    Db db;
    const QString& path() const { return m_path; }

    // Applies the fault plan to a call: raises its failure, or the server
    // gone for objects made before it went. True when the call is to give
    // nothing ("Add null").
    bool check(const char* method, const char* property = nullptr);
    // True when the fault plan let the server go away since this session
    // was made.
    bool isGone();
    // The version the application reports.
    QString version();

    // Look-ups; raise PIM_E_NOTFOUND for unknown ids.
    int64_t folderByEntryId(const QString& entryId, const QString& storeId);
    int64_t defaultFolder(int32_t kind);
    std::vector<int64_t> topFolders();
    std::vector<int64_t> subFolders(int64_t folder);
    struct FolderInfo {
        QString name, entryId, storeId;
        int64_t parent = 0;
        int32_t itemType = 0;
    };
    FolderInfo folderInfo(int64_t folder);

    std::unique_ptr<ItemRow> loadItem(int64_t id);
    // The items of `folder` as read in one query, kept until the store
    // changes (as seen by the call's check()) in another way than by this
    // session's own saves and deletes, which they follow.
    const FolderRows& folderRows(int64_t folder);
    // The item `id` of `folder` as folderRows() holds it; raises
    // PIM_E_NOTFOUND when it is gone.
    std::shared_ptr<const ItemRow> folderItem(int64_t folder, int64_t id);
    // A series' item with its pattern, kept until the store changes (as seen
    // by the call's check()): a Find over series reads each of them once,
    // not once per Find.
    std::shared_ptr<const ItemRow> seriesItem(int64_t id);
    // The series of a folder by id with their first day, last start (none
    // for a series without end) and time of day, kept the same way.
    struct SeriesSpan {
        int64_t id = 0;
        Date patternStart = 0;
        std::optional<Date> bound;
        Date startTime = 0;
    };
    const std::vector<SeriesSpan>& seriesSpans(int64_t folder);
    int64_t itemByEntryId(const QString& entryId, const QString& storeId);
    std::optional<PatternData> loadPattern(int64_t id);
    com::ComPtr<ItemBase> makeItem(ItemValues row);
    // Writes one item (and its pattern) in one transaction.
    void saveItem(ItemRow& row);
    void deleteItem(int64_t id);

    // The UID and lines kept for an item (none for an entry the program made).
    Kept loadKept(int64_t id);
    // The item of `folder` that has `uid`: its kept UID, or its EntryID when
    // it has none kept.
    std::optional<int64_t> itemByUid(int64_t folder, const QString& uid);
    // Writes imported entries in one transaction, all or none: an entry
    // whose UID the folder holds changes that item (keeping its EntryID), the
    // others are added. An entry that would go out as its item does (as
    // `sameOut` tells) leaves the item as it is.
    using SameOut = std::function<bool(const ImportedItem& stored, const ImportedItem& read)>;
    ImportTally importItems(std::vector<ImportedItem>& items, const SameOut& sameOut);

    // Grows with every write to the store, from this or another connection:
    // collections list their items anew when it has changed.
    // A write undone (a batch the store could not keep) moves it too.
    int64_t changeStamp() { return db.dataVersion() + m_ownWrites + int64_t(db.undoneWrites()); }
    // The same as of the last check(), which every call makes first: no
    // second look at the store within one call.
    int64_t checkedStamp() const { return m_seenVersion + m_ownWrites + int64_t(db.undoneWrites()); }
    // Whether the store is as it was at the stamp `since` but for this
    // session's own saves and deletes: no other connection wrote, nothing
    // was imported and no write was undone since.
    bool changedOnlyByOwnWritesSince(int64_t since) const;
    // The stamp this session's last save of the item with `entryId` made,
    // while changedOnlyByOwnWritesSince holds for it; 0 when none.
    int64_t lastOwnSave(const QString& entryId) const;

    // Fault plan as written lines, and its replacement (validated first).
    QStringList faultPlan();
    bool setFaultPlan(const QStringList& rules, bool append, QString* error);

    static QString newId(QChar kind, int hexDigits);

private:
    enum class Shape { Empty, Store, Foreign };
    Shape shape();
    void refresh();
    void writeItem(ItemRow& row);
    void writeKept(int64_t id, const Kept& kept);
    void dropKept(int64_t id);

    QString m_path;
    // The tables of kept UIDs and lines exist (a read-only open of an older
    // store has none).
    bool m_keptTables = false;
    bool m_deletedTable = false;
    int64_t m_generation = 0;     // when this session was made
    int64_t m_liveGeneration = 0; // the store's
    int64_t m_seenVersion = -1;
    int64_t m_ownWrites = 0;
    // This session's writes since the store last changed in another way:
    // the stamp each made, and the last save's stamp by EntryID.
    struct OwnWrites {
        int64_t version = -2; // m_seenVersion while they are all
        uint64_t undone = 0;  // the database's undone writes then
        std::vector<int64_t> stamps; // ascending, the first one where they start
        std::vector<int64_t> ids;    // the item each wrote (0 for the start)
        std::unordered_map<QString, int64_t> saved;
    };
    OwnWrites m_own;
    bool ownWritesHold() const { return m_own.version == m_seenVersion && m_own.undone == db.undoneWrites(); }
    // Counts one write of this session: the item it saved or deleted (its
    // row id and EntryID); 0 for a write of many items, whose changes are
    // not told one by one.
    void noteOwnWrite(int64_t id, const QString& entryId = QString());
    std::vector<FaultRule> m_rules;
    // What is kept until the store changes.
    void dropKeptWhenChanged();
    std::unordered_map<int64_t, std::unique_ptr<FolderRows>> m_folderRows;
    // Brings the folders read up to date with an item this session has just
    // written (gone when `deleted`).
    void followOwnWrite(int64_t id, bool deleted);
    std::unordered_map<int64_t, std::shared_ptr<const ItemRow>> m_series;
    std::unordered_map<int64_t, std::vector<SeriesSpan>> m_spans;
    // Folders by id and the default folders by kind, as a walk asks for
    // them once per entry.
    std::unordered_map<int64_t, FolderInfo> m_folders;
    std::unordered_map<int32_t, int64_t> m_defaults;
    int64_t m_keptStamp = -1;
};

// The SQL function a folder's read hands each row to, in one call with all
// its values (no call into SQLite per column), and what it runs: every
// connection has it.
inline constexpr const char* kFolderRowFunction = "pelmora_folder_row";
void takeFolderRow(sqlite3_context* ctx, int count, sqlite3_value** values);

// Columns of the items table in property order ("entry_id, class, ...").
const std::string& itemColumns();
// The folded column that filters and sorts use for a name property, or none.
const char* keyColumn(Prop p);
QString foldKey(const QString& text);
QString foldKey(QStringView text);

} // namespace outlook::detail
