/*
 * Keeps the store's folders, items and series in SQLite and hands them out as rows. Opening looks
 * at what the file holds before writing to it, then creates the tables it lacks and gives a new
 * store its folders. Reads served from memory first compare the store's stamp with the one they
 * were kept under and drop what may be out of date. Saves and deletes each run in one transaction;
 * once it is committed the write is recorded as the session's own and the folder rows in memory
 * are patched, so the folder need not be read again.
 */
#include "platform/outlook/session_p.h"

#include "platform/outlook/folderread_p.h"
#include "platform/outlook/folderrows_p.h"
#include "platform/outlook/readvalue_p.h"
#include "platform/outlook/recurrence.h"
#include "platform/system/nocase.h"
#include "platform/system/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace outlook {

namespace {

// The table is indexed with the number of a Prop, so entries and enumerators have to stay in the
// same order. The first text is the name propByName looks for, the second the column in the items
// table. The order also fixes that of itemColumns(), and with it the positions which reading and
// binding count from.
constexpr PropInfo kProps[PropCount] = {
    {"EntryID", "entry_id", PropKind::Text},
    {"Class", "class", PropKind::Integer},
    {"CreationTime", "created", PropKind::Date},
    {"Subject", "subject", PropKind::Text},
    {"Categories", "categories", PropKind::Text},
    {"Start", "start", PropKind::Date},
    {"End", "end_time", PropKind::Date},
    {"MeetingStatus", "meeting_status", PropKind::Integer},
    {"AllDayEvent", "all_day", PropKind::Boolean},
    {"ReminderSet", "reminder_set", PropKind::Boolean},
    {"ReminderMinutesBeforeStart", "reminder_minutes", PropKind::Integer},
    {"ReminderOverrideDefault", "reminder_override", PropKind::Boolean},
    {"FirstName", "first_name", PropKind::Text},
    {"LastName", "last_name", PropKind::Text},
    {"FileAs", "file_as", PropKind::Text},
    {"CompanyName", "company", PropKind::Text},
    {"HomeTelephoneNumber", "home_phone", PropKind::Text},
    {"BusinessTelephoneNumber", "business_phone", PropKind::Text},
    {"MobileTelephoneNumber", "mobile_phone", PropKind::Text},
    {"HomeFaxNumber", "home_fax", PropKind::Text},
    {"BusinessFaxNumber", "business_fax", PropKind::Text},
    {"Email1Address", "email1", PropKind::Text},
    {"HomeAddressStreet", "home_street", PropKind::Text},
    {"HomeAddressCity", "home_city", PropKind::Text},
    {"HomeAddressPostalCode", "home_postal_code", PropKind::Text},
    {"HomeAddressCountry", "home_country", PropKind::Text},
    {"BusinessAddressStreet", "business_street", PropKind::Text},
    {"BusinessAddressCity", "business_city", PropKind::Text},
    {"BusinessAddressPostalCode", "business_postal_code", PropKind::Text},
    {"BusinessAddressCountry", "business_country", PropKind::Text},
    {"BusinessHomePage", "business_home_page", PropKind::Text},
    {"WebPage", "web_page", PropKind::Text},
};

// Run at each writable open, on old and new stores alike. IF NOT EXISTS leaves a table that is
// there as it is, so a column added here does not reach existing stores. A NULL parent marks a top
// folder. The items and patterns tables are made by createItemTables.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS stores(id INTEGER PRIMARY KEY, store_id TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS folders(
  id INTEGER PRIMARY KEY, store INTEGER NOT NULL REFERENCES stores(id),
  parent INTEGER REFERENCES folders(id), entry_id TEXT UNIQUE NOT NULL, name TEXT NOT NULL,
  item_type INTEGER NOT NULL, default_kind INTEGER);
CREATE INDEX IF NOT EXISTS folders_parent ON folders(store, parent, id);
CREATE TABLE IF NOT EXISTS faults(pos INTEGER PRIMARY KEY, rule TEXT NOT NULL, after INTEGER, times INTEGER);
)";

// What an imported entry brings that the items table has no column for: the
// UID its file gave it and its lines as read (see kept_p.h). A store made
// before these tables gets them at its first writable open.
const char* kKeptSchema = R"(
CREATE TABLE IF NOT EXISTS item_uids(
  item INTEGER PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE, uid TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS item_uids_uid ON item_uids(uid);
CREATE TABLE IF NOT EXISTS item_lines(
  item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE, pos INTEGER NOT NULL,
  role TEXT NOT NULL, signature TEXT NOT NULL, line TEXT NOT NULL, PRIMARY KEY(item, pos)) WITHOUT ROWID;
)";
// Given to tryPrepare to learn whether a store opened read-only has both tables with these
// columns. It is compiled and not stepped, so the join without a condition costs nothing.
const char* kKeptProbe = "SELECT i.item, i.uid, l.pos, l.role, l.signature, l.line FROM item_uids i, item_lines l";

// The occurrences taken out of a series, by their starts; a store made
// before this table gets it at its first writable open.
const char* kDeletedSchema = R"(
CREATE TABLE IF NOT EXISTS pattern_deleted(
  item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE, start REAL NOT NULL,
  PRIMARY KEY(item, start)) WITHOUT ROWID;
)";
const char* kDeletedProbe = "SELECT item, start FROM pattern_deleted";

} // namespace

