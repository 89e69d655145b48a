#pragma once
// The PIM store's object model: application, namespace, folders, item
// collections, appointments with recurrence patterns and contacts, kept in
// one SQLite database ($CORVINA_HOME/pim.sqlite, see store.h).
//
// Calls that fail raise vb::Error through com::raise, so that callers trap
// them as any other run-time error: unknown ids PIM_E_NOTFOUND, a bad
// filter or property E_INVALIDARG, a store whose fault plan let the server go
// away RPC_S_SERVER_UNAVAILABLE (error 462 for the caller) on every object of
// that application; a new application works again.
//
// Decisions:
// - Filter dates are read with the locale's text-to-date conversion
//   (oledate::tryCDate), so a two-digit year follows its one pivot: 00-29
//   is 2000-2029, 30-99 is 1930-1999.
// - Ids are opaque texts starting with a letter (never numeric); store ids
//   are 104 characters.
// - Count and Item list stored items (a series once); the occurrences of a
//   series appear through Find/FindNext with IncludeRecurrences, bounded by
//   the filter's Start terms.

#include "platform/com/object.h"
#include "platform/oledate/oledate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace outlook {

using oledate::Date;

inline const com::CLSID CLSID_Application{QStringLiteral("{F76911CB-5920-4CAD-88BD-C302E28C1795}")};
inline const QString ProgID = QStringLiteral("Outlook.Application");

// GetDefaultFolder
inline constexpr int32_t olFolderCalendar = 9;
inline constexpr int32_t olFolderContacts = 10;
// DefaultItemType
inline constexpr int32_t olAppointmentItem = 1;
inline constexpr int32_t olContactItem = 2;
// Class
inline constexpr int32_t olAppointment = 26;
inline constexpr int32_t olContact = 40;
inline constexpr int32_t olDistributionList = 69;
// RecurrenceType
inline constexpr int32_t olRecursDaily = 0;
inline constexpr int32_t olRecursWeekly = 1;
inline constexpr int32_t olRecursMonthly = 2;
inline constexpr int32_t olRecursMonthNth = 3;
inline constexpr int32_t olRecursYearly = 5;
inline constexpr int32_t olRecursYearNth = 6;

// How a store file is opened: read-only never changes the file; read-write
// needs a store; create also makes one in a missing or empty file.
enum class OpenMode { ReadOnly, ReadWrite, Create };

namespace code {
inline constexpr com::HRESULT PIM_E_NOTFOUND = com::hr(0x8004010F);
// The two failures of the store's provider that the program counts.
inline constexpr com::HRESULT PROVIDER_FAILURE_1 = com::hr(0x98A4011D);
inline constexpr com::HRESULT PROVIDER_FAILURE_2 = com::hr(0xA504011D);
} // namespace code

// Item properties, by position. Text, date, integer or boolean each.
enum class Prop : int {
    EntryID,
    Class,
    CreationTime,
    Subject,
    Categories,
    Start,
    End,
    MeetingStatus,
    AllDayEvent,
    ReminderSet,
    ReminderMinutesBeforeStart,
    ReminderOverrideDefault,
    FirstName,
    LastName,
    FileAs,
    CompanyName,
    HomeTelephoneNumber,
    BusinessTelephoneNumber,
    MobileTelephoneNumber,
    HomeFaxNumber,
    BusinessFaxNumber,
    Email1Address,
    HomeAddressStreet,
    HomeAddressCity,
    HomeAddressPostalCode,
    HomeAddressCountry,
    BusinessAddressStreet,
    BusinessAddressCity,
    BusinessAddressPostalCode,
    BusinessAddressCountry,
    BusinessHomePage,
    WebPage,
    Count
};
inline constexpr int PropCount = static_cast<int>(Prop::Count);
enum class PropKind { Text, Date, Integer, Boolean };
struct PropInfo {
    const char* name;   // as callers name it ("LastName")
    const char* column; // its column in the store
    PropKind kind;
};
const PropInfo& propInfo(Prop p);
// By name, any letter case; none for an unknown name.
std::optional<Prop> propByName(QStringView name);

