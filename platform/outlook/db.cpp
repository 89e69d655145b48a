#include "platform/outlook/session_p.h"

#include "platform/com/errorinfo.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outlook::detail {

void raiseDb(sqlite3* db, const char* what)
{
    const QString text = QStringLiteral("%1: %2").arg(QString::fromUtf8(what),
                                                      QString::fromUtf8(db ? sqlite3_errmsg(db) : "no database"));
    com::raise(com::E_FAIL, QStringLiteral("Outlook") + QStringLiteral(" (") + text + u')');
}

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

Statement& Statement::bind(int pos, double value)
{
    sqlite3_bind_double(m_stmt, pos, value);
    return *this;
}

Statement& Statement::bind(int pos, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, pos, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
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
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QVariant Statement::value(int col, PropKind kind) const
{
    // The column's value read directly: one call into SQLite less per
    // column of a row (the connection serves one thread).
    sqlite3_value* v = sqlite3_column_value(m_stmt, col);
    switch (kind) {
    case PropKind::Text: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
    }
    case PropKind::Date:
        return sqlite3_value_double(v);
    case PropKind::Integer:
        return static_cast<int32_t>(sqlite3_value_int64(v));
    case PropKind::Boolean:
        return sqlite3_value_int64(v) != 0;
    }
    return {};
}

namespace {

// The wal-index holds its header twice from its first byte; readers need
// only that much of it.
constexpr size_t kWalIndexHeaderBytes = 96;

} // namespace

Db::~Db()
{
    if (m_walIndex)
        ::munmap(const_cast<unsigned char*>(m_walIndex), kWalIndexHeaderBytes);
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close(m_db);
}

bool Db::open(const QString& path, bool create, QString* error)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Several processes may use one store; wait for each other's writes.
    sqlite3_busy_timeout(m_db, 10000);
    return true;
}

void Db::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "error");
        sqlite3_free(message);
        com::raise(com::E_FAIL, QStringLiteral("Outlook (") + text + u')');
    }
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

int64_t Db::dataVersion()
{
    // The header is taken before the look: a commit between the two shows
    // as a change next time.
    WalHeader header;
    const bool known = mapWalIndex() && readWalHeader(&header);
    auto s = prepare("PRAGMA data_version");
    s.step();
    const int64_t version = s.int64(0);
    m_headerSeen = known;
    if (known)
        m_seenHeader = header;
    return version;
}

bool Db::unchangedSinceDataVersion()
{
    WalHeader header;
    return m_headerSeen && readWalHeader(&header) && header == m_seenHeader;
}

bool Db::mapWalIndex()
{
    if (m_walIndex || m_walIndexTried)
        return m_walIndex != nullptr;
    m_walIndexTried = true;
    const char* file = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
    if (!file || !*file)
        return false;
    {
        // Only a store in write-ahead mode has a wal-index; this connection
        // holds it open (and unshrunk) for as long as the connection lives.
        auto mode = prepare("PRAGMA journal_mode");
        if (!mode.step() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return false;
    }
    const std::string shm = std::string(file) + "-shm";
    const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    void* map = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(kWalIndexHeaderBytes))
        map = ::mmap(nullptr, kWalIndexHeaderBytes, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return false;
    m_walIndex = static_cast<const volatile unsigned char*>(map);
    return true;
}

bool Db::readWalHeader(WalHeader* header) const
{
    if (!m_walIndex)
        return false;
    // A writer stores the second copy first, then the first: equal copies
    // read first-then-second are a whole header.
    WalHeader second;
    for (size_t i = 0; i < header->size(); ++i)
        (*header)[i] = m_walIndex[i];
    std::atomic_thread_fence(std::memory_order_acquire);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = m_walIndex[header->size() + i];
    // An uninitialised header (its isInit byte clear) tells nothing.
    return *header == second && (*header)[12] != 0;
}

Transaction::Transaction(Db& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    m_done = true;
}

} // namespace outlook::detail
