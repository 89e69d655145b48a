/*
 * Opens or creates a store through a session and reads and changes that store only through it.
 * Folder paths are resolved one name at a time against the folders table, and a new folder is
 * inserted in the same transaction as the checks before it. The dump walks the folder tree first,
 * then writes the items folder by folder, each built as one block of text so that the blocks can
 * be sorted. The helpers at the top turn single values and recurrence patterns into that text.
 */
#include "platform/outlook/store.h"

#include "platform/outlook/session_p.h"
#include "platform/system/controlchars.h"
#include "platform/system/paths.h"

#include <QDir>

#include <algorithm>
#include <map>

namespace outlook {

namespace {

// The fixed width matters: patternText cuts the day out with left(10) and the time with right(8).
QString dateText(Date d) { return oledate::toQDateTime(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString valueText(const PropInfo& info, const QVariant& v)
{
    switch (info.kind) {
    case PropKind::Date:
        return dateText(v.toDouble());
    case PropKind::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case PropKind::Integer:
        return QString::number(v.toInt());
    case PropKind::Text:
        break;
    }
    return platform::shownText(v.toString());
}

// Only a text can count as empty, so a zero, a false or a zero date still gets its line in the
// dump.
bool isEmptyValue(const PropInfo& info, const QVariant& v)
{
    if (info.kind == PropKind::Text)
        return v.toString().isEmpty();
    return false;
}

} // namespace

namespace detail {

// The list of deleted dates is built first and appended last, as " deleted=a,b", or nothing when
// there are none. Each arg() fills the lowest marker still open, so the calls must stay in the
// order of %1 to %11; the call with two texts fills %7 and %8 together.
QString patternText(const PatternData& p)
{
    QString deleted;
    for (const Date d : p.deleted)
        deleted += (deleted.isEmpty() ? QStringLiteral(" deleted=") : QStringLiteral(",")) + dateText(d);
    return QStringLiteral("type=%1 interval=%2 mask=%3 day=%4 instance=%5 month=%6 start=%7 end=%8 count=%9 "
                          "time=%10 minutes=%11")
        .arg(p.type)
        .arg(p.interval)
        .arg(p.dayOfWeekMask)
        .arg(p.dayOfMonth)
        .arg(p.instance)
        .arg(p.monthOfYear)
        .arg(dateText(p.patternStart).left(10), p.patternEnd ? dateText(*p.patternEnd).left(10) : QStringLiteral("none"))
        .arg(p.occurrences)
        .arg(dateText(p.startTime).right(8))
        .arg(p.duration)
        + deleted;
}

} // namespace detail

QString defaultStorePath() { return platform::stateHome() + QStringLiteral("/pim.sqlite"); }

PimStore::PimStore(const QString& path, bool create)
    : PimStore(path, create ? OpenMode::Create : OpenMode::ReadWrite)
{
}

PimStore::PimStore(const QString& path, OpenMode mode)
{
    // Only Create makes the missing parent directories; the other modes leave the file system's
    // directories alone.
    if (mode == OpenMode::Create)
        QDir().mkpath(QFileInfo(path).absolutePath());
    m_session = detail::Session::open(path, mode);
}

PimStore::~PimStore() = default;

// Each call makes a new object, but all share this store's session, which stays alive as long as
// one of them holds it.
com::ComPtr<Application> PimStore::application() const { return std::make_shared<Application>(m_session); }

bool PimStore::addFolder(const QString& path, int32_t itemType, QString* error)
{
    // Empty parts are dropped, so "/A//B/" means "A/B", and "/" alone ends as an empty path.
    const QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (names.isEmpty())
        return fail(QStringLiteral("empty folder path"));
    detail::Db& db = m_session->db;
    // Covers the lookups and both inserts, so a new store row and its top folder are committed
    // together. Each failure below returns before the commit.
    detail::Transaction t(db);
    // A parent of 0 means "no parent": the search is still at the top level.
    int64_t store = 0;
    int64_t parent = 0;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        // SQL's "=" never matches NULL, so top folders need IS NULL. The "? = 0" there takes up
        // the parent's value, which lets both statements share the same two binds.
        auto s = db.prepare(parent ? "SELECT id, store FROM folders WHERE parent = ? AND name = ?"
                                   : "SELECT id, store FROM folders WHERE parent IS NULL AND ? = 0 AND name = ?");
        s.bind(1, parent).bind(2, names[i]);
        // Names the path only as far as the missing folder: for "A/B/C" without B it reports
        // "A/B".
        if (!s.step())
            return fail(QStringLiteral("no folder \"%1\"").arg(names.mid(0, i + 1).join(u'/')));
        parent = s.int64(0);
        store = s.int64(1);
    }
    {
        auto s = db.prepare(parent ? "SELECT 1 FROM folders WHERE parent = ? AND name = ?"
                                   : "SELECT 1 FROM folders WHERE parent IS NULL AND ? = 0 AND name = ?");
        s.bind(1, parent).bind(2, names.last());
        if (s.step())
            return fail(QStringLiteral("folder \"%1\" exists").arg(path));
    }
    // Still 0 only when the path had one name. The store's row id must be read before the folder
    // insert, which would replace it as the last one.
    if (!parent) {
        auto s = db.prepare("INSERT INTO stores(store_id) VALUES(?)");
        s.bind(1, detail::Session::newId(u'S', 103)).step();
        store = db.lastInsertId();
    }
    auto s = db.prepare("INSERT INTO folders(store, parent, entry_id, name, item_type) VALUES(?, ?, ?, ?, ?)");
    // A top folder gets NULL rather than 0, which is what the IS NULL lookups above search for.
    s.bind(1, store).bind(2, parent ? QVariant(qlonglong(parent)) : QVariant());
    s.bind(3, detail::Session::newId(u'F', 48)).bind(4, names.last()).bind(5, int64_t(itemType));
    s.step();
    t.commit();
    return true;
}

QString PimStore::dump(bool withIds) const
{
    detail::Db& db = m_session->db;
    QString out;
    // Folders depth-first with their paths.
    std::map<int64_t, QString> paths;
    // The map is sorted by row id, so the depth-first order has to be kept separately.
    std::vector<int64_t> order;
    // A lambda can't name itself, so it is handed itself as the first argument to recurse.
    auto walk = [&](auto&& self, int64_t folder, const QString& prefix) -> void {
        const auto info = m_session->folderInfo(folder);
        const QString path = prefix.isEmpty() ? info.name : prefix + u'/' + info.name;
        paths[folder] = path;
        order.push_back(folder);
        out += QStringLiteral("folder %1 type=%2").arg(platform::shownText(path)).arg(info.itemType);
        if (withIds)
            out += QStringLiteral(" id=%1 store=%2").arg(info.entryId, info.storeId);
        out += u'\n';
        for (int64_t sub : m_session->subFolders(folder))
            self(self, sub, path);
    };
    for (int64_t top : m_session->topFolders())
        walk(walk, top, {});
    for (int64_t folder : order) {
        std::vector<std::pair<QString, QString>> items; // text without id, id line
        auto s = db.prepare("SELECT id FROM items WHERE folder = ? ORDER BY id");
        s.bind(1, folder);
        // The ids are collected first, so the query has run to its end before the loads below
        // start their own.
        std::vector<int64_t> ids;
        while (s.step())
            ids.push_back(s.int64(0));
        for (int64_t id : ids) {
            const auto row = m_session->loadItem(id);
            QString text = QStringLiteral("item in %1\n").arg(paths[folder]);
            for (int i = 0; i < PropCount; ++i) {
                const Prop p = static_cast<Prop>(i);
                // The EntryID goes into idLines instead, where it can't decide the order of items
                // whose texts differ.
                if (p == Prop::EntryID || (p == Prop::CreationTime && !withIds))
                    continue;
                const PropInfo& info = propInfo(p);
                if (!isEmptyValue(info, row->values[i]))
                    text += QStringLiteral("  %1: %2\n").arg(QLatin1String(info.name), valueText(info, row->values[i]));
            }
            if (const auto pat = m_session->loadPattern(id))
                text += QStringLiteral("  pattern: ") + detail::patternText(*pat) + u'\n';
            // What the item keeps of its file: its lines, stamps only with ids.
            const detail::Kept kept = m_session->loadKept(id);
            for (const detail::KeptLine& line : kept.lines) {
                // Only lines without a role are tested for the stamp, in either case of letters.
                if (!withIds && line.role.isEmpty() && line.text.startsWith(QLatin1String("DTSTAMP"), Qt::CaseInsensitive))
                    continue;
                // A line written from the item's values keeps only its place.
                text += (line.role.isEmpty() ? QStringLiteral("  kept: ")
                                             : QStringLiteral("  kept %1: ").arg(line.role)) +
                        (line.text.isEmpty() ? QStringLiteral("(from the values)")
                                             : platform::shownText(line.text)) +
                        u'\n';
            }
            QString idLines;
            if (withIds) {
                idLines = QStringLiteral("  EntryID: %1\n  UID: %2\n")
                              .arg(platform::shownText(row->values[0].toString()),
                                   platform::shownText(detail::uidOf(*row, kept)));
            }
            items.emplace_back(text, idLines);
        }
        // Sorts by content and uses the id lines only between equal texts, so the order in which
        // items were saved doesn't show in a dump without ids.
        std::sort(items.begin(), items.end());
        for (const auto& [text, id] : items)
            out += text + id;
    }
    return out;
}

QStringList PimStore::faultPlan() const { return m_session->faultPlan(); }

bool PimStore::setFaultPlan(const QStringList& rules, QString* error)
{
    // The flag is all that differs between the two calls: false here for a new plan, true in
    // addFaultRules.
    return m_session->setFaultPlan(rules, false, error);
}

bool PimStore::addFaultRules(const QStringList& rules, QString* error)
{
    return m_session->setFaultPlan(rules, true, error);
}

} // namespace outlook
