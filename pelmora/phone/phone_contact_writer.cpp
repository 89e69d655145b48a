// Mobile: writing one contact row to the phone book, or queuing it.

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/mobile_texts.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/transfer_links.h"
#include "platform/msgbox/msgbox.h"

using adodb::Recordset;

namespace Mobile {

namespace {

// Turns one contact row into a vCard and either queues it or writes it to the phone's file store
// at once. Errors thrown on the way are caught and come back as an outcome, with the row's
// unfinished edit dropped and a log row attempted. The bool wrapper reduces that outcome to
// success or not, and outside a running pending list clears the grid after an error.
const QString kProc = QStringLiteral("SendSinglevCardEntry");

} // namespace

ContactWrite WriteContactEntry(Recordset& table, bool learnName)
{
    ProgramState& p = prog();
    auto* windows = transferWindows();
    bool cursor = false;
    // Splits the errors caught below: one thrown once the file is on the phone gives
    // NameNotLearned, an earlier one Failed.
    bool written = false;
    ContactWrite outcome = ContactWrite::Refused;
    // A contact that has its phone file already is written over it: a change.
    bool overExisting = false;
    try {
        // With SaveTyp 2 and TransferRunning 0 the row is queued; SaveTyp 1 or TransferRunning -1
        // goes on to the write.
        if (p.SaveTyp != 1 && p.TransferRunning != -1) {
            AssignContactTempID(table);
            QueueWrite(table, existing(p.ContactPendingRecordset), Target::Phone);
            return ContactWrite::Done;
        }
        const QString vcf = vCardText(table);
        if (p.GlobalCommandDump)
            msgbox::MsgBox(vcf, msgbox::vbInformation, p.AppTitle);
        const QString mobileID = rowaccess::text(table, "MobileID");
        // Taken before MobileID is filled in below, so a new contact is still logged as created if
        // a later step fails.
        overExisting = !mobileID.isEmpty();
        const QString fileName = mobileID.isEmpty() ? QStringLiteral("new.vcf") : mobileID;
        if (windows) {
            windows->SwitchMousCursor();
            cursor = true;
        }
        Allgemein::TraceDumpItem(QString(), fileName, vcf, QStringLiteral("Send vCard:"));
        vb::Error failed;
        if (RLX::RLXWriteStream(p.RLXFileStore, vcf, p.MobilePaths.ContactFolder, fileName, &failed)) {
            written = true;
            SetPhoneConnected(true);
            LogPhoneTransfer(table, vb::Error(), writeActionText(table, overExisting), kProc);
            if (learnName && mobileID.isEmpty()) {
                QString name;
                // The name is built from the phone's last used index, 7 giving "7.vcf", so no
                // other contact may be written in between.
                if (!RLX::getvCardMobileEntryName(p.RLXFileStore, name, p.MobilePaths))
                    vb::Raise(ErrorsCode::AppErrorCode::ContactNotFoundOnPhone, kProc, p.LanguageTexts[895]);
                rowaccess::set(table, "MobileID", name);
                table.Update();
            }
            outcome = ContactWrite::Done;
        } else if (failed.Number != 0) {
            // The phone did not take the contact: a failed transfer of it.
            dropPendingEdit(table);
            LogFailedPhoneWrite(table, failed, QStringLiteral("RLX"), QStringLiteral("RLXWriteStream"), kProc,
                                overExisting);
        }
    } catch (...) {
        const vb::Error error = vb::toError(std::current_exception());
        dropPendingEdit(table);
        outcome = written ? ContactWrite::NameNotLearned : ContactWrite::Failed;
        if (error.Number != 0) {
            // An error while logging is swallowed so that the cursor is still reset and the
            // outcome returned.
            try {
                LogPhoneTransfer(table, error, writeActionText(table, overExisting), kProc);
            } catch (...) {
            }
        }
    }
    if (cursor)
        windows->ResetMousCursor();
    return outcome;
}

bool SendSinglevCardEntry(Recordset& table, bool learnName)
{
    const ContactWrite outcome = WriteContactEntry(table, learnName);
    // A pending list that is being carried out cleans up after its own
    // failure; clearing the grid under it would pull its tables away.
    if ((outcome == ContactWrite::Failed || outcome == ContactWrite::NameNotLearned) &&
        prog().TransferRunning != -1) {
        if (auto* windows = transferWindows())
            windows->ClearGrid();
    }
    // NameNotLearned also gives false although the contact is on the phone.
    return outcome == ContactWrite::Done;
}

} // namespace Mobile
