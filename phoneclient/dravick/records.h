#pragma once
// The phone server's phone-book entries, short messages and network
// operators as record classes, and the collections that hold them. A
// collection derives from its record: the inherited members are its
// current record, through which one record at a time is read and written.

#include "phoneclient/dravick/export.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The library only stores and copies the category; 0 is the collections'
// default.
enum OutlookCategory : int32_t { OutlookCategoryNone = 0 };

enum PhonebookType : int32_t {
    SPB_FD = 0,
    SPB_SM,
    SPB_ME,
    SPB_DC,
    SPB_ON,
    SPB_LD,
    SPB_MC,
    SPB_RC,
    SPB_MD,
    SPB_OW,
    SPB_BD,
    SPB_SD,
    SPB_MS,
    SPB_CD,
    SPB_BL,
    SPB_MB,
    SPB_CS,
    SPB_RD,
    SPB_NE,
    SPB_TB
};

class DRAVICK_EXPORT CPBEntry {
public:
    CPBEntry();
    CPBEntry(int16_t index, const QString& text1, const QString& text2, const QString& text3,
             OutlookCategory category, const QString& outlookEntryId);
    CPBEntry(const CPBEntry&) = default;
    CPBEntry& operator=(const CPBEntry&) = default;
    virtual ~CPBEntry();

    QString OutlookEntryID() const { return m_strOutlookEntryID; }
    void OutlookEntryID(const QString& id) { m_strOutlookEntryID = id; }

    int16_t m_nIndex = 0;
    QString m_strText1;
    QString m_strText2;
    QString m_strText3;
    OutlookCategory m_eOutlookCategory = OutlookCategoryNone;

private:
    QString m_strOutlookEntryID;
};

class DRAVICK_EXPORT CSM {
public:
    CSM();
    CSM(int32_t index, int32_t status, const QString& text1, double date, const QString& text2);
    CSM(const CSM&) = default;
    CSM& operator=(const CSM&) = default;
    virtual ~CSM();

    int32_t m_lIndex = 0;
    int32_t m_lStatus = 0;
    QString m_strText1;
    double m_dtDate = 0.0; // days since 30 December 1899
    QString m_strText2;
};

class DRAVICK_EXPORT COperator {
public:
    COperator();
    COperator(int32_t value, const QString& text1, const QString& text2);
    COperator(const COperator&) = default;
    COperator& operator=(const COperator&) = default;
    virtual ~COperator();

    int32_t m_lValue = 0;
    QString m_strText1;
    QString m_strText2;
};

// The list of a collection: heap copies of records in the order
// they were added, and the current record (the inherited members) they are
// read into and written from. GetAt and SetAt with an index outside 0 to
// GetSize() - 1 change nothing; the int answers carry no information.
template <class R> class CRecordCollection : public R {
public:
    CRecordCollection() = default;
    CRecordCollection(const CRecordCollection&) = delete;
    CRecordCollection& operator=(const CRecordCollection&) = delete;
    ~CRecordCollection() override { RemoveAll(); }

    // A copy of the current record is appended; the current record stays.
    int Add()
    {
        m_list.push_back(std::make_unique<R>(static_cast<const R&>(*this)));
        return 0;
    }
    int GetAt(int i)
    {
        if (inRange(i))
            static_cast<R&>(*this) = *m_list[static_cast<size_t>(i)];
        return 0;
    }
    int SetAt(int i)
    {
        if (inRange(i))
            m_list[static_cast<size_t>(i)] = std::make_unique<R>(static_cast<const R&>(*this));
        return 0;
    }
    int32_t GetSize() const { return static_cast<int32_t>(m_list.size()); }
    int RemoveAll()
    {
        m_list.clear();
        return 0;
    }

private:
    bool inRange(int i) const { return i >= 0 && static_cast<size_t>(i) < m_list.size(); }

    std::vector<std::unique_ptr<R>> m_list;
};

class DRAVICK_EXPORT CPBEntries : public CRecordCollection<CPBEntry> {
public:
    CPBEntries();
    // The entry becomes the default record and the current record.
    explicit CPBEntries(const CPBEntry& defaults);
    ~CPBEntries() override;

    // A copy of the current record is appended; then the default record
    // refills the current one.
    void Add();
    void GetAt(int i) { CRecordCollection::GetAt(i); }
    void SetAt(int i) { CRecordCollection::SetAt(i); }
    void RemoveAll() { CRecordCollection::RemoveAll(); }

    int bPhonebookTypeEnumToCString(PhonebookType type, QString& text);
    int bPhonebookTypeCStringToEnum(const QString& text, PhonebookType& type);

private:
    CPBEntry m_default;
};

class DRAVICK_EXPORT CSMList : public CRecordCollection<CSM> {
public:
    CSMList();
    ~CSMList() override;

    int bStatusLongToCString(int32_t status, QString& text);
    int bStatusCStringToLong(const QString& text, int32_t& status);
    // "dd/mm/yyyy hh:mm:ss"; always TRUE (a value outside the date range
    // gives the empty text).
    int bDateDateToCString(const double& date, QString& text);
    // The writer's own day-first form first, so that what bDateDateToCString
    // wrote reads back in any locale; then the user's locale. FALSE with 0
    // when neither reads it (-1 for the writer's form with a year out of
    // range).
    int bDateCStringToDate(const QString& text, double& date);
};

class DRAVICK_EXPORT COperators : public CRecordCollection<COperator> {
public:
    COperators();
    ~COperators() override;
};