// The index is not checked: the value has to be one of the PropCount properties.
const PropInfo& propInfo(Prop p) { return kProps[static_cast<int>(p)]; }

// Looks a property up by its name, without regard to case; an unknown name gives nullopt. "Start"
// has five letters, so it is compared with "Class" and "Start" only.
std::optional<Prop> propByName(QStringView name)
{
    // The properties by the length of their names, in property order: only
    // those of the name's length are compared.
    struct Named {
        Prop prop;
        QLatin1StringView name;
    };
    // Built once, on the first call; the language makes the initialisation of a local static safe
    // against two threads arriving together.
    static const std::vector<std::vector<Named>> byLength = [] {
        std::vector<std::vector<Named>> lengths;
        for (int i = 0; i < PropCount; ++i) {
            // The view points into the literals of kProps, so it stays valid as long as the table
            // does.
            const QLatin1StringView name(kProps[i].name);
            const auto size = static_cast<size_t>(name.size());
            // The outer vector reaches up to the longest name; lengths no property has stay as
            // empty lists.
            if (lengths.size() <= size)
                lengths.resize(size + 1);
            lengths[size].push_back({static_cast<Prop>(i), name});
        }
        return lengths;
    }();
    const auto size = static_cast<size_t>(name.size());
    // Longer than every known name, so there is no list to search.
    if (size >= byLength.size())
        return std::nullopt;
    for (const Named& known : byLength[size])
        if (platform::equalNoCase(name, known.name))
            return known.prop;
    return std::nullopt;
}

} // namespace outlook

namespace outlook::detail {

// The three name properties have a second column with their folded text, which writeItem fills
// through foldKey. Null tells the caller that a property has no such column.
const char* keyColumn(Prop p)
{
    switch (p) {
    case Prop::FirstName:
        return "first_name_key";
    case Prop::LastName:
        return "last_name_key";
    case Prop::FileAs:
        return "file_as_key";
    default:
        return nullptr;
    }
}

namespace {

// Folds `text` as foldKey does; `whole` is the text itself as a QString,
// when the caller has one, kept as it is when it is folded already.
QString foldText(QStringView text, const QString* whole)
{
    // An ASCII text (most names) folds to its letters in lower case: it is
    // done here in one pass, and a text already folded is kept as it is.
    const char16_t* c = text.utf16();
    const qsizetype n = text.size();
    if (!whole && n > 0) {
        // With no QString of the text to keep, it is folded as it is copied.
        QString folded(n, Qt::Uninitialized);
        auto* out = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype i = 0; i < n; ++i) {
            // One unit outside ASCII hands the whole text to Qt's Unicode folding, and the part
            // copied so far is thrown away.
            if (c[i] >= 0x80)
                return text.toString().toCaseFolded();
            // Capitals and small letters lie 32 apart in ASCII: M (77) becomes m (109).
            out[i] = c[i] >= u'A' && c[i] <= u'Z' ? char16_t(c[i] + (u'a' - u'A')) : c[i];
        }
        return folded;
    }
    // Index of the first capital, or -1. The loop goes on after finding one, because a later unit
    // outside ASCII still sends the text to Qt. For "abCd" it is 2, and the folding below starts
    // there.
    qsizetype upper = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] >= 0x80)
            return text.toString().toCaseFolded();
        if (upper < 0 && c[i] >= u'A' && c[i] <= u'Z')
            upper = i;
    }
    // Returning the caller's QString shares its data instead of copying it. An empty view also
    // ends here, as the branch above takes only texts with n > 0.
    if (upper < 0)
        return whole ? *whole : text.toString();
    // A new string, so writing through data() does not touch the caller's text.
    QString folded = text.toString();
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = upper; i < n; ++i)
        if (out[i] >= u'A' && out[i] <= u'Z')
            out[i] = char16_t(out[i] + (u'a' - u'A'));
    return folded;
}

} // namespace

QString foldKey(const QString& text)
{
    return foldText(text, &text);
}

// There is no QString to hand back, so even a text already folded is copied.
QString foldKey(QStringView text)
{
    return foldText(text, nullptr);
}

// All property columns in the order of kProps: "entry_id, class, created, ...". Property p is
// therefore p columns after the first one, which rowFrom and the insert in writeItem count on.
const std::string& itemColumns()
{
    static const std::string columns = [] {
        std::string s;
        for (int i = 0; i < PropCount; ++i) {
            if (i)
                s += ", ";
            s += kProps[i].column;
        }
        return s;
    }();
    return columns;
}

