#pragma once
// Program-wide variables of Pelmora, grouped by the module that owns them.
// Every module reaches them through prog(); tests call prog().reset().

#include "pelmora/foundation/caleditor_state.h"
#include "pelmora/foundation/contact_snapshot.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logwindow_state.h"
#include "pelmora/foundation/mainwindow_state.h"
#include "pelmora/foundation/options_state.h"
#include "pelmora/foundation/outlook_state.h"
#include "pelmora/foundation/pending_transfer_state.h"
#include "pelmora/foundation/search_state.h"
#include "pelmora/foundation/startup_state.h"
#include "pelmora/foundation/sync_state.h"
#include "pelmora/foundation/contact_compare_state.h"
#include "platform/oledate/oledate.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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

// Locale formats (Registry_funktions), set once at start.
struct LocaleFormatState {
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
};

// Settings store (Registry_funktions): one variable per registry value, named
// as the value; zero until RegValGet loads them. The window geometry is
// 32-bit: the twips of a large screen exceed 16 bits.
struct SettingsState {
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
};

// Language texts (SprachenStrings) and the phone model that picks text
// 948/959.
struct LanguageState {
    LanguageTextTable LanguageTexts;
    QString LanguageLibraryPath;
    uint32_t LanguageLibraryHandle = 0;
    QString MobileModel;
};

// Tables (PLMADODB): the nine in-memory tables made at start-up, and whether
// record sets can be made at all (-1 once Test4ADO succeeded). With them the
// contact snapshot (Allgemein, MobFile.txt): the fields of the snapshot last
// read, indexed [field 0..17][line], and whether it is usable.
struct TableState {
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
    Allgemein::ContactSnapshot MobFileFields;
    int16_t MobFileValid = 0;
    // The store contacts (their UIDs) whose phone card the last silent read
    // of the phone book could not read, by the snapshot's pairs: an
    // automatic sync leaves them as they are. The snapshot's lines of those
    // pairs, as written, go into the next snapshot unchanged.
    QSet<QString> HeldStoreContacts;
    QStringList HeldSnapshotLines;
    // The calendar's pairs (Allgemein, MobCal.txt): per phone place the
    // store appointment's EntryID, as the last sync left them; and those of
    // the places the last silent read of the calendar could not read, whose
    // store appointments an automatic sync leaves as they are.
    QHash<int32_t, QString> CalendarPairs;
    QHash<int32_t, QString> HeldStoreAppointments;
};

// The program itself: its title; command-line word D (show every phone text
// in a box before it is read or written); whether the calendar entry editor
// is loaded and has not saved; the main window's close guard (close it after
// the running command).
struct AppState {
    QString AppTitle = QStringLiteral("Pelmora");
    int16_t GlobalCommandDump = 0;
    int16_t EntryEditorLoaded = 0;
    int16_t GlobalOutsideUnload = 0;
};

// Phone texts (vCard, vCal): the declared vCard version and the line
// prefixes the writers put in front of their lines.
struct PhoneTextState {
    QString CurrentVCardVersion = QStringLiteral("1.0");
    struct {
        QString VERSION, BEGIN, END, ORG, N, ADR, URL, EMAIL, TELWork, TELHome, TELFax, TELCell, CATEGORIES;
    } VCardLinePrefixes;
    struct {
        QString BEGINVCalendar, VERSION, BEGINVEvent, CATEGORIES, DTSTART, DTEND, DALARM, AALARM, RRULE,
            SUMMARY, ENDVEvent, ENDVCalendar;
    } VCalendarLinePrefixes;
};

// Error routine (ErrorsCode): a reported error lets a failed start close the
// main window; the Outlook-provider failures suppress the error box until
// the contact folders are listed again. A silent run shows no box.
struct ErrorRoutineState {
    int16_t GlobalCanBeUnload = 0;
    int16_t GlobalCommandSilent = 0;
    int16_t ErrorBoxSuppressCount = 0;
};