namespace detail {
class Session;
struct ItemRow;
struct FindState;

// An item's values: those of the folder as read, shared, until the item
// changes them, when it takes a copy of its own.
class ItemValues {
public:
    explicit ItemValues(std::unique_ptr<ItemRow> own);
    explicit ItemValues(std::shared_ptr<const ItemRow> shared);
    ItemValues(ItemValues&&) noexcept;
    ~ItemValues();
    const ItemRow* operator->() const { return get(); }
    const ItemRow& operator*() const { return *get(); }
    // The values to change (copied from the shared ones first).
    ItemRow* operator->() { return &change(); }
    ItemRow& change();

private:
    const ItemRow* get() const { return m_own ? m_own.get() : m_shared.get(); }
    std::shared_ptr<const ItemRow> m_shared;
    std::unique_ptr<ItemRow> m_own;
};
} // namespace detail

class NameSpace;
class MAPIFolder;
class FolderList;
class ItemList;
struct FilterTerm;
class ItemBase;
class RecurrencePattern;

class Application : public com::IUnknown, public std::enable_shared_from_this<Application> {
public:
    explicit Application(std::shared_ptr<detail::Session> session);
    QString Name() const;
    // "10.0.0.1" unless the store's fault plan sets another one.
    QString Version() const;
    // Only "MAPI" (any case); another name raises E_INVALIDARG.
    com::ComPtr<NameSpace> GetNamespace(const QString& type);

    const std::shared_ptr<detail::Session>& session() const { return m_session; }

private:
    std::shared_ptr<detail::Session> m_session;
};

class NameSpace : public com::IUnknown {
public:
    explicit NameSpace(std::shared_ptr<detail::Session> session);
    com::ComPtr<MAPIFolder> GetDefaultFolder(int32_t folderType);
    com::ComPtr<FolderList> Folders();
    com::ComPtr<MAPIFolder> GetFolderFromID(const QString& entryId, const QString& storeId = {});
    com::ComPtr<ItemBase> GetItemFromID(const QString& entryId, const QString& storeId = {});

private:
    std::shared_ptr<detail::Session> m_session;
};

// A folder list: the top folders (one per store) or a folder's subfolders.
class FolderList : public com::IUnknown {
public:
    FolderList(std::shared_ptr<detail::Session> session, std::vector<int64_t> ids);
    int32_t Count() const;
    // 1-based; an index outside raises DISP_E_BADINDEX.
    com::ComPtr<MAPIFolder> Item(int32_t index);
    // Enumeration (For Each).
    std::vector<com::ComPtr<MAPIFolder>> all();

private:
    std::shared_ptr<detail::Session> m_session;
    std::vector<int64_t> m_ids;
};

class MAPIFolder : public com::IUnknown {
public:
    MAPIFolder(std::shared_ptr<detail::Session> session, int64_t id);
    com::ComPtr<ItemList> Items();
    com::ComPtr<FolderList> Folders();
    QString Name() const;
    QString EntryID() const;
    QString StoreID() const;
    // The parent folder; a top folder's parent is the namespace, which has
    // no name: nullptr then.
    com::ComPtr<MAPIFolder> Parent() const;
    // The default value of Parent: the parent's name ("" for a top folder).
    QString ParentName() const;
    int32_t DefaultItemType() const;

    int64_t rowId() const { return m_id; }

private:
    std::shared_ptr<detail::Session> m_session;
    int64_t m_id;
};

class ItemList : public com::IUnknown {
public:
    ItemList(std::shared_ptr<detail::Session> session, int64_t folderId);
    ~ItemList() override;

