#pragma once
// Program-wide variables of Pelmora, grouped by the module that owns them.
// Every module reaches them through prog(); tests call prog().reset().

#include "pelmora/foundation/languagetexts.h"
#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace adodb {
class Recordset;
}
namespace rlx {
class IATC;
class IRLXFileStore;
} // namespace rlx

// The phone's folders and the files Pelmora names in them.
struct MobilePathRecord {
    QString RootFolder, CalendarFolder, CalendarFile, CalendarInfoFile, ContactFolder, ContactFile,
        ContactInfoFile, DeviceInfoFile, FileNameLog;
};

struct ProgramState {
    // Locale formats (Registry_funktions), set once at start.
    QString ShortDateFormat = QStringLiteral("dd.mm.yy");
    QString TimeFormatNoSec = QStringLiteral("hh:mm");
    QString LocaleTimeFormat = QStringLiteral("hh:mm:ss");
    QString DateTimeFormat = QStringLiteral("dd.mm.yy hh:mm");
    QString TimeSeparator = QStringLiteral(":");
    QString DateSeparator = QStringLiteral(".");
    QString AMDesignator;
    QString PMDesignator;
    QString AmPmFormatPart;
    int16_t Clock24Flag = 1;
    int16_t TimeMarkPosition = 0;
    QString TimeFormatName;
    int16_t UnicodeAPIFlag = 0;
    QString UserLocaleID;

    // Settings store (Registry_funktions): one variable per registry value,
    // named as the value; zero until RegValGet loads them. The window
    // geometry is 32-bit: the twips of a large screen exceed 16 bits.
    int16_t ActiveAPP = 0;
    int16_t WindowState = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Button_Width = 0;
    int16_t Autodel = 0;
    int16_t Sync = 0;
    QString Sprache;
    oledate::Date DelDate = 0;
    int16_t ReadOnStart = 0;
    int16_t ReadOnStartvCard = 0;
    int16_t DelOption = 0;
    int16_t DelTermine = 0;
    int16_t DelAnzahl = 0;
    int16_t DelSerie = 0;
    int16_t SyncTyp = 0;
    int16_t SyncTermine = 0;
    int16_t SyncZeitraum = 0;
    int16_t SyncAlarmAnzahl = 0;
    oledate::Date SyncEintraegeab = 0;
    int16_t SyncTageWochenMonate = 0;
    QString SyncEintraegevonbis;
    int16_t SyncnaechstenAnzahl = 0;
    int16_t SaveTyp = 0;
    QString FormFont;
    double FormFontSize = 0;
    int16_t FormFontIndex = 0;
    int16_t FormFontSizeIndex = 0;
    QString FolderParent;
    QString FolderName;
    QString FolderEntryID;
    QString FolderStoreID;
    int16_t freeMobileEntries = 0;
    int16_t DateRange = 0;
    QString HomeDir;
    QString PORT;
    QString Port;
    int16_t MaxError = 0;
    // The view shown (0 calendar, 1 contacts): cleared by the settings load,
    // saved as ActiveAPP. The end of the sync window, set by the load.
    int16_t ContactsViewFlag = 0;
    oledate::Date SyncWindowEnd = 0;
    // Language texts (SprachenStrings) and the phone model that picks text
    // 948/959.
    LanguageTextTable LanguageTexts;
    QString LanguageLibraryPath;
    uint32_t LanguageLibraryHandle = 0;
    QString MobileModel;

