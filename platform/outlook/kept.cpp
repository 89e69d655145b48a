/*
 * Carries the lines and UID of an imported entry through the store and back out. At import,
 * settleKept stamps each kept line with its role's signature and drops the text that can be made
 * again; importItems then stores entry and lines together. At export, mergeKept compares those
 * stored signatures with the present ones to choose between the text as read and a new line. Both
 * sides must therefore compute signatures alike, or every kept line would look changed and be
 * written anew.
 */
#include "platform/outlook/kept_p.h"
#include "platform/outlook/session_p.h"

#include <unordered_map>

#include <QCryptographicHash>

namespace outlook::detail {

QString fingerprint(const QString& values)
{
    // The text's UTF-16 units as they are: no conversion of a long value.
    const QByteArrayView units(reinterpret_cast<const char*>(values.utf16()), values.size() * 2);
    // A SHA-1 digest is 20 bytes, so its Base64 text has 28 characters, all Latin-1, however long
    // the value is.
    return QString::fromLatin1(QCryptographicHash::hash(units, QCryptographicHash::Sha1).toBase64());
}

RoleNow oneLineRole(const QString& role, const QString& signature,
                    std::function<std::optional<std::pair<QString, QString>>()> line)
{
    // The writer captures its own copy of `line`, so moving `line` into the result below leaves
    // the writer callable. It ignores the kept text, since its line is made from the present value
    // alone.
    auto write = [line](const QString*) {
        const auto made = line();
        return made ? QStringList{made->first + u':' + made->second} : QStringList();
    };
    return {role, signature, std::move(write), std::move(line)};
}

namespace {

// Whether the role's writer gives `read` back as it was.
bool writesAsRead(const RoleNow& role, const ContentLine& read)
{
    if (role.line) {
        const auto made = role.line();
        return made && made->first == read.head && made->second == read.value;
    }
    // A role that writes no line, or more than one, can't match a single line read, so its text
    // stays kept.
    const QStringList written = role.write(nullptr);
    return written.size() == 1 && read.isText(written.constFirst());
}

} // namespace

void settleKept(std::vector<KeptLine>* lines, const std::vector<const ContentLine*>& read,
                const std::vector<RoleNow>& now, const std::function<QString(const QString& role)>& signatureOf)
{
    // Points into `now`; when a role is given twice, emplace keeps the first.
    std::unordered_map<QString, const RoleNow*> byRole;
    for (const RoleNow& r : now)
        byRole.emplace(r.role, &r);
    // Counted over all lines before any is settled, because the choice for a role's first line
    // depends on whether a second follows.
    std::unordered_map<QString, int> linesOf;
    for (const KeptLine& line : *lines)
        ++linesOf[line.role];
    for (size_t i = 0; i < lines->size(); ++i) {
        KeptLine& line = (*lines)[i];
        const ContentLine* from = i < read.size() ? read[i] : nullptr;
        if (line.role.isEmpty()) {
            if (from)
                line.text = from->text();
            continue;
        }
        const auto it = byRole.find(line.role);
        line.signature = it != byRole.end() ? it->second->signature : signatureOf(line.role);
        if (!from)
            continue;
        // With two lines of one role, emptying both would go wrong in mergeKept: the first would
        // write the whole role and the second would add a blank line. So a shared role keeps every
        // text.
        if (it != byRole.end() && linesOf[line.role] == 1 && writesAsRead(*it->second, *from)) {
            line.text.clear();
            continue;
        }
        line.text = from->text();
    }
}

QStringList mergeKept(const std::vector<KeptLine>& kept, const std::vector<RoleNow>& now)
{
    std::unordered_map<QString, const RoleNow*> byRole;
    for (const RoleNow& r : now)
        byRole.emplace(r.role, &r);
    // Roles written so far, as read (true) or anew (false).
    std::unordered_map<QString, bool> done;
    QStringList out;
    // A component kept as "A\nB" goes out as two entries of the list.
    auto addText = [&](const QString& text) { out += text.split(u'\n'); };
    for (const KeptLine& line : kept) {
        if (line.role.isEmpty()) {
            addText(line.text);
            continue;
        }
        const auto it = byRole.find(line.role);
        if (it == byRole.end())
            continue;
        const auto seen = done.find(line.role);
        if (seen == done.end()) {
            // Four cases: same signature with text goes out as read; same signature without text
            // is written from the values; a changed one is written from the values too, with the
            // old text handed over if there is any. When written anew, the role's further kept
            // lines are skipped, since the writer has already given the whole role.
            const bool asRead = it->second->signature == line.signature;
            done.emplace(line.role, asRead);
            const QString* keptText = line.text.isEmpty() ? nullptr : &line.text;
            if (asRead && keptText)
                addText(line.text);
            else
                out += it->second->write(keptText);
        } else if (seen->second) {
            addText(line.text); // a further line of a role kept as read (CATEGORIES)
        }
    }
    for (const RoleNow& r : now)
        if (!done.contains(r.role))
            out += r.write(nullptr);
    return out;
}

Kept Session::loadKept(int64_t id)
{
    Kept kept;
    if (!m_keptTables)
        return kept;
    auto u = db.prepare("SELECT uid FROM item_uids WHERE item = ?");
    u.bind(1, id);
    if (u.step())
        kept.uid = u.text(0);
    auto s = db.prepare("SELECT role, signature, line FROM item_lines WHERE item = ? ORDER BY pos");
    s.bind(1, id);
    while (s.step())
        kept.lines.push_back({s.text(0), s.text(1), s.text(2)});
    return kept;
}

void Session::writeKept(int64_t id, const Kept& kept)
{
    // The old rows go first, so the new set replaces them and positions can start at 0 again;
    // loadKept sorts by these positions.
    dropKept(id);
    if (!kept.uid.isEmpty()) {
        auto u = db.prepare("INSERT INTO item_uids(item, uid) VALUES(?, ?)");
        u.bind(1, id).bind(2, kept.uid).step();
    }
    int64_t pos = 0;
    for (const KeptLine& line : kept.lines) {
        auto s = db.prepare("INSERT INTO item_lines(item, pos, role, signature, line) VALUES(?, ?, ?, ?, ?)");
        s.bind(1, id).bind(2, pos++).bind(3, line.role).bind(4, line.signature).bind(5, line.text).step();
    }
}

void Session::dropKept(int64_t id)
{
    if (!m_keptTables)
        return;
    auto u = db.prepare("DELETE FROM item_uids WHERE item = ?");
    u.bind(1, id).step();
    auto l = db.prepare("DELETE FROM item_lines WHERE item = ?");
    l.bind(1, id).step();
}

std::optional<int64_t> Session::itemByUid(int64_t folder, const QString& uid)
{
    if (uid.isEmpty())
        return std::nullopt;
    if (m_keptTables) {
        // If several items of the folder hold the UID, the one with the lowest id is taken.
        auto s = db.prepare("SELECT u.item FROM item_uids u JOIN items i ON i.id = u.item "
                            "WHERE u.uid = ? AND i.folder = ? ORDER BY u.item LIMIT 1");
        s.bind(1, uid).bind(2, folder);
        if (s.step())
            return s.int64(0);
    }
    // An entry without a UID of its file's goes out with its EntryID.
    auto s = db.prepare("SELECT id FROM items WHERE entry_id = ? AND folder = ?");
    s.bind(1, uid).bind(2, folder);
    // An item with EntryID "A" and kept UID "B" goes out as "B", so a search for "A" must not find
    // it.
    if (s.step() && !(m_keptTables && !loadKept(s.int64(0)).uid.isEmpty()))
        return s.int64(0);
    return std::nullopt;
}

QString uidOf(const ItemRow& row, const Kept& kept)
{
    return kept.uid.isEmpty() ? row.values[static_cast<int>(Prop::EntryID)].toString() : kept.uid;
}

ImportTally Session::importItems(std::vector<ImportedItem>& items, const SameOut& sameOut)
{
    ImportTally tally;
    Transaction t(db);
    for (ImportedItem& item : items) {
        ItemRow& row = item.row;
        row.patternLoaded = true;
        // An id already set in the row wins over the UID. As each entry is written before the next
        // is looked up, a UID that comes twice in one import updates the item its first entry
        // added.
        const auto existing = row.id ? std::optional<int64_t>(row.id) : itemByUid(row.folder, item.kept.uid);
        if (!existing) {
            // The row's id is still 0 here; writing the item must come first, as the kept lines
            // are stored under its id.
            writeItem(row);
            writeKept(row.id, item.kept);
            ++tally.added;
            continue;
        }
        ImportedItem stored{std::move(*loadItem(*existing)), loadKept(*existing)};
        // The pattern is loaded separately and must be in place before `sameOut` compares the two.
        stored.row.pattern = loadPattern(*existing);
        stored.row.patternLoaded = true;
        row.id = *existing;
        // A matched entry keeps its identity and creation time in the store, whatever the import
        // brought. This has to precede the UID test below, which reads the EntryID copied here.
        for (const Prop p : {Prop::EntryID, Prop::CreationTime})
            row.values[static_cast<int>(p)] = stored.row.values[static_cast<int>(p)];
        // A UID that is the entry's EntryID needs no keeping.
        if (item.kept.uid == row.values[static_cast<int>(Prop::EntryID)].toString())
            item.kept.uid.clear();
        if (sameOut(stored, item)) {
            ++tally.unchanged;
            continue;
        }
        writeItem(row);
        writeKept(row.id, item.kept);
        ++tally.updated;
    }
    t.commit();
    // Noted after the commit, and only when something was written: an import that finds everything
    // unchanged leaves no own write behind.
    if (tally.added || tally.updated)
        noteOwnWrite(0);
    return tally;
}

} // namespace outlook::detail