// Run log (logModul): never reset during a run.
struct RunLogState {
    int16_t LogPendingFlag = 0;
    // Counted wide, as the log rows are: a run may fail more transfers than
    // 16 bits count.
    int32_t TransferErrorCount = 0;
    int16_t ProgramErrorCount = 0;
    QString TransferDateText;
    QString TransferStartText;
    QString TransferEndText;
    // Contacts the last contact sync would have written to the phone but
    // left off because the phone book was full (the summary shows them).
    int32_t ContactsLeftOffPhone = 0;
    // Appointments the last calendar sync would have written to the phone
    // but left off because the phone's calendar was full.
    int32_t AppointmentsLeftOffPhone = 0;
    // Appointments of the sync window the store's read of an automatic sync
    // passed over once the phone had no room left, none of them on the phone.
    int32_t AppointmentsBeyondRoom = 0;
    // Contacts of the store the last contact read of a sync passed over for
    // having no name (neither last nor first name): none reaches the phone.
    int32_t ContactsWithoutName = 0;
    // The phone's entries (their files) a silent read could not take, each
    // named with its reason in the error log; the summary names them.
    QStringList PhoneEntriesNotRead;
    // The transfer text ("PIM" or "Mobile") the callers of the transfer log
    // share: a writer sets it before its call, the calendar reader passes it
    // on as it stands.
    QString LogTransferText;
};

// Phone link and phone state (ATC, ComDrvCode, RLX, Mobile): the phone
// server's objects (the error routine releases them), the port last given to
// the phone object, whether phone access is allowed at all, what was read
// from the phone, and its folders and files (filled at start-up).
struct PhoneState {
    std::shared_ptr<rlx::IATC> ATCObject;
    std::shared_ptr<rlx::IRLXFileStore> RLXFileStore;
    QString ATCPortActive;
    int16_t UseRLX = -1;
    QString MobileManufacturer;
    struct {
        int16_t First = 0;
        int16_t Last = 0;
    } MobileIndexRange;
    int16_t MobileCapacity = 0;
    int16_t GlobalMaxMobileEntries = 0;
    int16_t MobileEntryCount = 0;
    int16_t MobileInfoRead = 0;
    // -1 once the number of occupied phone calendar places is known.
    int16_t MobileEntriesKnown = 0;
    int16_t MobileCalendarRead = 0;
    int16_t MobileContactsRead = 0;
    int16_t MobileContactCount = 0;
    int16_t MobileContactCapacity = 0;
    int16_t MobileContactLastIndex = 0;
    MobilePathRecord MobilePaths;
    // Failed single reads since the interactive calendar read last reset it.
    int16_t ReadErrorCount = 0;
};

// All of them, one group per owning module; every member is reached by its
// own name (prog().SyncTyp).
struct ProgramState : LocaleFormatState,
                      ContactCompareState,
                      SettingsState,
                      LanguageState,
                      TableState,
                      AppState,
                      PhoneTextState,
                      ErrorRoutineState,
                      RunLogState,
                      SyncState,
                      PhoneState,
                      LogWindowState,
                      PendingTransferState,
                      OutlookState,
                      MainWindowState,
                      CommandLineState,
                      OptionsState,
                      SearchState,
                      EntryEditorState,
                      StartupState {
    // Every group back to its start values, and every hook or window link
    // that a module registered with ClearOnReset cleared.
    void reset();
    // One group back to its start values (prog().reset<PhoneState>()).
    template <class Group> void reset() { static_cast<Group&>(*this) = Group(); }
};

// Registers how a module clears its hooks and window links (the windows and
// tests install them; they must not outlive a test). The owner keeps one as a
// function-local static in the setter, so it registers when a hook is first set:
//   static const ClearOnReset clear([] { g_link = nullptr; });
class ClearOnReset {
public:
    explicit ClearOnReset(std::function<void()> clear);
};

ProgramState& prog();