    bool IncludeRecurrences() const { return m_includeRecurrences; }
    void setIncludeRecurrences(bool on);
    // "[Start]", "[LastName]", "[FileAs]" or any other property; any non-zero
    // `descending` sorts descending.
    void Sort(const QString& property, int32_t descending = 0);
    // The first match of the filter in sort order, nullptr when none.
    com::ComPtr<ItemBase> Find(const QString& filter);
    // Find with the terms of a filter as parseFilter gives them.
    com::ComPtr<ItemBase> Find(std::vector<FilterTerm> terms);
    // The next match of the last Find, nullptr at the end (and after it).
    com::ComPtr<ItemBase> FindNext();
    // The store's change stamp as the last call saw it: the items a Find gave
    // are still the store's while the stamp stays the same.
    int64_t ChangeStamp() const;
    // Whether the store holds what it held at the stamp `since` (a
    // ChangeStamp() value) but for what this program wrote through this
    // store since: no other program wrote, nothing was imported and no
    // write was undone.
    bool ChangedOnlyByOwnWritesSince(int64_t since) const;
    // The stamp at which this program last saved the item with `entryId`
    // among those writes; 0 when it did not.
    int64_t LastOwnSave(const QString& entryId) const;
    // The open store the list belongs to: stamps of two stores are not
    // comparable, and another store opened later may repeat them.
    std::weak_ptr<const void> Store() const { return m_session; }
    // Count lists the folder once, and again only after the store has
    // changed.
    int32_t Count();
    // 1-based, in sort order, of the listing the last Count made (the first
    // Item lists the folder when no Count did): an item deleted since raises
    // PIM_E_NOTFOUND.
    com::ComPtr<ItemBase> Item(int32_t index);
    // A new unsaved item of the folder's default kind; nullptr when the fault
    // plan says so.
    com::ComPtr<ItemBase> Add();

private:
    void loadIds();
    com::ComPtr<ItemBase> findTerms(std::vector<FilterTerm> terms);

    std::shared_ptr<detail::Session> m_session;
    int64_t m_folderId;
    bool m_includeRecurrences = false;
    Prop m_sortProp = Prop::EntryID; // EntryID: storage order
    bool m_descending = false;
    bool m_idsLoaded = false;
    int64_t m_idsStamp = 0; // the store's change stamp when m_ids was listed
    std::vector<int64_t> m_ids;
    std::unique_ptr<detail::FindState> m_find;
};

// The pattern of a series; its values take effect with the item's Save.
struct PatternData {
    int32_t type = olRecursWeekly;
    int32_t interval = 1;
    int32_t dayOfWeekMask = 0; // Sunday 1 ... Saturday 64
    int32_t dayOfMonth = 0;
    int32_t instance = 0;     // 1..4, 5 the last, for the by-position kinds
    int32_t monthOfYear = 0;  // 1..12
    Date patternStart = 0;    // date
    std::optional<Date> patternEnd; // date, inclusive
    int32_t occurrences = 0;  // 0: no count
    Date startTime = 0;       // time of day
    int32_t duration = 30;    // minutes
    // The starts of the occurrences taken out of the series (EXDATE), in
    // ascending order; a count of occurrences still counts them.
    std::vector<Date> deleted;
    bool operator==(const PatternData&) const = default;
};

class ItemBase : public com::IUnknown, public std::enable_shared_from_this<ItemBase> {
public:
    ItemBase(std::shared_ptr<detail::Session> session, detail::ItemValues row);
    ~ItemBase() override;

    // Any property by position: the value as the item holds it, while the
    // item lives unchanged. The fault plan's rules fire at the calls that
    // check them (set, Save, Delete), not here.
    const QVariant& get(Prop p) const;
    // Every property's value as get(p) gives it, by position: for a reader of
    // most of them, in one pass.
    void getEvery(std::array<const QVariant*, PropCount>& out) const;
    void set(Prop p, const QVariant& value);
    // By name, for callers that name properties (E_INVALIDARG when unknown).
    QVariant get(const QString& name) const;
    void set(const QString& name, const QVariant& value);

