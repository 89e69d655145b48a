/*
 * Serves the object model as small shared objects, from the application through namespace and
 * folder lists down to folders, which hold the shared session and at most row ids, so the data
 * itself is fetched from the session on request. Members of these objects first pass their name to
 * the session's check, then ask it for ids, folder details or items. WriteBatch and WriteHold tie
 * the session database's nested batches to a C++ scope. Registration installs a factory that gives
 * callers the application still alive for the same store, or opens a session for a new one.
 */
#include "platform/outlook/session_p.h"
#include "platform/com/errorinfo.h"
#include "platform/errors/vberror.h"
#include "platform/outlook/store.h"

#include <QDir>

#include <mutex>
#include <utility>

namespace outlook {

namespace {


// The pointer is weak, so this record never keeps an application alive: once the last holder lets
// go, the next creation opens the store again.
struct Running {
    std::mutex lock;
    std::weak_ptr<Application> app;
};
Running& running()
{
    static Running r;
    return r;
}

} // namespace

Application::Application(std::shared_ptr<detail::Session> session) : m_session(std::move(session)) {}

QString Application::Name() const
{
    m_session->check("Name");
    return QStringLiteral("Outlook");
}

QString Application::Version() const
{
    m_session->check("Version");
    return m_session->version();
}

com::ComPtr<NameSpace> Application::GetNamespace(const QString& type)
{
    m_session->check("GetNamespace");
    // "mapi" passes as well as "MAPI"; any other text, the empty one included, raises.
    if (type.compare(QLatin1String("MAPI"), Qt::CaseInsensitive) != 0)
        com::raise(com::E_INVALIDARG, detail::kErrorSource);
    return std::make_shared<NameSpace>(m_session);
}

NameSpace::NameSpace(std::shared_ptr<detail::Session> session) : m_session(std::move(session)) {}

com::ComPtr<MAPIFolder> NameSpace::GetDefaultFolder(int32_t folderType)
{
    m_session->check("GetDefaultFolder");
    return std::make_shared<MAPIFolder>(m_session, m_session->defaultFolder(folderType));
}

com::ComPtr<FolderList> NameSpace::Folders()
{
    m_session->check("Folders");
    return std::make_shared<FolderList>(m_session, m_session->topFolders());
}

com::ComPtr<MAPIFolder> NameSpace::GetFolderFromID(const QString& entryId, const QString& storeId)
{
    m_session->check("GetFolderFromID");
    return std::make_shared<MAPIFolder>(m_session, m_session->folderByEntryId(entryId, storeId));
}

com::ComPtr<ItemBase> NameSpace::GetItemFromID(const QString& entryId, const QString& storeId)
{
    m_session->check("GetItemFromID");
    // The ids are resolved to an item first, its values are loaded next, and the item object is
    // built from them.
    return m_session->makeItem(detail::ItemValues(m_session->loadItem(m_session->itemByEntryId(entryId, storeId))));
}

// The ids are a snapshot taken when the list is made: folders added later don't appear in it.
FolderList::FolderList(std::shared_ptr<detail::Session> session, std::vector<int64_t> ids)
    : m_session(std::move(session)), m_ids(std::move(ids))
{
}

int32_t FolderList::Count() const
{
    m_session->check("Count");
    return static_cast<int32_t>(m_ids.size());
}

com::ComPtr<MAPIFolder> FolderList::Item(int32_t index)
{
    m_session->check("Item");
    // Positions count from 1: with three ids, 3 reads m_ids[2], while 0 and 4 raise.
    if (index < 1 || index > static_cast<int32_t>(m_ids.size()))
        com::raise(com::DISP_E_BADINDEX, detail::kErrorSource);
    return std::make_shared<MAPIFolder>(m_session, m_ids[static_cast<size_t>(index - 1)]);
}

std::vector<com::ComPtr<MAPIFolder>> FolderList::all()
{
    m_session->check("Folders");
    std::vector<com::ComPtr<MAPIFolder>> out;
    for (int64_t id : m_ids)
        out.push_back(std::make_shared<MAPIFolder>(m_session, id));
    return out;
}

MAPIFolder::MAPIFolder(std::shared_ptr<detail::Session> session, int64_t id) : m_session(std::move(session)), m_id(id) {}

com::ComPtr<ItemList> MAPIFolder::Items()
{
    m_session->check("Items");
    return std::make_shared<ItemList>(m_session, m_id);
}

com::ComPtr<FolderList> MAPIFolder::Folders()
{
    m_session->check("Folders");
    return std::make_shared<FolderList>(m_session, m_session->subFolders(m_id));
}

QString MAPIFolder::Name() const
{
    m_session->check("Name");
    return m_session->folderInfo(m_id).name;
}

QString MAPIFolder::EntryID() const
{
    m_session->check("EntryID");
    return m_session->folderInfo(m_id).entryId;
}

QString MAPIFolder::StoreID() const
{
    m_session->check("StoreID");
    return m_session->folderInfo(m_id).storeId;
}

com::ComPtr<MAPIFolder> MAPIFolder::Parent() const
{
    m_session->check("Parent");
    // A parent id of 0 marks a folder without a parent, for which the caller gets null.
    const int64_t parent = m_session->folderInfo(m_id).parent;
    return parent ? std::make_shared<MAPIFolder>(m_session, parent) : nullptr;
}

QString MAPIFolder::ParentName() const
{
    const auto parent = Parent();
    return parent ? parent->Name() : QString();
}

int32_t MAPIFolder::DefaultItemType() const
{
    m_session->check("DefaultItemType");
    return m_session->folderInfo(m_id).itemType;
}

// Without an application the batch does nothing. Batches nest by depth, and only the outermost one
// begins and commits a transaction.
WriteBatch::WriteBatch(const com::ComPtr<Application>& app) : m_session(app ? app->session() : nullptr)
{
    if (m_session)
        m_session->db.beginBatch();
}

// Reached without commit(), this still commits what was written, but a failure goes unreported
// because endBatch doesn't throw.
WriteBatch::~WriteBatch()
{
    if (m_session)
        m_session->db.endBatch();
}

void WriteBatch::commit()
{
    // The session is given up before the call: commitBatch lowers the depth even when it raises,
    // and a second close by the destructor would end an enclosing batch early.
    if (auto session = std::exchange(m_session, nullptr))
        session->db.commitBatch();
}

// Takes the store's write lock at once, where a plain batch waits for its first write. Writes made
// under the hold sit inside its savepoint and are undone unless keep() is called.
WriteHold::WriteHold(const com::ComPtr<Application>& app) : m_session(app ? app->session() : nullptr)
{
    if (!m_session)
        return;
    m_session->db.beginBatch();
    try {
        m_session->db.beginWrite();
    } catch (...) {
        // The destructor doesn't run for a constructor that throws, so the batch opened above is
        // closed here.
        m_session->db.endBatch();
        throw;
    }
}

WriteHold::~WriteHold()
{
    if (auto session = std::exchange(m_session, nullptr)) {
        try {
            // The savepoint is rolled back before the batch closes, since closing commits what is
            // left. An exception may not leave a destructor, so it ends here.
            session->db.endWrite(false);
        } catch (...) {
        }
        session->db.endBatch();
    }
}

void WriteHold::keep()
{
    auto session = std::exchange(m_session, nullptr);
    if (!session)
        return;
    try {
        session->db.endWrite(true);
    } catch (...) {
        // The write failed to end, yet the batch depth must still come down before the error goes
        // on.
        session->db.endBatch();
        throw;
    }
    session->db.commitBatch();
}

void confirmReadable(const com::ComPtr<Application>& app)
{
    // A read of its own transaction reads the first page again when the
    // file changed since: a page that is no store any more fails here.
    if (!app)
        return;
    detail::Session& session = *app->session();
    // What was written went to a file that is no longer the store's: the
    // file in its place holds none of it.
    if (session.db.fileMoved())
        detail::raiseStore(QStringLiteral("%1 was replaced or removed by another program during this run: what the "
                                          "run wrote is not in the file there now")
                               .arg(QDir::toNativeSeparators(session.path())));
    session.db.exec("SELECT count(*) FROM sqlite_master");
}

std::optional<int64_t> othersWritesMark(const com::ComPtr<Application>& app)
{
    // SQLite's data version moves with every commit of another connection,
    // never with this connection's own.
    if (!app)
        return std::nullopt;
    return app->session()->db.dataVersion();
}

void registerOutlook(const QString& path)
{
    com::registerResultName(code::PIM_E_NOTFOUND, QStringLiteral("PIM_E_NOTFOUND"));
    // The path is settled at registration and copied into the factory, so later creations use this
    // same file.
    const QString file = path.isEmpty() ? defaultStorePath() : path;
    com::RegisterClassObject(CLSID_Application, ProgID, [file](com::ComPtr<com::IUnknown>* out) {
        try {
            Running& r = running();
            // Held while the store is opened too, so that two threads creating at once share one
            // application.
            std::lock_guard guard(r.lock);
            auto app = r.app.lock();
            if (!app || app->session()->path() != file || app->session()->isGone()) {
                app = std::make_shared<Application>(detail::Session::open(file, OpenMode::Create));
                r.app = app;
            }
            *out = app;
            return com::S_OK;
        } catch (const vb::Error& e) {
            // The store's reason (in use, damaged, no store) goes with the
            // failure to its creator.
            com::SetErrorInfo(com::ErrorInfo{e.Description, e.Source});
            return com::E_FAIL;
        }
    });
}

void unregisterOutlook() { com::RevokeClassObject(CLSID_Application); }

} // namespace outlook