    // Tables (PLMADODB): the nine in-memory tables made at start-up, and
    // whether record sets can be made at all (-1 once Test4ADO succeeded).
    int16_t ADOAvailable = 0;
    std::shared_ptr<adodb::Recordset> CalendarLogRecordset;
    std::shared_ptr<adodb::Recordset> ContactLogRecordset;
    std::shared_ptr<adodb::Recordset> ErrorLogRecordset;
    std::shared_ptr<adodb::Recordset> CalendarGridRecordset;
    std::shared_ptr<adodb::Recordset> CalendarWorkRecordset;
    std::shared_ptr<adodb::Recordset> ContactGridRecordset;
    std::shared_ptr<adodb::Recordset> ContactWorkRecordset;
    std::shared_ptr<adodb::Recordset> CalendarPendingRecordset;
    std::shared_ptr<adodb::Recordset> ContactPendingRecordset;
    // Contact snapshot (Allgemein, MobFile.txt): the fields of the snapshot
    // last read, indexed [field 0..17][line], and whether it is usable.
    std::vector<std::vector<QString>> MobFileFields;
    int16_t MobFileValid = 0;

    // Program identity.
    QString AppTitle = QStringLiteral("Pelmora");
    // Command-line word D: show every phone text in a box before it is read
    // or written.
    int16_t GlobalCommandDump = 0;
    // True while the calendar entry editor is loaded and has not saved.
    int16_t EntryEditorLoaded = 0;

    // Phone texts (vCard, vCal): the declared vCard version and the line
    // prefixes the writers put in front of their lines.
    QString CurrentVCardVersion = QStringLiteral("1.0");
    struct {
        QString VERSION, BEGIN, END, ORG, N, ADR, URL, EMAIL, TELWork, TELHome, TELFax, TELCell, CATEGORIES;
    } VCardLinePrefixes;
    struct {
        QString BEGINVCalendar, VERSION, BEGINVEvent, CATEGORIES, DTSTART, DTEND, DALARM, AALARM, RRULE,
            SUMMARY, ENDVEvent, ENDVCalendar;
    } VCalendarLinePrefixes;

    // Main window close guard: close the main window after the running command.
    int16_t GlobalOutsideUnload = 0;

    // Error routine (ErrorsCode): a reported error lets a failed start close
    // the main window; the Outlook-provider failures suppress the error box
    // until the contact folders are listed again. A silent run shows no box.
    int16_t GlobalCanBeUnload = 0;
    int16_t GlobalCommandSilent = 0;
    int16_t ErrorBoxSuppressCount = 0;
    // Run log (logModul): never reset during a run.
    int16_t LogPendingFlag = 0;
    int16_t TransferErrorCount = 0;
    int16_t ProgramErrorCount = 0;
    QString TransferDateText;
    QString TransferStartText;
    QString TransferEndText;
    // The transfer text ("PIM" or "Mobile") the callers of the transfer log
    // share: a writer sets it before its call, the calendar reader passes it
    // on as it stands.
    QString LogTransferText;
    // Phone and sync state the foundation reads: a pending list being carried
    // out, an automatic sync running, the start of the sync window, and the
    // phone server's objects that the error routine releases.
    int16_t TransferRunning = 0;
    int16_t AutoSyncRunning = 0;
    oledate::Date SyncWindowStart = 0;
    std::shared_ptr<rlx::IATC> ATCObject;
    std::shared_ptr<rlx::IRLXFileStore> RLXFileStore;

    // Phone link (ATC, ComDrvCode): the port last given to the phone object,
    // and whether phone access is allowed at all.
    QString ATCPortActive;
    int16_t UseRLX = -1;
    // Phone state (ATC, RLX, Mobile).
    QString MobileManufacturer;
    struct {
        int16_t First = 0;
        int16_t Last = 0;
    } MobileIndexRange;
    int16_t MobileCapacity = 0;
    int16_t GlobalMaxMobileEntries = 0;
    int16_t MobileEntryCount = 0;
    int16_t MobileInfoRead = 0;
    int16_t MobileCalendarRead = 0;
    int16_t MobileContactsRead = 0;
    int16_t MobileContactCount = 0;
    int16_t MobileContactCapacity = 0;
    int16_t MobileContactLastIndex = 0;
    // The phone's folders and files (RLX), filled at start-up.
    MobilePathRecord MobilePaths;

    void reset() { *this = ProgramState(); }
};

ProgramState& prog();
