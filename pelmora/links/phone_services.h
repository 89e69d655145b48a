#pragma once
// What the pending-list transfers ask of the areas beside the phone writers:
// the deletion of one phone entry (the phone reads' area) and the sync
// engine's free index, clean-ups and contact matching rule.

#include "pelmora/phone/transfer_links.h"

namespace Links {

class MobileRemover : public Mobile::PhoneDeleter {
public:
    // The flag is not read: the row names its phone place or file itself.
    bool RemoveEntryFromMobile(int16_t flag, adodb::Recordset& table) override;
};

class VerwaltungEngine : public Mobile::SyncEngine {
public:
    // False with -1 when the phone has no free place: the caller logs the
    // full phone and stops, so nothing is written at -1.
    bool GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>& alsoUsed) override;
    void vCalClearAfterMobileError() override;
    void vCardClearAfterMobileError(int16_t& noGridRefresh, int16_t& dropAll) override;
    bool vCardFindCompare(adodb::Recordset& search, adodb::Recordset& row) override;
};

} // namespace Links
