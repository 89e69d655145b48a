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
    // raises vb::Error when it can't.
    explicit PimStore(const QString& path, bool create = false);
    ~PimStore();

    // An application object over this store (not the registered one).
    com::ComPtr<Application> application() const;

    // Adds a folder under the folder path "Top/Sub" (folder names); a path
    // of one name adds a new store with that top folder. False with the
    // reason when the parent is missing or the name is in use there.
    bool addFolder(const QString& path, int32_t itemType, QString* error = nullptr);

    // Every store, folder, item and pattern as text, in a stable order.
    // Without ids the text of two stores with the same content is equal.
    QString dump(bool withIds = true) const;

    QStringList faultPlan() const;
    bool setFaultPlan(const QStringList& rules, QString* error = nullptr);
    bool addFaultRules(const QStringList& rules, QString* error = nullptr);

    // Imports a file into the default calendar or contacts folder in one
    // transaction: on a bad file nothing is added and `error` names the line.
    // Answers the number of items added, -1 on failure.
    int importIcs(const QString& file, QString* error);
    int importVcf(const QString& file, QString* error);
    // Writes the default calendar or contacts folder; false with the reason.
    bool exportIcs(const QString& file, QString* error) const;
    bool exportVcf(const QString& file, QString* error) const;

private:
    std::shared_ptr<detail::Session> m_session;
};

} // namespace outlook