namespace {

// Derives the columns of items from kProps: Text becomes TEXT, Date becomes REAL, Integer and
// Boolean both become INTEGER. The patterns table has the item as its primary key, so an item has
// at most one pattern.
void createItemTables(Db& db)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS items(id INTEGER PRIMARY KEY, "
                      "folder INTEGER NOT NULL REFERENCES folders(id), recurring INTEGER NOT NULL DEFAULT 0";
    for (int i = 0; i < PropCount; ++i) {
        const PropInfo& p = propInfo(static_cast<Prop>(i));
        sql += ", ";
        sql += p.column;
        sql += p.kind == PropKind::Text ? " TEXT" : p.kind == PropKind::Date ? " REAL" : " INTEGER";
        // Two items cannot share an entry id: the second insert fails instead.
        if (static_cast<Prop>(i) == Prop::EntryID)
            sql += " UNIQUE NOT NULL";
    }
    sql += ", first_name_key TEXT, last_name_key TEXT, file_as_key TEXT);";
    sql += R"(
CREATE INDEX IF NOT EXISTS items_start ON items(folder, start);
CREATE INDEX IF NOT EXISTS items_single_start ON items(folder, recurring, start);
CREATE INDEX IF NOT EXISTS items_name ON items(folder, last_name_key, first_name_key);
CREATE INDEX IF NOT EXISTS items_file_as ON items(folder, file_as_key);
CREATE TABLE IF NOT EXISTS patterns(
  item INTEGER PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE,
  type INTEGER, interval INTEGER, mask INTEGER, day_of_month INTEGER, instance INTEGER,
  month_of_year INTEGER, pattern_start REAL, pattern_end REAL, occurrences INTEGER,
  start_time REAL, duration INTEGER, series_bound REAL);
CREATE INDEX IF NOT EXISTS patterns_start ON patterns(pattern_start);
)";
    db.exec(sql.c_str());
}

// Adds a folder under a new entry id and returns its row id. A parent of 0 means none and is
// stored as NULL: topFolders searches for NULL, and the foreign key would refuse a 0 that names no
// folder.
int64_t addFolderRow(Db& db, int64_t store, int64_t parent, const QString& name, int32_t itemType,
                     std::optional<int32_t> defaultKind)
{
    auto s = db.prepare("INSERT INTO folders(store, parent, entry_id, name, item_type, default_kind) "
                        "VALUES(?, ?, ?, ?, ?, ?)");
    s.bind(1, store);
    if (parent)
        s.bind(2, parent);
    else
        s.bind(2, QVariant());
    s.bind(3, Session::newId(u'F', 48)).bind(4, name).bind(5, int64_t(itemType));
    s.bind(6, defaultKind ? QVariant(*defaultKind) : QVariant());
    s.step();
    // Has to be read before any other insert on this connection replaces it.
    return db.lastInsertId();
}

} // namespace

// One letter for the kind and then the digits: newId('E', 40) gives 41 characters. A count below
// zero is taken as zero and leaves the letter alone. Duplicates are not looked for here; the
// UNIQUE columns the ids go into refuse them.
QString Session::newId(QChar kind, int hexDigits)
{
    // Upper-case hex digits of random 32-bit words, eight to a word.
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // Rounded up to whole words: 103 digits take (103 + 7) / 8 = 13 words, which hold 104 digits,
    // so the last one goes unused.
    std::vector<quint32> words(size_t(std::max(hexDigits, 0) + 7) / 8);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    QString id(std::max(hexDigits, 0) + 1, Qt::Uninitialized);
    QChar* out = id.data();
    out[0] = kind;
    // The highest four bits of a word come first: digit 0 is shifted down by 28, digit 7 by 0, and
    // digit 8 begins the next word.
    for (int i = 0; i < hexDigits; ++i)
        out[i + 1] = QChar(kHex[(words[size_t(i / 8)] >> (28 - 4 * (i % 8))) & 0xF]);
    return id;
}

// Only Create accepts a missing file or an empty database; the other modes raise. ReadOnly changes
// no table and just finds out which of the later ones are there, while the writable modes bring
// the tables up to date first.
std::shared_ptr<Session> Session::open(const QString& path, OpenMode mode)
{
    // Owned by a shared_ptr from the start, because makeItem calls shared_from_this().
    auto s = std::make_shared<Session>();
    s->m_path = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        // An error for Create too: SQLite makes a missing file but not the folder it lies in.
        if (!info.absoluteDir().exists())
            raiseStore(QStringLiteral("cannot open %1: no such folder").arg(path));
        if (mode != OpenMode::Create)
            raiseStore(QStringLiteral("cannot open %1: no such file").arg(path));
    } else if (QString why; platform::checkRegularFile(path, &why) == platform::ReadStatus::NotRegular) {
        // A pipe would keep the open waiting, a device has no end.
        raiseStore(QStringLiteral("cannot open %1: %2").arg(path, why));
    }
    QString error;
    if (!s->db.open(path, mode, &error))
        raiseStore(error);
    // What the file holds is looked at before anything is written to it: a
    // file that is not a store (another program's database) stays as it is.
    const Shape shape = s->shape();
    // An empty database passes for Create alone, and is filled further down.
    if (shape == Shape::Foreign || (shape == Shape::Empty && mode != OpenMode::Create))
        raiseStore(QStringLiteral("%1 is not a PIM store").arg(path));
    // A store made before these tables may lack them, and this mode cannot add them. The flags
    // remember that, so that loadPattern, for one, reads no deleted occurrences instead of failing
    // on a missing table.
    if (mode == OpenMode::ReadOnly) {
        s->m_keptTables = s->db.tryPrepare(kKeptProbe);
        s->m_deletedTable = s->db.tryPrepare(kDeletedProbe);
    } else {
        s->db.useRollbackJournal();
        // Each commit is on the disk when Save returns: a crash of the
        // program or of the machine leaves the store before or after it.
        s->db.exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        Transaction t(s->db);
        s->db.exec(kSchema);
        createItemTables(s->db);
        s->db.exec(kKeptSchema);
        s->db.exec(kDeletedSchema);
        auto count = s->db.prepare("SELECT count(*) FROM stores");
        count.step();
        // No row in stores means the store is new. One opened again keeps the folders it has and
        // gets no second set.
        if (count.int64(0) == 0) {
            auto ins = s->db.prepare("INSERT INTO stores(store_id) VALUES(?)");
            ins.bind(1, newId(u'S', 103)).step();
            const int64_t store = s->db.lastInsertId();
            // The parent of 0 makes this the top folder; the two default folders are then put
            // under it.
            const int64_t top = addFolderRow(s->db, store, 0, QStringLiteral("Personal Folders"), 0, {});
            addFolderRow(s->db, store, top, QStringLiteral("Calendar"), olAppointmentItem, olFolderCalendar);
            addFolderRow(s->db, store, top, QStringLiteral("Contacts"), olContactItem, olFolderContacts);
        }
        t.commit();
        // Both scripts have just run, so no probe is needed.
        s->m_keptTables = true;
        s->m_deletedTable = true;
    }
    s->refresh();
    s->m_generation = s->m_liveGeneration;
    return s;
}

