#include "platform/outlook/readvalue_p.h"
#include "platform/outlook/rollbackvfs_p.h"
#include "platform/outlook/session_p.h"

#include "platform/com/errorinfo.h"
#include "platform/system/lockwait.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace outlook::detail {

namespace {

QString fileOf(sqlite3* db)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file && *file ? QString::fromUtf8(file) : QStringLiteral("the PIM store");
}

StoreWaits& waits()
{
    static StoreWaits w;
    return w;
}

// Commits of every connection of this process: another connection's look at
// the store's version is not put off past one of them.
std::atomic<uint64_t>& processCommits()
{
    static std::atomic<uint64_t> commits{0};
    return commits;
}

// The reason of a failed system call in words a user can act on.
QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no such file");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the file system is read-only");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

// A stored text as a QString. Most texts of the store are ASCII: their
// bytes are widened as they are copied, without a decoder; any other text
// goes through QString::fromUtf8. An empty text is left to fromUtf8 too, so
// that it keeps the shape a read gives it.
QString storedText(const char* text, int bytes)
{
    if (bytes <= 0)
        return QString::fromUtf8(text, bytes);
    QString out(bytes, Qt::Uninitialized);
    if (!widenAscii(text, bytes, reinterpret_cast<char16_t*>(out.data())))
        return QString::fromUtf8(text, bytes);
    return out;
}

bool widenAscii(const char* text, int bytes, char16_t* to)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
    // The last up to fifteen bytes of a text of eight or more as one or two
    // steps of eight, the last one ending where the text ends (it may widen
    // again what the step before widened).
    if (bytes >= 8 && i < bytes) {
        const auto eight = [&](int at) {
            const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + at));
            if (_mm_movemask_epi8(chunk) != 0)
                return false;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_unpacklo_epi8(chunk, zero));
            return true;
        };
        if (bytes - i > 8 && !eight(i))
            return false;
        return eight(bytes - 8);
    }
#endif
    for (; i < bytes; ++i) {
        if (in[i] >= 0x80)
            return false;
        to[i] = in[i];
    }
    return true;
}

} // namespace outlook::detail

namespace outlook {

void setStoreWaits(const StoreWaits& w) { detail::waits() = w; }
void resetStoreWaits() { detail::waits() = StoreWaits(); }

} // namespace outlook

namespace outlook::detail {

QString describeDbFailure(sqlite3* db, const QString& path)
{
    const QString file = path.isEmpty() ? fileOf(db) : path;
    const int code = db ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
    const int sys = db ? sqlite3_system_errno(db) : 0;
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("disk full while writing %1").arg(file);
    case SQLITE_NOTADB:
        return QStringLiteral("%1 is not a PIM store").arg(file);
    case SQLITE_CORRUPT:
        return QStringLiteral("%1 is damaged (%2)").arg(file, message);
    case SQLITE_READONLY:
        return QStringLiteral("cannot write %1: %2").arg(file, sys ? systemReason(sys) : QStringLiteral("it is read-only"));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("%1 is in use by another program; try again when it is done").arg(file);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("cannot open %1: permission denied").arg(file);
    case SQLITE_CANTOPEN:
        return QStringLiteral("cannot open %1: %2").arg(file, sys ? systemReason(sys) : message);
    case SQLITE_IOERR:
        if (sys == ENOSPC)
            return QStringLiteral("disk full while writing %1").arg(file);
        return QStringLiteral("cannot read or write %1: %2").arg(file, sys ? systemReason(sys) : message);
    case SQLITE_NOMEM:
        return QStringLiteral("out of memory while using %1").arg(file);
    default:
        return QStringLiteral("%1: %2").arg(file, message);
    }
}

void raiseStore(const QString& description)
{
    com::SetErrorInfo(com::ErrorInfo{description, QStringLiteral("Outlook")});
    com::raise(com::E_FAIL, QStringLiteral("Outlook"));
}

void raiseDb(sqlite3* db, const char*) { raiseStore(describeDbFailure(db)); }

Statement::~Statement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

Statement& Statement::bind(int pos, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        sqlite3_bind_null(m_stmt, pos);
    else if (value.typeId() == QMetaType::Double)
        bind(pos, value.toDouble());
    else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
             || value.typeId() == QMetaType::Bool)
        bind(pos, static_cast<int64_t>(value.toLongLong()));
    else
        bind(pos, value.toString());
    return *this;
}

Statement& Statement::bind(int pos, int64_t value)
{
    sqlite3_bind_int64(m_stmt, pos, value);
    return *this;
}

