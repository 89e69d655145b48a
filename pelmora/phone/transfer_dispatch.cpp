// Mobile: the dispatch of queued rows and the walk over a pending list.

#include "pelmora/phone/transfer_dispatch.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/transfer_links.h"
#include "platform/rlx/rlx.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

using adodb::Recordset;

namespace Mobile {

namespace {

// Decides what a queued row asks for and walks a pending list with that decision. DispatchTransfer
// turns the row's two side flags, entry type, mode and target into one action. RunPendingList
// first asks an unread phone for its information if the list needs the phone, then calls the given
// function for each row and acts on its outcome. TransferRunning is -1 during the walk, which the
// writers can see, and is set back to 0 on every way out of the trapped part.
enum DispatchField { Mobile, PIM, EntryType, TransferMode, TransferNew, kDispatchFields };
// The names must stand in the order of the enum, whose values pick the ordinals.
const rowaccess::FieldList<kDispatchFields> dispatchFields{
    {"Mobile", "PIM", "EntryType", "TransferMode", "TransferNew"}};

// Chooses the side for an entry of type 3: 1 is Outlook, 2 the phone, and other values ask for
// nothing.
TransferAction byTarget(int64_t transferNew, TransferAction outlook, TransferAction phone)
{
    if (transferNew == 1)
        return outlook;
    if (transferNew == 2)
        return phone;
    return TransferAction::Nothing;
}

// The queued entry as the user knows it: a contact by its name, a calendar
// entry by its text and day.
QString entryName(const Recordset& row)
{
    // A contact list is known by its fourth column. The count is tested first, so that a shorter
    // table is not asked for a column it lacks.
    if (row.Fields().Count() > 3 && row.Fields(3).Name() == QLatin1String("FirstName")) {
        // Blank parts are dropped with their comma: Berg and Ole give "Berg, Ole", Berg alone
        // gives "Berg".
        const QString name = QStringList{rowaccess::text(row, "LastName"), rowaccess::text(row, "FirstName")}
                                 .filter(QRegularExpression(QStringLiteral("\\S")))
                                 .join(QStringLiteral(", "));
        return QStringLiteral("the contact \"%1\"").arg(name);
    }
    return QStringLiteral("the entry \"%1\" of %2")
        .arg(rowaccess::text(row, "Text").trimmed(), rowaccess::value(row, "StartDate").toString());
}

// What a box about a failure while a queued row is carried out adds: the
// entry, the action that failed and that the row stays queued, and what the
// user can do.
std::optional<ErrorsCode::UserAction> rowAction(const Recordset& row)
{
    const QString phone = QStringLiteral("Choose Save again when the mobile is connected and switched on.");
    const QString pim = QStringLiteral("Choose Save again when the PIM application is available.");
    const auto told = [&](const char* what, const QString& advice) {
        return std::optional<ErrorsCode::UserAction>(
            std::in_place,
            QString::fromLatin1(what).arg(entryName(row)) +
                QStringLiteral("\r\nThe change stays in the list of changes to save."),
            QString(), advice);
    };
    // Uses the same dispatch as the row's handler, so the box names the action that was really
    // tried.
    switch (DispatchTransfer(row)) {
    case TransferAction::PhoneWrite: return told("Writing %1 to the mobile failed.", phone);
    case TransferAction::PhoneDelete: return told("Deleting %1 from the mobile failed.", phone);
    case TransferAction::OutlookWrite: return told("Writing %1 to the PIM failed.", pim);
    case TransferAction::OutlookDelete: return told("Deleting %1 from the PIM failed.", pim);
    case TransferAction::Nothing: break;
    }
    return std::nullopt;
}

// Moves the list's cursor: it ends on the row found or past the last one. The caller must go back
// to the first row before walking.
bool holdsPhoneAction(Recordset& pending)
{
    for (pending.MoveFirst(); !pending.isEOF(); pending.MoveNext()) {
        const TransferAction action = DispatchTransfer(pending);
        if (action == TransferAction::PhoneWrite || action == TransferAction::PhoneDelete)
            return true;
    }
    return false;
}

// The phone writers need the phone's information; a phone that answers is
// shown connected again.
void askOfflinePhone(Recordset& pending)
{
    ProgramState& p = prog();
    // The flag is tested first, so the list is searched only while the phone's information is
    // still unread.
    if (p.MobileInfoRead != 0 || !holdsPhoneAction(pending))
        return;
    if (RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths))
        SetStatusBarMobile(p.ContactsViewFlag);
}

} // namespace