// Tells an empty database, a store and a foreign file apart without writing. A file that is no
// SQLite database counts as foreign; any other failure of the first statement is raised, so that a
// read error is not reported as a wrong kind of file.
Session::Shape Session::shape()
{
    // A file SQLite can't read as a database fails here already.
    if (!db.tryPrepare("SELECT count(*) FROM sqlite_master")) {
        // The low byte is the primary result code; an extended code carries its detail in the bits
        // above. It is read at once, as the next call on the connection may replace it.
        if ((sqlite3_errcode(db.handle()) & 0xff) == SQLITE_NOTADB)
            return Shape::Foreign;
        raiseStore(describeDbFailure(db.handle(), m_path));
    }
    auto tables = db.prepare("SELECT count(*) FROM sqlite_master");
    tables.step();
    // A file of length zero ends here as well: SQLite takes it for a database without tables.
    if (tables.int64(0) == 0)
        return Shape::Empty;
    // The tables and columns every version of the store has.
    const std::string probes[] = {
        "SELECT key, value FROM settings",
        "SELECT id, store_id FROM stores",
        "SELECT id, store, parent, entry_id, name, item_type, default_kind FROM folders",
        "SELECT pos, rule, after, times FROM faults",
        "SELECT id, folder, recurring, first_name_key, last_name_key, file_as_key, " + itemColumns() + " FROM items",
        "SELECT item, type, interval, mask, day_of_month, instance, month_of_year, pattern_start, pattern_end, "
        "occurrences, start_time, duration, series_bound FROM patterns",
    };
    // A statement naming a missing table or column does not compile, so the first failure decides.
    // The tables for UIDs, lines and deleted occurrences are not among the probes, because older
    // stores are valid without them.
    for (const std::string& probe : probes)
        if (!db.tryPrepare(probe))
            return Shape::Foreign;
    return Shape::Store;
}

// An empty storeId accepts the folder in whichever store it is; otherwise the folder's store has
// to match. An unknown folder and a wrong store raise the same error.
int64_t Session::folderByEntryId(const QString& entryId, const QString& storeId)
{
    auto s = db.prepare("SELECT f.id, st.store_id FROM folders f JOIN stores st ON st.id = f.store "
                        "WHERE f.entry_id = ?");
    s.bind(1, entryId);
    if (!s.step() || (!storeId.isEmpty() && s.text(1) != storeId))
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    return s.int64(0);
}

// Kept by kind until the store changes. Of several folders with the same kind the one with the
// lowest id is taken, so the answer does not vary between calls. A kind without a folder raises
// and is not remembered.
int64_t Session::defaultFolder(int32_t kind)
{
    dropKeptWhenChanged();
    if (const auto kept = m_defaults.find(kind); kept != m_defaults.end())
        return kept->second;
    auto s = db.prepare("SELECT id FROM folders WHERE default_kind = ? ORDER BY id LIMIT 1");
    s.bind(1, int64_t(kind));
    if (!s.step())
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    return m_defaults[kind] = s.int64(0);
}

std::vector<int64_t> Session::topFolders()
{
    std::vector<int64_t> out;
    auto s = db.prepare("SELECT id FROM folders WHERE parent IS NULL ORDER BY store, id");
    while (s.step())
        out.push_back(s.int64(0));
    return out;
}

// Direct children only, in the order of their ids; empty when there are none.
std::vector<int64_t> Session::subFolders(int64_t folder)
{
    std::vector<int64_t> out;
    auto s = db.prepare("SELECT id FROM folders WHERE parent = ? ORDER BY id");
    s.bind(1, folder);
    while (s.step())
        out.push_back(s.int64(0));
    return out;
}

// Gives a copy, so the caller's value outlasts the next clearing of m_folders. A top folder has
// parent 0, as in addFolderRow.
Session::FolderInfo Session::folderInfo(int64_t folder)
{
    dropKeptWhenChanged();
    if (const auto kept = m_folders.find(folder); kept != m_folders.end())
        return kept->second;
    auto s = db.prepare("SELECT f.name, f.entry_id, st.store_id, f.parent, f.item_type FROM folders f "
                        "JOIN stores st ON st.id = f.store WHERE f.id = ?");
    s.bind(1, folder);
    if (!s.step())
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    return m_folders[folder] = {s.text(0), s.text(1), s.text(2), s.isNull(3) ? 0 : s.int64(3),
                                static_cast<int32_t>(s.int64(4))};
}