Statement& Statement::bindPointer(int pos, void* to, const char* type)
{
    sqlite3_bind_pointer(m_stmt, pos, to, type, nullptr);
    return *this;
}

Statement& Statement::bind(int pos, double value)
{
    sqlite3_bind_double(m_stmt, pos, value);
    return *this;
}

Statement& Statement::bind(int pos, const QString& value)
{
    // A text bound twice (a value and its key, when folding changes nothing)
    // is converted once: the same characters in memory, held alive here.
    const auto same = std::find_if(m_texts.begin(), m_texts.end(), [&](const auto& t) {
        return !value.isEmpty() && t.first.constData() == value.constData() && t.first.size() == value.size();
    });
    const QByteArray& utf8 =
        same != m_texts.end() ? same->second : m_texts.emplace_back(value, value.toUtf8()).second;
    sqlite3_bind_text(m_stmt, pos, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raiseDb(sqlite3_db_handle(m_stmt), "step");
}

int64_t Statement::int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
double Statement::real(int col) const { return sqlite3_column_double(m_stmt, col); }
bool Statement::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

QString Statement::text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? storedText(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QVariant Statement::value(int col, PropKind kind) const
{
    // The column's value read directly: one call into SQLite less per
    // column of a row (the connection serves one thread).
    return storedValue(column(col), kind);
}

std::optional<QByteArrayView> storedTextBytes(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArrayView(text, sqlite3_value_bytes(v));
}

QString storedText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? storedText(p, sqlite3_value_bytes(v)) : QString();
}

QVariant storedValue(sqlite3_value* v, PropKind kind)
{
    switch (kind) {
    case PropKind::Text: return storedText(v);
    case PropKind::Date:
        return sqlite3_value_double(v);
    case PropKind::Integer:
        return static_cast<int32_t>(sqlite3_value_int64(v));
    case PropKind::Boolean:
        return sqlite3_value_int64(v) != 0;
    }
    return {};
}

Db::~Db()
{
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close(m_db);
}

bool Db::open(const QString& path, OpenMode mode, QString* error)
{
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                      | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    m_path = path;
    m_flags = flags;
    m_layered = true;
    if (!openWith(path.toUtf8(), flags, path, error))
        return false;
    if (tryPrepare("SELECT count(*) FROM sqlite_master"))
        return true;
    if ((sqlite3_errcode(m_db) & 0xff) == SQLITE_CANTOPEN && QFileInfo(path).isFile()) {
        // The store is marked for a write-ahead log (an earlier version kept
        // it so), which needs the shared memory the layer withholds: it is
        // opened the plain way, for a writer to convert it.
        closeConnection();
        m_layered = false;
        if (!openWith(path.toUtf8(), flags, path, error))
            return false;
        if (mode != OpenMode::ReadOnly || tryPrepare("SELECT count(*) FROM sqlite_master"))
            return true;
    } else if (mode != OpenMode::ReadOnly) {
        return true;
    }
    if (sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK) {
        // A write cut off by a crash left its journal, which a reader cannot
        // undo: a moment's writable connection puts the old version back (as
        // any writer does first), then the store is read as asked.
        closeConnection();
        if (!openWith(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, path, error))
            return false;
        const bool undone = tryPrepare("SELECT count(*) FROM sqlite_master");
        if (!undone && error)
            *error = describeDbFailure(m_db, path);
        closeConnection();
        return undone && openWith(path.toUtf8(), flags, path, error);
    }
    // A reader of a store still in write-ahead mode (made by an earlier
    // version) in a folder it may not write: SQLite cannot make the log's
    // files beside it. Without a log holding changes the file alone is the
    // whole store, and nobody can be writing it (no one could make the log
    // either): it is read as it stands.
    const int code = sqlite3_errcode(m_db) & 0xff;
    if ((code == SQLITE_READONLY || code == SQLITE_CANTOPEN) && QFileInfo(path + QStringLiteral("-wal")).size() == 0
        && !QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
        closeConnection();
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        return openWith(uri, flags | SQLITE_OPEN_URI, path, error);
    }
    return true;
}

void Db::closeConnection()
{
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    m_cache.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool Db::openWith(const QByteArray& name, int flags, const QString& path, QString* error)
{
    const char* layer = m_layered ? rollbackVfs()->zName : nullptr;
    if (sqlite3_open_v2(name.constData(), &m_db, flags, layer) != SQLITE_OK) {
        if (error)
            *error = describeDbFailure(m_db, path);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Several processes may use one store; wait for each other's writes.
    sqlite3_busy_handler(m_db, &Db::onBusy, this);
    // A folder's read takes each row's values in one call (folderread.cpp).
    sqlite3_create_function_v2(m_db, kFolderRowFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               &takeFolderRow, nullptr, nullptr, nullptr);
    sqlite3_commit_hook(
        m_db,
        [](void*) {
            processCommits().fetch_add(1, std::memory_order_release);
            return 0;
        },
        nullptr);
    return true;
}

void Db::useRollbackJournal()
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=DELETE", -1, &stmt, nullptr) != SQLITE_OK)
        raiseDb(m_db, "prepare");
    const int rc = sqlite3_step(stmt) & 0xff;
    const bool converted =
        rc == SQLITE_ROW && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "delete") == 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        raiseDb(m_db, "journal");
    if (converted && !m_layered) {
        // Converted: from now on through the layer like any store.
        closeConnection();
        m_layered = true;
        QString error;
        if (!openWith(m_path.toUtf8(), m_flags, m_path, &error))
            raiseStore(error);
    }
}

int Db::run(const char* sql)
{
    ++m_txnStatements;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

void Db::exec(const char* sql)
{
    if (run(sql) != SQLITE_OK)
        raiseDb(m_db, "exec");
}

bool Db::tryPrepare(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK;
    sqlite3_finalize(stmt);
    return ok;
}

Statement Db::prepare(const std::string& sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr)
            != SQLITE_OK)
            raiseDb(m_db, "prepare");
        it = m_cache.emplace(sql, stmt).first;
    }
    return Statement(it->second);
}

