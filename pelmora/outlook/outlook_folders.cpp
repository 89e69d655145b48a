// MOSOutlook: the contact folders of every store, the options dialog's list
// of them, and the opening of a usable folder at start-up.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/outlook/outlook_p.h"

namespace MOSOutlook {

using namespace detail;

namespace {

// Walks the folder trees of the Outlook stores and keeps the contact folders it meets in
// prog().ContactFolderArray, with ContactFolderCount as the length that counts. InitContactFolder
// drives this at start-up: a quiet walk by OutlookContactFolder, then the folder of the stored
// ids, then each listed folder until one opens as OLContactFolder. The dialog's lines are built
// from the same array, so a walk or PreSetFolderArray has to come before them. List, chosen ids
// and open folder are shared through prog().
const QString kCrLf = QStringLiteral("\r\n");

// Leaves one blank record in the array while the count is 0, so the array's size doesn't tell
// whether a folder was found; test ContactFolderCount.
void resetList()
{
    prog().ContactFolderArray.assign(1, ContactFolderRecord());
    prog().ContactFolderCount = 0;
}

void appendFolder(const outlook::MAPIFolder& folder)
{
    ProgramState& p = prog();
    // The folder's properties are read before the array is touched, so a folder that throws here
    // leaves the list as it was.
    ContactFolderRecord record{folder.ParentName(), folder.Name(), folder.EntryID(), folder.StoreID()};
    // With a count of 0 the size stays 1 and the blank record of resetList is overwritten; with a
    // count of 3 the array grows to 4 and the record goes to index 3.
    p.ContactFolderArray.resize(size_t(p.ContactFolderCount) + 1);
    p.ContactFolderArray[size_t(p.ContactFolderCount)] = std::move(record);
    p.ContactFolderCount = int16_t(p.ContactFolderCount + 1);
}

// Ids and names change together; a blank record clears the choice.
void storeChosen(const ContactFolderRecord& record)
{
    ProgramState& p = prog();
    p.FolderEntryID = record.EntryID;
    p.FolderStoreID = record.StoreID;
    p.FolderParent = record.Parent;
    p.FolderName = record.Name;
}

// Opens a folder by the stored ids; none when that fails.
FolderPtr openStored()
{
    try {
        return mapi()->GetFolderFromID(prog().FolderEntryID, prog().FolderStoreID);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// A nonzero `quiet` walks without progress texts or the check for a cancel. True also comes back
// when Outlook isn't there, with the earlier list untouched; after a reported error it is False
// and ContactFoldersListed isn't set.
bool OutlookContactFolder(int16_t quiet)
{
    ProgramState& p = prog();
    p.ErrorBoxSuppressCount = 0;
    if (p.OutlookAvailable && p.OutlookApp) {
        try {
            if (!quiet)
                progressStart(quiet);
            auto ns = mapi();
            resetList();
            auto tops = ns->Folders();
            for (int32_t k = 1; k <= tops->Count(); ++k) {
                auto top = tops->Item(k);
                if (!quiet)
                    progressSetText(lt(556) + kCrLf + top->Name());
                // False ends the walk over the remaining stores, but the folders listed so far
                // stay and the result is still True.
                if (!OutlookContactFolderList(top, quiet))
                    break;
            }
            // One missing id is enough to take the first folder found; a complete pair is kept
            // even if it no longer opens, which InitContactFolder finds out.
            if ((p.FolderStoreID.isEmpty() || p.FolderEntryID.isEmpty()) && p.ContactFolderCount > 0)
                storeChosen(p.ContactFolderArray.front());
            if (!quiet)
                progressQuit();
        } catch (...) {
            ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul,
                                     QStringLiteral("OutlookContactFolder"));
            progressQuit();
            return false;
        }
    }
    p.ErrorBoxSuppressCount = 0;
    p.ContactFoldersListed = -1;
    return true;
}

// Depth first, a contact folder before its own subfolders; other folders are only passed through.
// False asks the caller to stop.
bool OutlookContactFolderList(const FolderPtr& folder, int16_t quiet)
{
    try {
        for (const auto& sub : folder->Folders()->all()) {
            if (!quiet)
                progressSetText(lt(556) + kCrLf + sub->Name());
            const bool hasSubfolders = sub->Folders()->Count() > 0;
            if (sub->DefaultItemType() == outlook::olContactItem) {
                appendFolder(*sub);
                if (hasSubfolders)
                    OutlookContactFolderList(sub, quiet);
            } else if (hasSubfolders && !OutlookContactFolderList(sub, quiet)) {
                return false;
            }
            if (!quiet && !progressGetState())
                return false;
        }
        return true;
    } catch (...) {
        const vb::Error error = vb::toError(std::current_exception());
        QString name;
        // The folder itself may be what failed, so reading its name for the message must not throw
        // again.
        try {
            name = folder->Name();
        } catch (...) {
        }
        ErrorsCode::ErrorHandler(error, kModul, QStringLiteral("OutlookContactFolderList"), lt(946) + name);
        // Only a lost server stops the walk; after another error the rest of this folder is given
        // up and the caller goes on.
        return error.Number != vb::err::RemoteServerGone;
    }
}

bool BuildOutlookContactFolderList(std::vector<QString>& lines, int& selected)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return true;
    return trapped("MOSOutlook", "BuildOutlookContactFolderList", false, [&] {
        lines.clear();
        // Line i stands for ContactFolderArray[i]; keep the order, since `selected` is such an
        // index.
        for (int16_t i = 0; i < p.ContactFolderCount; ++i)
            lines.push_back(p.ContactFolderArray[size_t(i)].Parent + u'\\' + p.ContactFolderArray[size_t(i)].Name);
        selected = lines.empty() ? -1 : 0;
        if (!lines.empty() && p.OLContactFolder) {
            const QString parent = p.OLContactFolder->ParentName();
            const QString name = p.OLContactFolder->Name();
            for (size_t i = 0; i < lines.size(); ++i) {
                const QStringList pieces = lines[i].split(u'\\');
                if (pieces.size() == 2 && pieces[0] == parent && pieces[1] == name) {
                    selected = int(i);
                    break;
                }
            }
        }
        return true;
    });
}

bool InitContactFolder()
{
    ProgramState& p = prog();
    OutlookContactFolder(-1);
    auto clearSettings = [&] { storeChosen(ContactFolderRecord()); };
    if (p.ContactFolderCount <= 0) {
        clearSettings();
        return false;
    }
    if (auto folder = openStored()) {
        p.OLContactFolder = folder;
        return true;
    }
    for (int16_t i = 0; i < p.ContactFolderCount; ++i) {
        // Stored before the attempt because openStored reads the ids from the settings; on success
        // they already name the folder that opened.
        storeChosen(p.ContactFolderArray[size_t(i)]);
        if (auto folder = openStored()) {
            p.OLContactFolder = folder;
            return true;
        }
    }
    clearSettings();
    ErrorsCode::ErrorHandler(vb::Error(ErrorsCode::AppErrorCode::OutlookNotOpened, lt(888),
                                       QStringLiteral("Main_Modul:Check4Outlook")),
                             kModul, QStringLiteral("InitContactFolder"));
    return false;
}

// Makes the open folder the whole list without walking the stores; the list is empty when none is
// open.
bool PreSetFolderArray()
{
    return trapped("MOSOutlook", "PreSetFolderArray", false, [] {
        resetList();
        if (const FolderPtr& folder = prog().OLContactFolder)
            appendFolder(*folder);
        return true;
    });
}

} // namespace MOSOutlook