namespace {

// The row of a statement selecting "folder, recurring, <item columns>" from
// column `first`.
ItemRow rowFrom(const Statement& s, int64_t id, int first)
{
    // The folder is in column `first` and the recurring flag after it, so property p is in column
    // first + 2 + p. With first = 0, Subject (property 3) is in column 5.
    const int values = first + 2;
    // The pattern is marked as not loaded, which is not the same as having none: seriesItem and
    // writeItem read it when they need it.
    return ItemRow{
        .id = id, .folder = s.int64(first),
        .values = RowValues::read([&](int p, QVariant* v) { return s.readValue(values + p, kProps[p].kind, v); }),
        .patternLoaded = false, .single = s.int64(first + 1) == 0, .occurrence = false, .keysFromName = 0,
        .pattern = std::nullopt};
}

} // namespace

// Reads the table directly, past the rows kept in memory, and gives the caller a row of its own
// that it may change.
std::unique_ptr<ItemRow> Session::loadItem(int64_t id)
{
    static const std::string sql = "SELECT folder, recurring, " + itemColumns() + " FROM items WHERE id = ?";
    auto s = db.prepare(sql);
    s.bind(1, id);
    if (!s.step())
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    return std::make_unique<ItemRow>(rowFrom(s, id, 0));
}

// Called first by every method that answers from the kept maps. If only own writes came since, the
// folder rows stay, as followOwnWrite has patched them, and just the series written go; otherwise
// both are cleared. Spans, folder data and default folders are dropped in either case. A reference
// from folderRows or seriesSpans therefore holds only until a later call finds the store changed.
void Session::dropKeptWhenChanged()
{
    const int64_t stamp = checkedStamp();
    if (stamp == m_keptStamp)
        return;
    if (changedOnlyByOwnWritesSince(m_keptStamp)) {
        // Only this session's own writes came since: the folders read follow
        // them already; what else they wrote goes.
        const auto from = std::upper_bound(m_own.stamps.begin(), m_own.stamps.end(), m_keptStamp);
        // stamps and ids run in parallel, and the search needs the stamps ascending. With stamps
        // 10, 12, 15 and a kept stamp of 12, only ids[2] is erased. An id of 0, noted for the
        // store before a write, belongs to no item.
        for (auto i = size_t(from - m_own.stamps.begin()); i < m_own.ids.size(); ++i)
            m_series.erase(m_own.ids[i]);
    } else {
        m_folderRows.clear();
        m_series.clear();
    }
    m_spans.clear();
    m_folders.clear();
    m_defaults.clear();
    m_keptStamp = stamp;
}

// Goes over one row's columns in property order and notes which values are worth storing, and
// where they are. Plain texts are noted by pointer and length, without making a QString. That
// memory belongs to SQLite, so `out` has to be used before the statement steps on. `cols` must
// hold PropCount values.
void RowValues::notePlaced(sqlite3_value* const* cols, Placed& out)
{
    // As gather() tells them from Statement::readValue, without making them.
    out.empty = 0;
    out.common = 0;
    out.count = 0;
    out.textUnits = 0;
    out.made.clear();
    // Each property's kind is known where it is read: no look-up of it and
    // no choice by it per column.
    const auto note = [&]<int p>(std::integral_constant<int, p>) {
        constexpr PropKind kind = kProps[p].kind;
        sqlite3_value* v = cols[p];
        // Filled before it is known whether the value counts. An empty value does not raise count,
        // so the next property reuses its slot: with property 0 held and property 1 empty,
        // property 2 goes into slot 1. A slot's index is thus not the property's number.
        Placed::Noted& n = out.held[static_cast<size_t>(out.count)];
        n.kind = kind;
        n.made = -1;
        bool held = false;
        if constexpr (kind == PropKind::Text) {
            // A number, a blob or NULL in a text column takes the general conversion. `made` is
            // then the index of the result in out.made; it stays -1 for values noted directly.
            if (sqlite3_value_type(v) != SQLITE_TEXT) {
                QVariant made = storedValue(v, kind);
                if (!isEmptyValue(p, made)) {
                    n.made = static_cast<int>(out.made.size());
                    out.made.push_back(std::move(made));
                    held = true;
                }
            } else if ((n.bytes = sqlite3_value_bytes(v)) != 0) {
                n.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                // An upper bound, since UTF-8 never has fewer bytes than the text has UTF-16
                // units: é is two bytes and one unit, an emoji four bytes and two units. One more
                // is added per text.
                out.textUnits += n.bytes + 1;
                held = true;
            }
        } else if constexpr (kind == PropKind::Date) {
            n.real = sqlite3_value_double(v);
            // Looks at the bits, not the number: -0.0 equals 0.0 but has its sign bit set and so
            // is held. NULL reads as 0.0 and counts as empty.
            held = std::bit_cast<uint64_t>(n.real) != 0;
        } else if constexpr (kind == PropKind::Integer) {
            n.integer = static_cast<int32_t>(sqlite3_value_int64(v));
            held = n.integer != 0;
            // A value of this property that commonIndex knows is kept as its index in out.common
            // and takes no slot. Its bit in out.empty is set all the same, so out.common has to be
            // consulted before the property is taken for empty.
            if constexpr (p == kCommonProp)
                if (held && (out.common = commonIndex(n.integer)) != 0)
                    held = false;
        } else {
            // Any number other than zero counts as true and is noted as 1.
            n.integer = sqlite3_value_int64(v) != 0;
            held = n.integer != 0;
        }
        // Each property ends in one of two ways: counted as held, or marked by its bit in
        // out.empty.
        if (held)
            ++out.count;
        else
            out.empty |= uint64_t(1) << p;
    };
    // Calls note once per property with its number as a compile-time constant. The fold over the
    // comma runs from left to right, which keeps the slots in property order.
    [&]<int... P>(std::integer_sequence<int, P...>) {
        (note(std::integral_constant<int, P>{}), ...);
    }(std::make_integer_sequence<int, PropCount>{});
}