int64_t Db::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

bool Db::fileMoved() const
{
    int moved = 0;
    return sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

int64_t Db::dataVersion()
{
    m_lastCommits = processCommits().load(std::memory_order_acquire);
    m_lastLook = std::chrono::steady_clock::now();
    // Its text made once: a walk asks for the version call after call.
    static const std::string sql = "PRAGMA data_version";
    auto s = prepare(sql);
    s.step();
    m_lastVersion = s.int64(0);
    m_lookTxn = m_txnStatements;
    return m_lastVersion;
}

int64_t Db::recentDataVersion()
{
    using namespace std::chrono_literals;
    // Still in the explicit transaction of the last look (every explicit
    // transaction starts by run()), which holds the read lock it took.
    if (m_lastVersion >= 0 && m_lookTxn == m_txnStatements && !sqlite3_get_autocommit(m_db)
        && (m_lockedTxn == m_txnStatements || sqlite3_txn_state(m_db, nullptr) != SQLITE_TXN_NONE)) {
        m_lockedTxn = m_txnStatements;
        return m_lastVersion;
    }
    if (m_lastVersion >= 0 && processCommits().load(std::memory_order_acquire) == m_lastCommits
        && std::chrono::steady_clock::now() - m_lastLook < 1ms)
        return m_lastVersion;
    return dataVersion();
}

int Db::onBusy(void* self, int count)
{
    // SQLite's own pauses between tries, growing to a tenth of a second.
    static constexpr int kPauseMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    using namespace std::chrono;
    auto& db = *static_cast<Db*>(self);
    const auto now = steady_clock::now();
    if (count == 0) {
        db.m_busySince = now;
        // Another program holds the store: this one keeps no lock of the
        // phone meanwhile, which that program may be waiting for.
        platform::letGoBeforeWaiting();
    }
    const auto left = waits().busy - (now - db.m_busySince);
    if (left <= steady_clock::duration::zero())
        return 0;
    const milliseconds pause(kPauseMs[std::min(size_t(count), std::size(kPauseMs) - 1)]);
    std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, left));
    return 1;
}

void Db::takeWriteLock()
{
    using namespace std::chrono;
    // After a second of holding the lock, the store stays free for a turn:
    // a program waiting to write takes it meanwhile (it tries at least every
    // tenth of a second), and this write then waits for it.
    if (m_turnOwed) {
        const auto until = m_letGo + waits().turn;
        if (steady_clock::now() < until)
            std::this_thread::sleep_until(until);
        m_turnOwed = false;
    }
    exec("BEGIN IMMEDIATE");
    const auto now = steady_clock::now();
    if (now - m_letGo >= waits().turn)
        m_holdingSince = now;
    m_batchStart = now;
}

void Db::letGo()
{
    m_letGo = std::chrono::steady_clock::now();
    if (m_letGo - m_holdingSince >= waits().batchHold)
        m_turnOwed = true;
}

void Db::noteBatchLost()
{
    if (m_batchLost.isEmpty()) {
        m_batchLost = describeDbFailure(m_db);
        ++m_undone;
    }
}

