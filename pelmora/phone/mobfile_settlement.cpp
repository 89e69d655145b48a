// Allgemein: settling a same-name contact pair by the contact snapshot.

#include "pelmora/phone/mobfile_settlement.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcard_mobfile.h"

using adodb::Recordset;
using rowaccess::set;
using rowaccess::text;

namespace Allgemein {

namespace {

// The first snapshot line of the phone file name, or -1.
int firstLineOf(const QString& mobileID)
{
    const auto line = prog().MobFileFields.firstLineOf(mobileID);
    return line ? int(*line) : -1;
}

void noteBothChanged(Recordset& phone)
{
    ProgramState& p = prog();
    // trimmed() takes off the blank left over when one of the two names is empty.
    const QString name = (text(phone, "FirstName") + u' ' + text(phone, "LastName")).trimmed();
    const QString note = QStringLiteral("%1 was changed on the phone and in the PIM store since the last sync; "
                                        "both versions are kept.")
                             .arg(name);
    // The note goes straight into the error log as a record with number 0; nothing is raised and
    // neither contact is touched.
    logModul::LogErrorRecord(vb::Error(0, note, QStringLiteral("Allgemein")), QString(), p.ProgramErrorCount,
                             QStringLiteral("Allgemein"), QStringLiteral("MobFileAuswertung"));
}

// The complete sync: the snapshot line is the common ancestor; the side that
// no longer matches it has changed.
void settleByAncestor(Recordset& outlook, Recordset& phone, int16_t line, const QString& uid,
                      const QString& mobileID, const QString& entryFile)
{
    // Without the engine nothing can be compared, so neither side is written.
    auto* engine = Mobile::syncEngine();
    if (!engine)
        return;
    // The snapshot line is turned into a contact row in a table of its own, so the engine can
    // compare it with either side in the same way.
    Recordset snapshot;
    PLMADODB::vCardInitRS(snapshot);
    PLMADODB::vCardCreateNewRecord(snapshot);
    vCard::vCardFromMobFileLine(snapshot, prog().MobFileFields, line);
    snapshot.Update();
    // A side counts as changed when the engine finds it unequal to the snapshot.
    const bool phoneChanged = !engine->vCardFindCompare(snapshot, phone);
    const bool outlookChanged = !engine->vCardFindCompare(snapshot, outlook);
    // 1 writes the phone over Outlook, 2 writes Outlook over the phone, and any other value leaves
    // both. If only the phone number on the phone was edited, phoneChanged alone is true and the
    // choice is 1. If neither side changed, it stays 0.
    int16_t choice = 0;
    if (phoneChanged && !outlookChanged) {
        choice = 1;
    } else if (outlookChanged && !phoneChanged) {
        choice = 2;
    } else if (phoneChanged && outlookChanged) {
        // A run without windows has nobody to ask: both versions stay, and
        // its log says so.
        if (prog().GlobalCommandSilent != 0)
            noteBothChanged(phone);
        else if (auto* windows = Mobile::transferWindows())
            choice = windows->compareContacts(phone, outlook);
    }
    if (choice == 1)
        MobFileWriteOutlook(phone, uid);
    else if (choice == 2)
        MobFileSendMobile(phone, outlook, mobileID, entryFile);
}

} // namespace

void MobFileAuswertung(Recordset& outlook, Recordset& phone)
{
    trappedVoid("Allgemein", "MobFileAuswertung", [&] {
        ProgramState& p = prog();
        if (!p.MobFileValid)
            return;
        const QString mobileID = text(phone, "MobileID");
        const QString uid = text(outlook, "UID");
        const QString entryFile = text(phone, "EntryFile");
        // The position is kept because the writers below work on the phone table; it is set back
        // once they are done.
        const adodb::BookmarkValue mark = phone.Bookmark();
        const int line = firstLineOf(mobileID);
        // Linked last time only when the first line of the file name names
        // this Outlook contact.
        if (line < 0 || p.MobFileFields.field(1, size_t(line)) != uid)
            return;
        // 3 lets the phone win and 4 asks the snapshot; every other sync type sends the Outlook
        // contact to the phone.
        if (p.SyncTyp == 3)
            MobFileWriteOutlook(phone, uid);
        else if (p.SyncTyp == 4)
            settleByAncestor(outlook, phone, int16_t(line), uid, mobileID, entryFile);
        else
            MobFileSendMobile(phone, outlook, mobileID, entryFile);
        phone.setBookmark(mark);
    });
}

void MobFileWriteOutlook(Recordset& phone, const QString& uid)
{
    set(phone, "UID", uid);
    set(phone, "PIM", true);
    // The link is stored first because the writer gets only the row and has to find the UID in it.
    // If the write fails or there is no writer, PIM is taken back to false, while the UID stays.
    phone.Update();
    bool pimNew = false;
    auto* outlook = Mobile::outlookWriters();
    const bool written = outlook && outlook->vCardWriteOutookEntry(phone, pimNew);
    if (written)
        set(phone, "EntryType", int16_t(3));
    else
        set(phone, "PIM", false);
    phone.Update();
}

// The phone's file name and entry file come as arguments, read before the copy, since the copy
// brings the Outlook contact's values into the row; they are then put back.
void MobFileSendMobile(Recordset& phone, Recordset& outlook, const QString& mobileID,
                       const QString& entryFile)
{
    // A failed copy raises and nothing is sent; under MobFileAuswertung its trap reports the
    // error.
    if (!PLMADODB::CopyFromRecordset(phone, outlook))
        vb::Raise(vb::err::InvalidProcedureCall, QStringLiteral("Allgemein"));
    set(phone, "MobileID", mobileID);
    set(phone, "EntryFile", entryFile);
    set(phone, "Mobile", true);
    phone.Update();
    // The row is stored before it is sent. EntryType becomes 3 only after a successful send; after
    // a failed one the row still holds the copied values.
    if (Mobile::SendSinglevCardEntry(phone, true)) {
        set(phone, "EntryType", int16_t(3));
        phone.Update();
    }
}

} // namespace Allgemein
