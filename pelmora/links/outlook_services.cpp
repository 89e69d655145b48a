/*
 * Passes requests from the phone side, the phone reads and the options dialog on to MOSOutlook and
 * the Mobile transfers. The classes keep no state: application, contact folder and pending
 * recordsets are taken from prog() on each call. openFolder replaces the contact folder there, so
 * later calls work with the new one.
 */
#include "pelmora/links/outlook_services.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/vberror.h"
#include "platform/forms/controls.h"
#include "platform/outlook/outlook.h"

namespace Links {

namespace {

// A writer that takes its new-item flag as a 16-bit truth value, called with
// the phone side's bool and handing the flag back.
template <typename Write>
bool withTruthValue(bool& PIMNew, Write write)
{
    // True is written as -1, while any value other than 0 coming back counts as true. The writer
    // changes a local copy, so PIMNew keeps its old value if the writer throws.
    int16_t isNew = PIMNew ? int16_t(-1) : int16_t(0);
    const bool result = write(isNew);
    PIMNew = isNew != 0;
    return result;
}

// The reference holds no share of ownership, so the recordset must stay held elsewhere while a
// transfer runs.
adodb::Recordset& table(const std::shared_ptr<adodb::Recordset>& t)
{
    return PLMADODB::existing(t, QStringLiteral("Links"));
}

} // namespace

bool OutlookWriterSet::WriteOutlookEntry(adodb::Recordset& table, bool& PIMNew)
{
    return withTruthValue(PIMNew, [&](int16_t& isNew) { return MOSOutlook::WriteOutlookEntry(table, isNew); });
}

bool OutlookWriterSet::vCardWriteOutookEntry(adodb::Recordset& table, bool& PIMNew)
{
    return withTruthValue(PIMNew, [&](int16_t& isNew) {
        return MOSOutlook::vCardWriteOutookEntry(table, isNew, prog().OLContactFolder);
    });
}

bool OutlookWriterSet::RemoveEntryFromOutlook(adodb::Recordset& table)
{
    return MOSOutlook::RemoveEntryFromOutlook(table, prog().OLContactFolder);
}

void OutlookReadSide::SearchingforaOutlookEntry(adodb::Recordset& calendar)
{
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, calendar);
}

void OutlookReadSide::vCardSearchingforOutlookEntry(adodb::Recordset& contacts)
{
    MOSOutlook::vCardSearchingforOutlookEntry(contacts, prog().OLContactFolder);
}

bool OutlookReadSide::RemoveEntryFromOutlook(adodb::Recordset& table)
{
    return MOSOutlook::RemoveEntryFromOutlook(table, prog().OLContactFolder);
}

void OutlookReadSide::rebuildOutlookContacts(adodb::Recordset& table)
{
    // Clearing has to come before the new read, or it would act on the rows just read.
    MOSOutlook::ClearOutlookFromGrid(table, 0);
    MOSOutlook::vCardReadOutlook(-1, prog().OLContactFolder, table, 0);
}

bool OptionsOutlook::available()
{
    return prog().OutlookAvailable != 0;
}

bool OptionsOutlook::applicationSet()
{
    return prog().OutlookApp != nullptr;
}

bool OptionsOutlook::contactFolderOpen()
{
    return prog().OLContactFolder != nullptr;
}

bool OptionsOutlook::foldersListed()
{
    return prog().ContactFoldersListed != 0;
}

int16_t OptionsOutlook::folderCount()
{
    return prog().ContactFolderCount;
}

// The walk shows its progress over the main window, as every Outlook step.
bool OptionsOutlook::OutlookContactFolder(forms::Form& /*owner*/, bool quiet)
{
    return MOSOutlook::OutlookContactFolder(quiet ? int16_t(-1) : int16_t(0));
}

bool OptionsOutlook::BuildOutlookContactFolderList(forms::ComboBox& list)
{
    // The lines are collected apart from the control, so a failed build leaves the combo box with
    // its earlier entries.
    std::vector<QString> lines;
    int selected = -1;
    if (!MOSOutlook::BuildOutlookContactFolderList(lines, selected))
        return false;
    list.Clear();
    // Adding at ListCount() appends, so a line has the same index in the box as in the vector, and
    // selected fits both.
    for (const QString& line : lines)
        list.AddItem(line, list.ListCount());
    // The selection waits until the lines are in; -1 means that no line is to be selected.
    if (selected >= 0)
        list.setListIndex(selected);
    return true;
}

void OptionsOutlook::openFolder(int position)
{
    ProgramState& p = prog();
    // Positions start at 0, so a count of 3 allows 0 to 2. The array size is tested too because
    // the count is kept separately, and the test for negatives comes before the cast to an
    // unsigned type.
    if (position < 0 || position >= p.ContactFolderCount || size_t(position) >= p.ContactFolderArray.size())
        vb::Raise(vb::err::SubscriptOutOfRange, QStringLiteral("Links"));
    if (!p.OutlookApp)
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("Links"));
    const ContactFolderRecord& record = p.ContactFolderArray[size_t(position)];
    // The entry ID is looked up together with the ID of the store that holds the folder.
    auto folder = p.OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetFolderFromID(record.EntryID, record.StoreID);
    if (!folder)
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("Links"));
    // The folder is stored only after the checks have passed, so a failure leaves the previous one
    // in use.
    p.OLContactFolder = folder;
}

OptionsFolder OptionsOutlook::currentFolder()
{
    const auto& folder = prog().OLContactFolder;
    // Without an open folder there is nothing to describe, so the caller gets an error, not an
    // empty record.
    if (!folder)
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("Links"));
    return OptionsFolder{folder->ParentName(), folder->Name(), folder->EntryID(), folder->StoreID()};
}

bool OptionsTransfers::TransfervCal()
{
    return Mobile::TransfervCal(table(prog().CalendarPendingRecordset));
}

bool OptionsTransfers::TransfervCard()
{
    return Mobile::TransfervCard(table(prog().ContactPendingRecordset));
}

bool OptionsTransfers::TransfertoMobile()
{
    ProgramState& p = prog();
    // Both recordsets are fetched before the transfer starts, contacts as the first argument and
    // the calendar as the second.
    return Mobile::TransfertoMobile(table(p.ContactPendingRecordset), table(p.CalendarPendingRecordset));
}

} // namespace Links