    QString EntryID() const;
    int32_t Class() const;
    Date CreationTime() const;
    QString Categories() const { return get(Prop::Categories).toString(); }
    void setCategories(const QString& v) { set(Prop::Categories, v); }

    // One transaction; a new item gets its EntryID here.
    void Save();
    // One transaction; on a series (or any occurrence of it) the whole series.
    void Delete();

    int64_t rowId() const;
    bool isOccurrence() const;

protected:
    std::shared_ptr<detail::Session> m_session;
    detail::ItemValues m_row;
    friend class RecurrencePattern;
};

// How long a call waits for another program's hold on the store before it
// fails; how long a batch holds the store before it commits; and how long a
// connection that has held the store's write lock that long (a batch, or
// saves one after another) leaves it free before it writes again: longer
// than SQLite's own busy handler waits between two tries, so that any
// program waiting to write gets its turn. Tests shorten them;
// resetStoreWaits() puts the program's own back.
struct StoreWaits {
    std::chrono::milliseconds busy{10000};
    std::chrono::milliseconds batchHold{1000};
    std::chrono::milliseconds turn{120};
};
void setStoreWaits(const StoreWaits& waits);
void resetStoreWaits();

// Saves and deletions made over `app` while a batch is open reach the file
// together when it commits (and every second while it stays open, leaving
// the store free for a moment to a program waiting to write): a walk that
// writes many items pays for one commit, not one each. Whatever relies on
// them (a file that names them, the phone's side) is written only after
// commit() has returned; commit() raises, naming the cause, when the writes
// since the last commit could not be kept, and then none of them is in the
// store. A Save raises only when its item is not in the store. A batch
// closed without commit() (as on an error) commits what it can. Batches
// nest.
class WriteBatch {
public:
    explicit WriteBatch(const com::ComPtr<Application>& app);
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    ~WriteBatch();
    void commit();

private:
    std::shared_ptr<detail::Session> m_session;
};

// The store's write lock, taken at once and kept while the hold lives: what
// is read under it and what is written under it are one step for every
// other program (a look for an item and the Add that follows it). Raises,
// naming the cause, when the lock is not to be had. keep() ends it with its
// writes kept, as a batch's (with the batch it is in, or at once), raising
// when they could not be; a hold left otherwise undoes them.
class WriteHold {
public:
    explicit WriteHold(const com::ComPtr<Application>& app);
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    ~WriteHold();
    void keep();

private:
    std::shared_ptr<detail::Session> m_session;
};

// Raises, naming the file and the cause, when the store's file can no
// longer be read as a store (another program wrote over it): a run that
// wrote to it ends by asking, so that it does not end as a success.
void confirmReadable(const com::ComPtr<Application>& app);
// A number that changes whenever another connection (another program, or
// this file opened again) commits to the store of `app`: found the same at
// the end of some work as at its start, nobody else wrote meanwhile. None
// without a store.
std::optional<int64_t> othersWritesMark(const com::ComPtr<Application>& app);

class AppointmentItem : public ItemBase {
public:
    using ItemBase::ItemBase;
    Date Start() const { return get(Prop::Start).toDouble(); }
    void setStart(Date v) { set(Prop::Start, v); }
    Date End() const { return get(Prop::End).toDouble(); }
    void setEnd(Date v) { set(Prop::End, v); }
    QString Subject() const { return get(Prop::Subject).toString(); }
    void setSubject(const QString& v) { set(Prop::Subject, v); }
    int32_t MeetingStatus() const { return get(Prop::MeetingStatus).toInt(); }
    void setMeetingStatus(int32_t v) { set(Prop::MeetingStatus, v); }
    bool AllDayEvent() const { return get(Prop::AllDayEvent).toBool(); }
    void setAllDayEvent(bool v) { set(Prop::AllDayEvent, v); }
    bool ReminderSet() const { return get(Prop::ReminderSet).toBool(); }
    void setReminderSet(bool v) { set(Prop::ReminderSet, v); }
    int32_t ReminderMinutesBeforeStart() const { return get(Prop::ReminderMinutesBeforeStart).toInt(); }
    void setReminderMinutesBeforeStart(int32_t v) { set(Prop::ReminderMinutesBeforeStart, v); }
    bool ReminderOverrideDefault() const { return get(Prop::ReminderOverrideDefault).toBool(); }
    void setReminderOverrideDefault(bool v) { set(Prop::ReminderOverrideDefault, v); }