// Reads a folder whole on first use and keeps it, also when it has no items. The rows are gathered
// aside and stored only once complete: a read that throws leaves a null entry, which the next call
// fills and followOwnWrite skips.
const FolderRows& Session::folderRows(int64_t folder)
{
    dropKeptWhenChanged();
    std::unique_ptr<FolderRows>& rows = m_folderRows[folder];
    if (!rows) {
        auto read = std::make_unique<FolderRows>();
        static const std::string sql = "SELECT " + folderRowCall("?1") + " FROM items WHERE folder = ?1";
        // The sink outlives the statement it is bound to.
        FolderRowSink sink;
        auto s = db.prepare(sql);
        s.bind(1, folder);
        bindFolderRowSink(s, sink);
        while (stepFolderRow(s, sink))
            read->put(std::move(sink.row), std::move(*sink.keys));
        rows = std::move(read);
    }
    return *rows;
}

// Shares the kept row: the pointer keeps it alive after the folder's rows are dropped, and const
// keeps callers from changing what others see. An item that is not in this folder raises.
std::shared_ptr<const ItemRow> Session::folderItem(int64_t folder, int64_t id)
{
    const FolderRow* r = folderRows(folder).find(id);
    if (!r)
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    return r->row;
}

// Patches the kept folder rows after a commit, which is what lets dropKeptWhenChanged leave them
// in place. The item is taken out of every kept folder first, since the save may have moved it,
// and is then put into the one the store now names.
void Session::followOwnWrite(int64_t id, bool deleted)
{
    if (m_folderRows.empty())
        return;
    for (auto& [folder, rows] : m_folderRows)
        if (rows)
            rows->remove(id);
    if (deleted)
        return;
    // The row as the store now holds it, as a read of the folder gives it.
    static const std::string sql = "SELECT " + folderRowCall("folder") + " FROM items WHERE id = ?1";
    FolderRowSink sink;
    auto s = db.prepare(sql);
    // The bound value is the item's id here, so the folder comes from the row's own column, where
    // folderRows passes its parameter.
    s.bind(1, id);
    bindFolderRowSink(s, sink);
    if (!stepFolderRow(s, sink))
        return;
    // A folder that was not read yet gets no entry: one holding this single row would pass for the
    // whole folder.
    const auto it = m_folderRows.find(sink.row->folder);
    if (it != m_folderRows.end() && it->second)
        it->second->put(std::move(sink.row), std::move(*sink.keys));
}

// The time range of each recurring item that has a pattern, enough to rule a series out without
// loading it. A missing bound means the series has no end. A folder without series keeps its empty
// list and is not queried again until the store changes.
const std::vector<Session::SeriesSpan>& Session::seriesSpans(int64_t folder)
{
    dropKeptWhenChanged();
    const auto [it, added] = m_spans.try_emplace(folder);
    if (added) {
        auto s = db.prepare("SELECT i.id, p.pattern_start, p.series_bound, p.start_time FROM items i JOIN patterns p "
                            "ON p.item = i.id WHERE i.folder = ? AND i.recurring = 1 ORDER BY i.id");
        s.bind(1, folder);
        while (s.step())
            it->second.push_back(
                {s.int64(0), s.real(1), s.isNull(2) ? std::nullopt : std::optional(s.real(2)), s.real(3)});
    }
    return it->second;
}

// An item together with its pattern, kept by id and shared between callers. Without a pattern row
// it gets a default PatternData, so the pattern of a returned row has a value.
std::shared_ptr<const ItemRow> Session::seriesItem(int64_t id)
{
    dropKeptWhenChanged();
    auto& cached = m_series[id];
    if (!cached) {
        auto row = loadItem(id);
        row->pattern = loadPattern(id).value_or(PatternData{});
        row->patternLoaded = true;
        cached = std::move(row);
    }
    return cached;
}

// The same rules as for folderByEntryId; the store is reached through the item's folder, as items
// name no store themselves.
int64_t Session::itemByEntryId(const QString& entryId, const QString& storeId)
{
    auto s = db.prepare("SELECT i.id, st.store_id FROM items i JOIN folders f ON f.id = i.folder "
                        "JOIN stores st ON st.id = f.store WHERE i.entry_id = ?");
    s.bind(1, entryId);
    if (!s.step() || (!storeId.isEmpty() && s.text(1) != storeId))
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    return s.int64(0);
}

