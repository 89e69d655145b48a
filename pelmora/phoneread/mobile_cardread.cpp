/*
 * Reads the phone's contacts for the user behind a progress window and a busy cursor.
 * vCardReadMobile starts the communication, gets the phone information, clears the contacts of an
 * earlier read and then calls GetMobileVCardEntries, which has the files read into
 * ContactGridRecordset and judges whether the read was whole. Both share ProgramState, where
 * MobileContactsRead and MobileInfoRead hold -1 for done and 0 for not done.
 */
#include "pelmora/phoneread/mobile_cardread.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/mobile_silentread.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/errors/numbers.h"

namespace Mobile {

bool GetMobileVCardEntries(bool keepGrid)
{
    bool result = false;
    const bool ok = trappedVoid("Mobile", "GetMobileVCardEntries", [&] {
        ProgramState& p = prog();
        adodb::Recordset& grid = *p.ContactGridRecordset;
        bool lastAnswer = true;
        const int16_t n = phoneread::readContactFiles(false, lastAnswer);
        // The read counts as whole only when each listed file gave a contact: 12 files and 11
        // contacts go to the else branch, while an empty folder with a count of 0 passes. A
        // listing that failed gives -1.
        if (p.MobileContactCount == n && lastAnswer && n != -1) {
            p.MobileContactsRead = -1;
            Mobile::SetAutoSyncTools(p.SaveTyp != 2);
            result = true;
            if (ReadWindow* window = readWindow())
                window->showReadGrid(1, !keepGrid, grid.RecordCount() > 0 ? int16_t(3) : int16_t(0));
        } else {
            Verwaltung::vCardClearAfterMobileError(false, false);
            p.MobileContactsRead = 0;
            // After a cancel the phone information still holds; after another failure the flag
            // drops to 0, so the next read doesn't rely on it.
            p.MobileInfoRead = lastAnswer ? 0 : -1;
            phoneread::emptyWork(*p.ContactWorkRecordset);
        }
        SetStatusBarMobile(p.ContactsViewFlag);
    });
    // An error leaves the lambda before its own status bar call, so the call is repeated here.
    if (!ok)
        SetStatusBarMobile(prog().ContactsViewFlag);
    return ok && result;
}

bool vCardReadMobile(int16_t quiet)
{
    bool result = false;
    // Must stay alive to the end of the method: an error box shown meanwhile adds this text.
    const ErrorsCode::UserAction reading =
        phoneread::readingAction(QStringLiteral("Reading the contacts from the mobile failed."));
    const bool ok = trappedVoid("Mobile", "vCardReadMobile", [&] {
        ProgramState& p = prog();
        const auto& t = p.LanguageTexts;
        phoneread::progressStart(t[449], quiet);
        phoneread::progressText(t[471]);
        phoneread::busyCursor(true);
        const auto giveUp = [] {
            phoneread::progressQuit();
            phoneread::busyCursor(false);
        };
        // With phone access switched off the phone is not touched at all.
        if (!ComDrvCode::InitComm()) {
            giveUp();
            return;
        }
        bool info = false;
        if (p.MobileInfoRead) {
            info = RLX::RLXInfovCard(p.RLXFileStore, p.MobilePaths);
            if (!info) {
                giveUp();
                p.MobileInfoRead = 0;
                SetStatusBarMobile(p.ContactsViewFlag);
                return;
            }
        } else {
            info = p.MobileCapacity != 0 ? RLX::RLXInfovCard(p.RLXFileStore, p.MobilePaths)
                                         : RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths);
            if (!info) {
                giveUp();
                return;
            }
        }
        SetStatusBarMobile(p.ContactsViewFlag);
        phoneread::showProgressStatus();
        if (p.MobileContactCount > 0) {
            Verwaltung::vCardClearAfterMobileError(false, true);
            // Set after the clearing, so that the information just fetched counts as read whatever
            // the clearing leaves in the flag.
            p.MobileInfoRead = -1;
            SetStatusBarMobile(p.ContactsViewFlag);
        }
        phoneread::progressText(t[458]);
        if (GetMobileVCardEntries(false)) {
            ComDrvCode::DeinitComm();
            phoneread::progressText(t[893]);
            p.MobileContactsRead = -1;
            // The phone book's places, so that a contact can be put on the
            // phone before any contact was written there.
            if (p.MobileContactCapacity == 0)
                RLX::readContactCapacity();
            SetStatusBarMobile(p.ContactsViewFlag);
            result = true;
        }
        giveUp();
    });
    // An error skips giveUp inside the lambda, so the window and the cursor are put back here.
    if (!ok) {
        ComDrvCode::DeinitComm();
        phoneread::progressQuit();
        phoneread::busyCursor(false);
    }
    return ok && result;
}

} // namespace Mobile