bool Db::writing() const { return sqlite3_txn_state(m_db, "main") == SQLITE_TXN_WRITE; }

void Db::beginBatch()
{
    if (m_batchDepth > 0) {
        ++m_batchDepth;
        return;
    }
    // Deferred: the batch takes the store's write lock at its first write,
    // so that a batch that only reads keeps no other program from writing,
    // and a store another program holds fails that write alone.
    exec("BEGIN");
    m_batchDepth = 1;
    m_writes = 0;
    m_batchLost.clear();
    m_batchStart = std::chrono::steady_clock::now();
}

void Db::commitBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    m_writes = 0;
    if (!m_batchLost.isEmpty())
        raiseStore(std::exchange(m_batchLost, QString()));
    if (sqlite3_get_autocommit(m_db))
        return;
    const bool wrote = writing();
    if (run("COMMIT") != SQLITE_OK) {
        // Not kept (readers held the store past the busy time-out, or
        // SQLite gave the transaction up): none of it stays.
        const QString why = describeDbFailure(m_db);
        if (!sqlite3_get_autocommit(m_db))
            run("ROLLBACK");
        ++m_undone;
        if (wrote)
            letGo();
        raiseStore(why);
    }
    if (wrote)
        letGo();
}

void Db::endBatch() noexcept
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    m_writes = 0;
    if (!m_batchLost.isEmpty())
        ++m_undone;
    m_batchLost.clear();
    if (sqlite3_get_autocommit(m_db))
        return;
    const bool wrote = writing();
    if (run("COMMIT") != SQLITE_OK) {
        run("ROLLBACK");
        ++m_undone;
    }
    if (wrote)
        letGo();
}

void Db::commitWhenDue()
{
    using namespace std::chrono;
    if (sqlite3_get_autocommit(m_db) || steady_clock::now() - m_batchStart < waits().batchHold)
        return;
    const bool wrote = writing();
    if (run("COMMIT") != SQLITE_OK) {
        // Kept from writing by readers past the busy time-out, the
        // transaction stays open, to be committed a hold later; one that
        // SQLite gave up (a full disk, an I/O error) is lost.
        if (sqlite3_get_autocommit(m_db)) {
            noteBatchLost();
            if (wrote)
                letGo();
        }
        m_batchStart = steady_clock::now();
        return;
    }
    if (wrote)
        letGo();
}

void Db::atCall()
{
    if (m_batchDepth == 0 || m_writes > 0)
        return;
    commitWhenDue();
    // The batch's reads share one transaction (one look at the store's
    // lock), begun again after a commit.
    if (sqlite3_get_autocommit(m_db) && m_batchLost.isEmpty() && run("BEGIN") == SQLITE_OK)
        m_batchStart = std::chrono::steady_clock::now();
}

void Db::beginWrite()
{
    if (m_batchDepth == 0) {
        takeWriteLock();
        return;
    }
    // A batch whose transaction SQLite gave up (a full disk, an I/O error)
    // takes no more writes: they would be kept while the earlier ones of
    // the batch are not.
    if (!m_batchLost.isEmpty())
        raiseStore(m_batchLost);
    if (m_writes == 0 && !writing()) {
        // The reads' transaction ends first: SQLite does not wait to turn it
        // into a writing one. Where the lock is not to be had, the write
        // raises with nothing of it in the store.
        if (!sqlite3_get_autocommit(m_db))
            run("COMMIT");
        takeWriteLock();
    }
    exec("SAVEPOINT item");
    ++m_writes;
}

void Db::endWrite(bool keep)
{
    if (m_batchDepth == 0) {
        if (keep) {
            exec("COMMIT");
        } else {
            run("ROLLBACK");
            ++m_undone;
        }
        letGo();
        return;
    }
    if (m_writes > 0)
        --m_writes;
    if (sqlite3_get_autocommit(m_db)) {
        // SQLite rolled the whole batch back after a failure.
        noteBatchLost();
        letGo();
        if (keep)
            raiseStore(m_batchLost);
        return;
    }
    if (!keep) {
        run("ROLLBACK TO item; RELEASE item");
        ++m_undone;
        return;
    }
    exec("RELEASE item");
    // A long batch is committed now and then. The write is in the store
    // unless that commit lost the batch.
    if (m_writes == 0) {
        commitWhenDue();
        if (!m_batchLost.isEmpty())
            raiseStore(m_batchLost);
    }
}

Transaction::Transaction(Db& db) : m_db(db) { m_db.beginWrite(); }

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.endWrite(false);
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.endWrite(true);
    m_done = true;
}

} // namespace outlook::detail