// Gives nullopt for an item without a pattern row. A NULL pattern_end leaves patternEnd unset. The
// stored bound is not read, because writeItem works it out anew, and the deleted starts come in
// ascending order.
std::optional<PatternData> Session::loadPattern(int64_t id)
{
    auto s = db.prepare("SELECT type, interval, mask, day_of_month, instance, month_of_year, pattern_start, "
                        "pattern_end, occurrences, start_time, duration FROM patterns WHERE item = ?");
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    PatternData p;
    p.type = static_cast<int32_t>(s.int64(0));
    p.interval = static_cast<int32_t>(s.int64(1));
    p.dayOfWeekMask = static_cast<int32_t>(s.int64(2));
    p.dayOfMonth = static_cast<int32_t>(s.int64(3));
    p.instance = static_cast<int32_t>(s.int64(4));
    p.monthOfYear = static_cast<int32_t>(s.int64(5));
    p.patternStart = s.real(6);
    if (!s.isNull(7))
        p.patternEnd = s.real(7);
    p.occurrences = static_cast<int32_t>(s.int64(8));
    p.startTime = s.real(9);
    p.duration = static_cast<int32_t>(s.int64(10));
    if (m_deletedTable) {
        auto d = db.prepare("SELECT start FROM pattern_deleted WHERE item = ? ORDER BY start");
        d.bind(1, id);
        while (d.step())
            p.deleted.push_back(d.real(0));
    }
    return p;
}

// The Class value picks the type: olAppointment gives an appointment, every other value a contact.
com::ComPtr<ItemBase> Session::makeItem(ItemValues row)
{
    const int32_t cls = std::as_const(row)->values[static_cast<int>(Prop::Class)].toInt();
    if (cls == olAppointment)
        return std::make_shared<AppointmentItem>(shared_from_this(), std::move(row));
    return std::make_shared<ContactItem>(shared_from_this(), std::move(row));
}

// The order matters: the write is recorded and followed only after the commit, so a failed save
// leaves no trace in the session's records. writeItem has by then given a new row its id, which
// both calls need.
void Session::saveItem(ItemRow& row)
{
    Transaction t(db);
    writeItem(row);
    t.commit();
    noteOwnWrite(row.id, row.values[static_cast<int>(Prop::EntryID)].toString());
    followOwnWrite(row.id, false);
}

// Records the stamp the store has after an own write beside the item's id, so that later checks
// can tell this write from other programs' changes. It has to follow the commit. An id of 0 means
// the item is not known.
void Session::noteOwnWrite(int64_t id, const QString& entryId)
{
    // Bounds what a long session keeps of its writes.
    constexpr size_t kMaxOwnWrites = 1 << 16;
    // False for an unknown item, when the count of undone writes has moved, or when the record has
    // reached 65536 entries. The record then starts again without an entry for the time before the
    // write, so older stamps are not found in it and the rows kept under them are read anew.
    const bool told = id != 0 && m_own.undone == db.undoneWrites() && m_own.stamps.size() < kMaxOwnWrites;
    // A version other than the one the record began under starts it again too, even if the item is
    // known.
    if (!told || m_own.version != m_seenVersion) {
        m_own = OwnWrites{m_seenVersion, db.undoneWrites(), {}, {}, {}};
        // The store as last seen, before this write.
        if (told) {
            m_own.stamps.push_back(checkedStamp());
            m_own.ids.push_back(0);
        }
    }
    ++m_ownWrites;
    m_own.stamps.push_back(checkedStamp());
    m_own.ids.push_back(id);
    // A delete passes no entry id and so adds nothing for lastOwnSave to find.
    if (told && !entryId.isEmpty())
        m_own.saved[entryId] = checkedStamp();
}

// The stamp has to be one in the record, not just lie between two of them. With stamps 10, 12 and
// 15, asking for 12 can succeed, but 11 cannot: no own write left the store in that state.
bool Session::changedOnlyByOwnWritesSince(int64_t since) const
{
    return ownWritesHold() && std::binary_search(m_own.stamps.begin(), m_own.stamps.end(), since);
}

// The stamp after this session's latest save of the item, or 0 if the current record has none.
// noteOwnWrite empties these entries whenever it starts the record again.
int64_t Session::lastOwnSave(const QString& entryId) const
{
    const auto it = m_own.saved.find(entryId);
    return it == m_own.saved.end() ? 0 : it->second;
}