TransferAction DispatchTransfer(const vb::Variant& mobile, const vb::Variant& pim, int64_t entryType,
                                int64_t transferMode, int64_t transferNew)
{
    using A = TransferAction;
    // Without a value for both sides it cannot be told where the entry lives, so the row asks for
    // nothing.
    if (mobile.isNull() || mobile.isEmpty() || pim.isNull() || pim.isEmpty())
        return A::Nothing;
    if (transferMode != 1 && transferMode != 2)
        return A::Nothing;
    const bool write = transferMode == 1;
    const bool onPhone = mobile.toBool();
    const bool inOutlook = pim.toBool();
    // An entry on one side only is handled there; its type and TransferNew are not looked at.
    if (onPhone && !inOutlook)
        return write ? A::PhoneWrite : A::PhoneDelete;
    if (!onPhone && inOutlook)
        return write ? A::OutlookWrite : A::OutlookDelete;
    // On both sides the type names the side to act on: 1 the phone, 2 Outlook, 3 whichever
    // TransferNew says.
    if (onPhone) {
        switch (entryType) {
        case 3:
            return write ? byTarget(transferNew, A::OutlookWrite, A::PhoneWrite)
                         : byTarget(transferNew, A::OutlookDelete, A::PhoneDelete);
        case 2: return write ? A::OutlookWrite : A::OutlookDelete;
        case 1: return write ? A::PhoneWrite : A::PhoneDelete;
        default: return A::Nothing;
        }
    }
    if (write)
        return A::Nothing;
    // With neither side set, only deletes are left, and types 1 and 2 swap sides. Mode 2 with type
    // 2 deletes from the phone here, but from Outlook when both sides are set.
    switch (entryType) {
    case 3: return byTarget(transferNew, A::OutlookDelete, A::PhoneDelete);
    case 2: return A::PhoneDelete;
    case 1: return A::OutlookDelete;
    default: return A::Nothing;
    }
}

TransferAction DispatchTransfer(const Recordset& pending)
{
    const auto f = dispatchFields.in(pending);
    return DispatchTransfer(rowaccess::value(pending, f[Mobile]), rowaccess::value(pending, f[PIM]),
                            rowaccess::number(pending, f[EntryType]),
                            rowaccess::number(pending, f[TransferMode]),
                            rowaccess::number(pending, f[TransferNew]));
}

ListExit RunPendingList(Recordset& pending, int heading, const char* proc,
                        const std::function<RowOutcome(Recordset&)>& row)
{
    ProgramState& p = prog();
    auto* windows = transferWindows();
    p.TransferRunning = -1;
    if (windows) {
        windows->SwitchMousCursor();
        windows->showCancel();
    }
    // Stays Error if something in the trapped part throws, since no later line then sets it.
    ListExit exit = ListExit::Error;
    trappedVoid("Mobile", proc, [&] {
        // An empty list ends here, before the phone is asked or the progress window starts.
        if (pending.RecordCount() == 0) {
            exit = ListExit::Empty;
            return;
        }
        askOfflinePhone(pending);
        const auto& t = p.LanguageTexts;
        if (windows)
            windows->progressStart(t[449]);
        // The total of the start: rows leave the list as they are carried out.
        const QString total = QString::number(pending.RecordCount());
        // One hold of the phone's lock serves many rows.
        const rlx::ImageWalk phoneWalk;
        // Needed even on a fresh list, because askOfflinePhone may have moved the cursor.
        pending.MoveFirst();
        int n = 0;
        while (!pending.isEOF()) {
            ++n;
            if (windows)
                windows->progressSetText(t[heading] + QStringLiteral("\r\n") + t[896] + QString::number(n) +
                                         QStringLiteral(" / ") + total);
            RowOutcome outcome;
            {
                // Built before the row is carried out, as that may change the fields it reads. The
                // block ends its life before the row is deleted.
                const std::optional<ErrorsCode::UserAction> action = rowAction(pending);
                outcome = row(pending);
            }
            // DoneFailed is deleted too, before the walk ends: the contact is already on the
            // phone, and a row left queued would write it a second time at the next save.
            if (outcome == RowOutcome::Done || outcome == RowOutcome::DoneFailed)
                pending.Delete();
            if (outcome == RowOutcome::Failed || outcome == RowOutcome::DoneFailed) {
                exit = ListExit::Failed;
                return;
            }
            if (outcome == RowOutcome::Stopped) {
                exit = ListExit::Stopped;
                return;
            }
            // Asked after the row, so a cancel never breaks off an entry halfway; the rows not yet
            // reached stay queued.
            if (windows && !windows->progressGetState()) {
                exit = ListExit::Cancelled;
                return;
            }
            pending.MoveNext();
        }
        // Kept rows are still in the list here, so saving stays possible for them.
        setSaveTool(pending.RecordCount() > 0);
        exit = ListExit::Normal;
    });
    if (windows) {
        if (exit == ListExit::Normal || exit == ListExit::Empty)
            windows->ResetMousCursor();
        windows->progressQuit();
    }
    // Stands outside the trapped part, so an error cannot leave the program marked as
    // transferring.
    p.TransferRunning = 0;
    return exit;
}

// Works through the connection state alone: the phone is marked as not connected, and no grid is
// touched here.
void KeepGridsAfterFailedWrite()
{
    SetPhoneConnected(false);
}

} // namespace Mobile
