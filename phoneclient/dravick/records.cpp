/*
 * Builds the phone-book, message and operator records and converts phone-book types, message
 * states and dates to text and back. Types and states go through two fixed tables that serve both
 * directions, so a text written by one converter is read back by its partner. Dates are written
 * day first, and the reader tries that same form before the user's locale. On failure the
 * converters differ: the type converters leave the output alone, while the status and date readers
 * store a fallback, so callers have to look at the returned 0 or 1.
 */
#include "phoneclient/dravick/records.h"

#include "platform/oledate/conversions.h"
#include "platform/oledate/oledate.h"

#include <QRegularExpression>

#include <array>

namespace {

// The position is the PhonebookType value, so the order must follow the enum: SPB_ME is 2 and
// stands third.
const std::array<const char*, 20> kPhonebookTypes = {
    "SPB_FD", "SPB_SM", "SPB_ME", "SPB_DC", "SPB_ON", "SPB_LD", "SPB_MC", "SPB_RC", "SPB_MD", "SPB_OW",
    "SPB_BD", "SPB_SD", "SPB_MS", "SPB_CD", "SPB_BL", "SPB_MB", "SPB_CS", "SPB_RD", "SPB_NE", "SPB_TB"};

struct Status {
    int32_t code;
    const char* text;
};
// The codes have gaps, so this table is searched rather than indexed.
const std::array<Status, 5> kStatuses = {
    {{1, "SM_REC_READ"}, {3, "SM_REC_UNREAD"}, {5, "SM_STO_SENT"}, {7, "SM_STO_UNSENT"}, {100, "SM_ALL"}}};

} // namespace

CPBEntry::CPBEntry() = default;

CPBEntry::CPBEntry(int16_t index, const QString& text1, const QString& text2, const QString& text3,
                   OutlookCategory category, const QString& outlookEntryId)
    : m_nIndex(index), m_strText1(text1), m_strText2(text2), m_strText3(text3), m_eOutlookCategory(category),
      m_strOutlookEntryID(outlookEntryId)
{
}

CPBEntry::~CPBEntry() = default;

CSM::CSM() = default;

CSM::CSM(int32_t index, int32_t status, const QString& text1, double date, const QString& text2)
    : m_lIndex(index), m_lStatus(status), m_strText1(text1), m_dtDate(date), m_strText2(text2)
{
}

CSM::~CSM() = default;

COperator::COperator() = default;

COperator::COperator(int32_t value, const QString& text1, const QString& text2)
    : m_lValue(value), m_strText1(text1), m_strText2(text2)
{
}

COperator::~COperator() = default;

CPBEntries::CPBEntries() = default;

CPBEntries::CPBEntries(const CPBEntry& defaults) : m_default(defaults)
{
    static_cast<CPBEntry&>(*this) = defaults;
}

CPBEntries::~CPBEntries() = default;

void CPBEntries::Add()
{
    // Append first, then refill; the other way round the list would receive the defaults instead
    // of the record the caller filled in.
    CRecordCollection::Add();
    static_cast<CPBEntry&>(*this) = m_default;
}

int CPBEntries::bPhonebookTypeEnumToCString(PhonebookType type, QString& text)
{
    // The enum can carry any 32-bit number, so a negative one is refused before the cast to an
    // unsigned index. The value 20 is already past the end.
    if (type < 0 || static_cast<size_t>(type) >= kPhonebookTypes.size())
        return 0;
    text = QLatin1String(kPhonebookTypes[static_cast<size_t>(type)]);
    return 1;
}

int CPBEntries::bPhonebookTypeCStringToEnum(const QString& text, PhonebookType& type)
{
    for (size_t i = 0; i < kPhonebookTypes.size(); ++i)
        if (text == QLatin1String(kPhonebookTypes[i])) {
            type = static_cast<PhonebookType>(i);
            return 1;
        }
    return 0;
}

CSMList::CSMList() = default;

CSMList::~CSMList() = default;

int CSMList::bStatusLongToCString(int32_t status, QString& text)
{
    for (const Status& s : kStatuses)
        if (s.code == status) {
            text = QLatin1String(s.text);
            return 1;
        }
    // Code 2 and code 100 both end with this text; only the returned 0 or 1 tells them apart.
    text = QStringLiteral("SM_ALL");
    return 0;
}

int CSMList::bStatusCStringToLong(const QString& text, int32_t& status)
{
    for (const Status& s : kStatuses)
        if (text == QLatin1String(s.text)) {
            status = s.code;
            return 1;
        }
    // An unknown text leaves the code of SM_REC_UNREAD.
    status = 3;
    return 0;
}

int CSMList::bDateDateToCString(const double& date, QString& text)
{
    text.clear();
    if (!oledate::inRange(date))
        return 1;
    text = QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", oledate::Day(date), oledate::Month(date),
                             oledate::Year(date), oledate::Hour(date), oledate::Minute(date),
                             oledate::Second(date));
    return 1;
}

int CSMList::bDateCStringToDate(const QString& text, double& date)
{
    // Time and seconds are optional. A group that did not take part converts to 0, so "5/3/2001"
    // means midnight on 5 March.
    static const QRegularExpression written(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = written.match(text);
    if (m.hasMatch()) {
        const int day = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        const int hour = m.captured(4).toInt();
        const int minute = m.captured(5).toInt();
        const int second = m.captured(6).toInt();
        // A year such as 0050 matches the pattern but ends here, without a try in the locale.
        if (year < 100 || year > 9999) {
            date = -1;
            return 0;
        }
        // Since this comes before the locale, "03/04/2001" is 3 April even where the month is
        // written first.
        if (QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second)) {
            date = oledate::DateSerial(year, month, day) + oledate::TimeSerial(hour, minute, second);
            return 1;
        }
        // Not a day-first date ("12/24/2001"): the user's locale may read it.
    }
    oledate::Date parsed = 0;
    if (oledate::tryCDate(text, parsed)) {
        date = parsed;
        return 1;
    }
    date = 0;
    return 0;
}

COperators::COperators() = default;

COperators::~COperators() = default;