// Writes the row and its pattern; an id of 0 means a new item, whose id is filled in. It neither
// commits nor touches the kept rows, so the caller has to hold a transaction and do both, as
// saveItem does.
void Session::writeItem(ItemRow& row)
{
    const bool isNew = row.id == 0;
    // The pattern decides the recurring flag below. Without this load, a series saved from a row
    // of loadItem would be stored as a single item.
    if (!isNew && !row.patternLoaded) {
        row.pattern = loadPattern(row.id);
        row.patternLoaded = true;
    }
    auto& v = row.values;
    if (isNew) {
        // A new item gets its entry id and creation time here, whatever the row held before.
        v[static_cast<int>(Prop::EntryID)] = newId(u'E', 40);
        const auto now = oledate::split(oledate::Now());
        v[static_cast<int>(Prop::CreationTime)] = oledate::join(now.days, now.seconds);
    }
    const bool recurring = row.pattern.has_value();
    // The statements' texts, made once: each write looks its statement up
    // by its text.
    static const std::string insertSql = [] {
        std::string sql = "INSERT INTO items(folder, recurring, first_name_key, last_name_key, file_as_key, "
                          + itemColumns() + ") VALUES(?, ?, ?, ?, ?";
        for (int i = 0; i < PropCount; ++i)
            sql += ", ?";
        return sql + ")";
    }();
    static const std::string updateSql = [] {
        std::string sql =
            "UPDATE items SET folder = ?, recurring = ?, first_name_key = ?, last_name_key = ?, file_as_key = ?";
        for (int i = 0; i < PropCount; ++i) {
            sql += ", ";
            sql += propInfo(static_cast<Prop>(i)).column;
            sql += " = ?";
        }
        return sql + " WHERE id = ?";
    }();
    const std::string& sql = isNew ? insertSql : updateSql;
    {
        auto s = db.prepare(sql);
        // Insert and update take their parameters in the same order: folder, flag, three keys,
        // then the properties from 6 on. One run of binds serves both, and the update has the id
        // as one more at 6 + PropCount.
        s.bind(1, row.folder).bind(2, int64_t(recurring ? 1 : 0));
        // The keys are made from the names on each write, so they cannot fall behind them.
        s.bind(3, foldKey(v[static_cast<int>(Prop::FirstName)].toString()));
        s.bind(4, foldKey(v[static_cast<int>(Prop::LastName)].toString()));
        s.bind(5, foldKey(v[static_cast<int>(Prop::FileAs)].toString()));
        for (int i = 0; i < PropCount; ++i)
            s.bind(6 + i, v[i]);
        if (!isNew)
            s.bind(6 + PropCount, row.id);
        s.step();
    }
    if (isNew)
        row.id = db.lastInsertId();
    // The pattern is replaced as a whole: the old rows go, then the current ones are inserted. A
    // row whose pattern was taken away thus ends without one. A new item has nothing to remove.
    if (row.patternLoaded) {
        if (!isNew) {
            auto del = db.prepare("DELETE FROM patterns WHERE item = ?");
            del.bind(1, row.id).step();
            if (m_deletedTable) {
                auto gone = db.prepare("DELETE FROM pattern_deleted WHERE item = ?");
                gone.bind(1, row.id).step();
            }
        }
        if (row.pattern) {
            const PatternData& p = *row.pattern;
            auto s = db.prepare("INSERT INTO patterns(item, type, interval, mask, day_of_month, instance, "
                                "month_of_year, pattern_start, pattern_end, occurrences, start_time, duration, "
                                "series_bound) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            s.bind(1, row.id).bind(2, int64_t(p.type)).bind(3, int64_t(p.interval));
            s.bind(4, int64_t(p.dayOfWeekMask)).bind(5, int64_t(p.dayOfMonth)).bind(6, int64_t(p.instance));
            s.bind(7, int64_t(p.monthOfYear)).bind(8, p.patternStart);
            s.bind(9, p.patternEnd ? QVariant(*p.patternEnd) : QVariant());
            s.bind(10, int64_t(p.occurrences)).bind(11, p.startTime).bind(12, int64_t(p.duration));
            // Worked out from the pattern on each save, so that seriesSpans does not read the
            // bound of an earlier pattern. NULL stands for a series without end.
            const auto bound = seriesBound(p);
            s.bind(13, bound ? QVariant(*bound) : QVariant());
            s.step();
            for (const Date start : p.deleted) {
                // The same start twice in the list becomes one row; a plain insert would fail on
                // the primary key and with it the whole save.
                auto d = db.prepare("INSERT OR IGNORE INTO pattern_deleted(item, start) VALUES(?, ?)");
                d.bind(1, row.id).bind(2, start).step();
            }
        }
    }
}

// Gives each property the empty value of its own kind, not an invalid QVariant. The pattern counts
// as loaded although there is none, since a row not yet stored has nothing to read.
ItemRow blankRow(int64_t folder, int32_t cls)
{
    ItemRow row;
    row.folder = folder;
    row.patternLoaded = true;
    for (int k = 0; k < PropCount; ++k) {
        switch (kProps[k].kind) {
        case PropKind::Text:
            row.values[k] = QString();
            break;
        case PropKind::Date:
            row.values[k] = 0.0;
            break;
        case PropKind::Integer:
            row.values[k] = int32_t(0);
            break;
        case PropKind::Boolean:
            row.values[k] = false;
            break;
        }
    }
    // Set after the loop, which would put it back to 0.
    row.values[static_cast<int>(Prop::Class)] = cls;
    return row;
}

// Removes the item and what hangs on it in one transaction, the dependent rows first. As with a
// save, the session's records follow only after the commit.
void Session::deleteItem(int64_t id)
{
    Transaction t(db);
    auto p = db.prepare("DELETE FROM patterns WHERE item = ?");
    p.bind(1, id).step();
    if (m_deletedTable) {
        auto gone = db.prepare("DELETE FROM pattern_deleted WHERE item = ?");
        gone.bind(1, id).step();
    }
    dropKept(id);
    auto s = db.prepare("DELETE FROM items WHERE id = ?");
    s.bind(1, id).step();
    // sqlite3_changes tells of the latest completed statement, so this has to come right after the
    // delete from items. Zero rows means there is no such item; raising here skips the commit and
    // the notes below.
    if (sqlite3_changes(db.handle()) == 0)
        com::raise(code::PIM_E_NOTFOUND, QStringLiteral("Outlook"));
    t.commit();
    noteOwnWrite(id);
    followOwnWrite(id, true);
}

} // namespace outlook::detail
