#pragma once
// The store as a file: creating and opening it, its folders, a text dump of
// everything in it, its fault plan, and the iCalendar and vCard exchange of
// the pimstore tool.

#include "platform/outlook/outlook.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace outlook {

// $CORVINA_HOME/pim.sqlite
QString defaultStorePath();

class PimStore {
public:
    // Opens the store at `path`, with `create` making it when missing;
    // raises vb::Error when it can't, its description naming the file and
    // the cause. A file that is not a store is refused and left as it was.
    explicit PimStore(const QString& path, bool create = false);
    PimStore(const QString& path, OpenMode mode);
    ~PimStore();

    // An application object over this store (not the registered one).
    com::ComPtr<Application> application() const;

    // Adds a folder under the folder path "Top/Sub" (folder names); a path
    // of one name adds a new store with that top folder. False with the
    // reason when the parent is missing or the name is in use there.
    bool addFolder(const QString& path, int32_t itemType, QString* error = nullptr);

    // Every store, folder, item and pattern as text, in a stable order, with
    // each imported entry's kept UID and lines; a control character of a
    // text shows as "\n", "\r", "\t" or "\xHH". Without ids (EntryIDs,
    // creation times, UIDs, DTSTAMP lines) the text of two stores with the
    // same content is equal.
    QString dump(bool withIds = true) const;

    QStringList faultPlan() const;
    bool setFaultPlan(const QStringList& rules, QString* error = nullptr);
    bool addFaultRules(const QStringList& rules, QString* error = nullptr);

    // What an import did: entries added, entries whose UID the folder held
    // changed, entries equal to the stored ones, and what the file held that
    // the folder keeps no entry for ("line 40: VTODO ...").
    struct ImportCounts {
        int added = 0;
        int updated = 0;
        int unchanged = 0;
        QStringList notKept;
        // The entries left out, each "<file>: line <n>: <why>".
        QStringList refused;
    };
    // Imports a file into the default calendar or contacts folder in one
    // transaction: each entry the store can hold is taken, each other one is
    // left out and named in `refused`. A file that is no calendar or card
    // file the store can read writes nothing, and `error` names the file,
    // the line and the reason. An entry keeps its UID and every line the
    // store doesn't model, for the export. Answers the number of entries
    // taken (added, updated or unchanged), -1 on a refused file.
    int importIcs(const QString& file, QString* error, ImportCounts* counts = nullptr);
    int importVcf(const QString& file, QString* error, ImportCounts* counts = nullptr);
    // Writes the default calendar or contacts folder, each entry with its UID
    // and kept lines, its texts as the store keeps them now (a control
    // character an older entry holds is left out); false with the reason,
    // before anything is written, when an appointment can't be written as
    // the store holds it (a date outside the years a file holds).
    bool exportIcs(const QString& file, QString* error) const;
    bool exportVcf(const QString& file, QString* error) const;

private:
    std::shared_ptr<detail::Session> m_session;
};

} // namespace outlook