    bool IsRecurring() const;
    // The series' pattern; a single appointment gets a weekly one (held until
    // Save, as a new series).
    com::ComPtr<RecurrencePattern> GetRecurrencePattern();
    // Makes the item a single appointment again (at its Save).
    void ClearRecurrencePattern();
};

class ContactItem : public ItemBase {
public:
    using ItemBase::ItemBase;
    QString FirstName() const { return get(Prop::FirstName).toString(); }
    void setFirstName(const QString& v) { set(Prop::FirstName, v); }
    QString LastName() const { return get(Prop::LastName).toString(); }
    void setLastName(const QString& v) { set(Prop::LastName, v); }
    QString FileAs() const { return get(Prop::FileAs).toString(); }
    void setFileAs(const QString& v) { set(Prop::FileAs, v); }
    QString CompanyName() const { return get(Prop::CompanyName).toString(); }
    void setCompanyName(const QString& v) { set(Prop::CompanyName, v); }
    QString Email1Address() const { return get(Prop::Email1Address).toString(); }
    void setEmail1Address(const QString& v) { set(Prop::Email1Address, v); }
    // The other text properties (numbers, addresses, pages) through get/set.
};

class RecurrencePattern : public com::IUnknown {
public:
    explicit RecurrencePattern(std::shared_ptr<ItemBase> item);
    Date PatternStartDate() const { return data().patternStart; }
    void setPatternStartDate(Date v);
    // 0 when the pattern has no end date.
    Date PatternEndDate() const { return data().patternEnd.value_or(0); }
    void setPatternEndDate(Date v);
    bool NoEndDate() const { return !data().patternEnd && data().occurrences == 0; }
    int32_t Occurrences() const { return data().occurrences; }
    void setOccurrences(int32_t v);
    int32_t RecurrenceType() const { return data().type; }
    void setRecurrenceType(int32_t v);
    int32_t Interval() const { return data().interval; }
    void setInterval(int32_t v);
    int32_t DayOfWeekMask() const { return data().dayOfWeekMask; }
    void setDayOfWeekMask(int32_t v);
    int32_t DayOfMonth() const { return data().dayOfMonth; }
    void setDayOfMonth(int32_t v);
    int32_t Instance() const { return data().instance; }
    void setInstance(int32_t v);
    int32_t MonthOfYear() const { return data().monthOfYear; }
    void setMonthOfYear(int32_t v);
    Date StartTime() const { return data().startTime; }
    void setStartTime(Date v);
    Date EndTime() const;
    void setEndTime(Date v);
    int32_t Duration() const { return data().duration; }
    void setDuration(int32_t v);
    // The starts of the occurrences taken out of the series.
    const std::vector<Date>& DeletedOccurrences() const { return data().deleted; }
    void setDeletedOccurrences(std::vector<Date> starts);
    // What the series holds beyond its pattern and its deleted occurrences,
    // each named for a user ("a changed occurrence (RECURRENCE-ID
    // 20260107T180000)", "extra dates (RDATE:20260110T100000)"); empty for
    // a series of its pattern alone.
    QStringList partsBeyondPattern() const;

private:
    const PatternData& data() const;
    PatternData& edit();
    std::shared_ptr<ItemBase> m_item;
};

// Registers "Outlook.Application" over the store at `path` (empty:
// store.h's defaultStorePath()). Creating it attaches to the application
// that is running in this process, else starts one.
void registerOutlook(const QString& path = {});
void unregisterOutlook();

} // namespace outlook
