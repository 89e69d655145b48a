// The PIM check: find the PIM, accept it from version 8 on, open the
// contact folder in use.

#include "pelmora/app/main_modul_p.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "platform/com/object.h"
#include "platform/msgbox/msgbox.h"
#include "platform/outlook/outlook.h"

namespace Main_Modul {

namespace {

using AppPtr = com::ComPtr<outlook::Application>;

// GetObject, else CreateObject, by the PIM's ProgID; null when neither works.
// `unusable` is why a PIM that is installed did not start (its store did
// not open); empty when none is installed.
AppPtr attachOrCreate(bool& failed, QString& unusable)
{
    failed = false;
    unusable.clear();
    com::CLSID clsid;
    try {
        com::check(com::CLSIDFromProgID(outlook::ProgID, &clsid));
    } catch (...) {
        failed = true;
        return nullptr;
    }
    try {
        if (AppPtr app = com::CreateObject<outlook::Application>(clsid))
            return app;
        return com::CreateObject<outlook::Application>(clsid);
    } catch (...) {
        failed = true;
        unusable = vb::toError(std::current_exception()).Description;
        return nullptr;
    }
}

// The start-up's test of the default calendar folder, with the errors it
// logged; `storeFailure` tells why the PIM's store did not open at all.
void testCalendarFolder(const QString& storeFailure = {})
{
    auto& p = prog();
    CalendarFolderTest& calendar = calendarFolderTest();
    const int16_t errorsBefore = p.ProgramErrorCount;
    calendar.open = MOSOutlook::TestOLCalFolder(storeFailure);
    calendar.tested = true;
    calendar.errorsLogged = p.ProgramErrorCount - errorsBefore;
}

// Go on without the PIM, or stop: the user's answer to text 882 after `lead`.
bool askGoOnWithout(const QString& lead)
{
    auto& p = prog();
    const int answer =
        msgbox::MsgBox(lead + p.LanguageTexts[882], msgbox::vbExclamation | msgbox::vbYesNo, p.AppTitle);
    if (answer == msgbox::vbYes)
        return true;
    p.GlobalCanBeUnload = -1;
    return false;
}

void openContactFolder(outlook::Application& app)
{
    auto& p = prog();
    bool failed = false;
    try {
        auto ns = app.GetNamespace(QStringLiteral("MAPI"));
        if (p.FolderEntryID.isEmpty() || p.FolderStoreID.isEmpty()) {
            p.OLContactFolder = ns->GetDefaultFolder(outlook::olFolderContacts);
            if (p.OLContactFolder) {
                p.FolderEntryID = p.OLContactFolder->EntryID();
                p.FolderStoreID = p.OLContactFolder->StoreID();
                p.FolderParent = p.OLContactFolder->ParentName();
                p.FolderName = p.OLContactFolder->Name();
            }
        } else {
            p.OLContactFolder = ns->GetFolderFromID(p.FolderEntryID, p.FolderStoreID);
        }
    } catch (...) {
        failed = true;
    }
    if (failed || !p.OLContactFolder)
        MOSOutlook::InitContactFolder();
    else
        MOSOutlook::PreSetFolderArray();
    testCalendarFolder();
    if (!calendarFolderTest().open && p.ContactFolderCount < 1)
        p.OutlookAvailable = 0;
    const QString name = p.OLContactFolder ? p.OLContactFolder->Name() : QString();
    DebugTrace(QStringLiteral("Debug: after GlobalContactFolder: ") + name);
}

} // namespace

double VersionNumber(const QString& version)
{
    qsizetype i = 0;
    while (i < version.size() && version[i].isDigit())
        ++i;
    if (i < version.size() && version[i] == u'.') {
        ++i;
        while (i < version.size() && version[i].isDigit())
            ++i;
    }
    return version.left(i).toDouble();
}

bool Check4Outlook()
{
    auto& p = prog();
    AppPtr candidate;
    const bool result = trapped("Main_Modul", "Check4Outlook", false, [&] {
        if (p.GlobalCommandNoOrg)
            return true;
        p.OutlookAvailable = 0;
        DebugTrace(QStringLiteral("Debug: vor CreateObject Outlook"), QStringLiteral("Debug:  vor CreateObject Outlook"));
        bool failed = false;
        QString unusable;
        candidate = attachOrCreate(failed, unusable);
        if (failed) {
            DebugTrace(QStringLiteral("Debug: nach err.number = 0"));
            // An installed PIM whose store does not open (in use by another
            // program, damaged, no store at all) is not taken for a missing
            // one: its calendar folder is told as not available, with why.
            if (!unusable.isEmpty())
                testCalendarFolder(unusable);
            return true;
        }
        DebugTrace(QStringLiteral("Debug: nach CreateObject Outlook"));
        if (!candidate) {
            DebugTrace(QStringLiteral("Debug: nach if not OL = Nothing"));
            return true;
        }
        DebugTrace(QStringLiteral("Debug: vor TStr = OL.Name"));
        QString name;
        try {
            name = candidate->Name();
        } catch (...) {
            return askGoOnWithout(QString());
        }
        const QString version = candidate->Version();
        DebugTrace(QStringLiteral("Debug: Organizer = ") + name + p.LanguageTexts[754] + version);
        if (name.isEmpty())
            return true;
        if (VersionNumber(version) < 8)
            return askGoOnWithout(QStringLiteral("PIM: ") + name + u' ' + version + QStringLiteral("\r\n"));
        DebugTrace(QStringLiteral("Debug: Set MOL = OL "));
        p.OutlookApp = candidate;
        p.OutlookAvailable = -1;
        p.OutlookName = candidate->Name();
        DebugTrace(QStringLiteral("Debug: OutlookContactFolder "), QStringLiteral("Debug: OutlookContactFolder"));
        openContactFolder(*candidate);
        return true;
    });
    candidate.reset();
    DebugTrace(QStringLiteral("Debug: Organizer Check End"));
    return result;
}

} // namespace Main_Modul
