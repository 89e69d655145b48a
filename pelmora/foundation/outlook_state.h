#pragma once
// Outlook access (MOSOutlook): the application object and the contact folder
// in use, whether Outlook is used at all, its name for the progress panel,
// and the list of contact folders that the options dialog offers.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace outlook {
class Application;
class MAPIFolder;
} // namespace outlook

// One contact folder of the list: its parent's name, its name and its ids.
struct ContactFolderRecord {
    QString Parent;
    QString Name;
    QString EntryID;
    QString StoreID;
};

struct OutlookState {
    std::shared_ptr<outlook::Application> OutlookApp;
    int16_t OutlookAvailable = 0;
    QString OutlookName;
    std::shared_ptr<outlook::MAPIFolder> OLContactFolder;
    // Entries 0 .. ContactFolderCount - 1 are valid.
    std::vector<ContactFolderRecord> ContactFolderArray{ContactFolderRecord()};
    int16_t ContactFolderCount = 0;
    int16_t ContactFoldersListed = 0;
};
