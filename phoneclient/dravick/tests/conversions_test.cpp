// The phone server's list and byte VARIANTs to Dravick's records and back,
// over valid and malformed VARIANTs, and the record texts.

#include "dravick_fixture.h"

#include "platform/locale/localeinfo.h"
#include "platform/oledate/oledate.h"

#include <functional>

using namespace dravicktest;
using namespace com;

namespace {

// Each test gets a fresh fixture object, and with it a CDravick and settings of its own. The
// fixture holds the converter, so a test can make several conversions in a row on one object.
class ConversionsTest : public DravickTest {
protected:
    void SetUp() override
    {
        DravickTest::SetUp();
        usualSettings();
    }
    // The locale profile is process-wide and RecordTexts changes it, so it is put back here,
    // before the base class takes down the server and the test environment. Without this a later
    // test would read dates in the last profile set.
    void TearDown() override
    {
        locale::setProfile(QStringLiteral("system"));
        DravickTest::TearDown();
    }
    // The converter is made on the first call, which comes after SetUp has written the suite's
    // settings. The record text tests use only the collections and never make one.
    CDravick& dravick()
    {
        if (!m_dravick)
            m_dravick = std::make_unique<CDravick>();
        return *m_dravick;
    }
    std::unique_ptr<CDravick> m_dravick;
};

// A list VARIANT of `rows` by `columns` elements (lower bounds given), each
// element made by `element(row, column)`.
VARIANT listOf(uint32_t rows, uint32_t columns, const std::function<VARIANT(int, int)>& element,
               int32_t low1 = 0, int32_t low2 = 0)
{
    // Dimension 1 is the rows and dimension 2 the columns, the layout the conversions expect.
    const SAFEARRAYBOUND bounds[2] = {{rows, low1}, {columns, low2}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    // The first dimension varies fastest in a SAFEARRAY, so elements lie column by column. In a
    // list of 2 by 4, row 1, column 2 is at 1 + 2 * 2 = 5. The lower bounds play no part in this
    // offset.
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            array->variants[r + c * rows] = element(static_cast<int>(r), static_cast<int>(c));
    // The VARIANT takes the array with it. The conversions that read a list empty it, so the tests
    // don't free the array themselves.
    VARIANT v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = array;
    return v;
}

// A phone-book row: index 10 + row, texts "r<row>c<column>".
VARIANT phoneBookElement(int row, int column)
{
    // The index must be a VT_I2. The same number as a VT_I4 makes the conversion refuse the list,
    // as the "a long index" case shows.
    return column == 0 ? variantFromI2(static_cast<int16_t>(10 + row))
                       : variantFromBstr(QStringLiteral("r%1c%2").arg(row).arg(column));
}

TEST_F(ConversionsTest, PhoneBookListsIntoEntries)
{
    // The category 2 and the entry ID "X" have no column in the list. Finding them in the records
    // read below shows that each new record starts from the collection's defaults.
    CPBEntry defaults(0, {}, {}, {}, static_cast<OutlookCategory>(2), QStringLiteral("X"));
    CPBEntries entries(defaults);
    VARIANT list = listOf(2, 4, phoneBookElement);
    EXPECT_EQ(dravick().bVariantPBEntriesToCPBEntries(&list, entries), 1);
    EXPECT_EQ(list.vt, VT_EMPTY);
    ASSERT_EQ(entries.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        // GetAt brings a stored record into the collection's own members, which the checks then
        // read. For i = 1 these are index 11 and the third text "r1c3".
        entries.GetAt(i);
        EXPECT_EQ(entries.m_nIndex, 10 + i);
        EXPECT_EQ(entries.m_strText3, QStringLiteral("r%1c3").arg(i));
        EXPECT_EQ(entries.m_eOutlookCategory, 2);
        EXPECT_EQ(entries.OutlookEntryID(), QStringLiteral("X"));
    }
    // Records are added to those held; other lower bounds read the same.
    VARIANT more = listOf(1, 4, phoneBookElement, 5, 3);
    // Here the rows run from 5 to 5 and the columns from 3 to 6. The one row joins the two already
    // held, giving 3.
    EXPECT_EQ(dravick().bVariantPBEntriesToCPBEntries(&more, entries), 1);
    EXPECT_EQ(entries.GetSize(), 3);
}

// Result 1 with no records means there was nothing to read, and 0 means the list was refused. Both
// leave the VARIANT empty. The extra column is the one case that adds a record, as columns past
// the fourth are ignored.
TEST_F(ConversionsTest, MalformedListsAddNothing)
{
    const auto oneDimension = [] {
        VARIANT v;
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 4);
        return v;
    };
    const auto threeDimensions = [] {
        const SAFEARRAYBOUND bounds[3] = {{1, 0}, {4, 0}, {2, 0}};
        VARIANT v;
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = SafeArrayCreate(VT_VARIANT, 3, bounds);
        return v;
    };
    const auto textElements = [] {
        const SAFEARRAYBOUND bounds[2] = {{1, 0}, {4, 0}};
        VARIANT v;
        v.vt = VT_ARRAY | VT_VARIANT; // claims VARIANT elements, holds texts
        v.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
        return v;
    };
    const struct {
        const char* what;
        std::function<VARIANT()> make;
        int result;
    } cases[] = {
        {"no rows", [] { return listOf(0, 4, phoneBookElement); }, 1},
        {"an extra column", [] { return listOf(1, 5, phoneBookElement); }, 1},
        {"one dimension", oneDimension, 0},
        {"three dimensions", threeDimensions, 0},
        {"three columns", [] { return listOf(2, 3, phoneBookElement); }, 0},
        {"a long index",
         [] {
             // Row 0 is good and only row 1 has the wrong index type. The collection must still
             // end up empty, so a refused list may not leave its earlier rows behind.
             return listOf(2, 4, [](int r, int c) {
                 return c == 0 && r == 1 ? variantFromI4(1) : phoneBookElement(r, c);
             });
         },
         0},
        {"a number for a text",
         [] {
             return listOf(2, 4,
                           [](int r, int c) { return c == 2 ? variantFromI4(r) : phoneBookElement(r, c); });
         },
         0},
        {"an empty element",
         [] {
             // A default VARIANT is VT_EMPTY, which does not pass for an empty text.
             return listOf(1, 4, [](int r, int c) { return c == 1 ? VARIANT() : phoneBookElement(r, c); });
         },
         0},
        {"elements that are not VARIANTs", textElements, 0},
        // Not a list at all: nothing to add, and no failure.
        {"empty", [] { return VARIANT(); }, 1},
        {"a number", [] { return variantFromI4(3); }, 1},
        {"bytes", [] { return variantFromBytes("abc"); }, 1},
        {"a list type without an array",
         [] {
             // The type alone promises a list here. The null array must be noticed before its
             // dimensions are asked for, and it counts as nothing to add.
             VARIANT v;
             v.vt = VT_ARRAY | VT_VARIANT;
             v.parray = nullptr;
             return v;
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPBEntries entries;
        VARIANT list = c.make();
        EXPECT_EQ(dravick().bVariantPBEntriesToCPBEntries(&list, entries), c.result);
        EXPECT_EQ(entries.GetSize(), std::string(c.what) == "an extra column" ? 1 : 0);
        EXPECT_EQ(list.vt, VT_EMPTY); // consumed in every case
    }
    CPBEntries entries;
    EXPECT_EQ(dravick().bVariantPBEntriesToCPBEntries(nullptr, entries), 0);
    // A list whose data cannot be locked.
    VARIANT list = listOf(2, 4, phoneBookElement);
    // The list itself is well formed, so the 0 comes from the injected failure alone. The list
    // must be emptied on this path too, and the fixture's TearDown clears the injection.
    failAccessData(E_UNEXPECTED, 1);
    EXPECT_EQ(dravick().bVariantPBEntriesToCPBEntries(&list, entries), 0);
    EXPECT_EQ(list.vt, VT_EMPTY);
    EXPECT_EQ(entries.GetSize(), 0);
}

TEST_F(ConversionsTest, MessagesAndOperators)
{
    // An OLE date counts days, with the time as the fraction: this one is 37249 plus 18.5 / 24,
    // about 37249.7708.
    const double christmas = oledate::DateSerial(2001, 12, 24) + oledate::TimeSerial(18, 30, 0);
    // A message row is two VT_I4 numbers, a text, a date and a text. The default branch makes
    // columns 2 and 4, so row 1 ends in "m1c4".
    VARIANT messages = listOf(2, 5, [&](int r, int c) {
        switch (c) {
        case 0: return variantFromI4(r + 1);
        case 1: return variantFromI4(r == 0 ? 1 : 5);
        case 3: return variantFromDate(christmas);
        default: return variantFromBstr(QStringLiteral("m%1c%2").arg(r).arg(c));
        }
    });
    CSMList list;
    EXPECT_EQ(dravick().bVariantSMListToCSMList(&messages, list), 1);
    ASSERT_EQ(list.GetSize(), 2);
    list.GetAt(1);
    EXPECT_EQ(list.m_lIndex, 2);
    EXPECT_EQ(list.m_lStatus, 5);
    EXPECT_EQ(list.m_dtDate, christmas);
    EXPECT_EQ(list.m_strText2, QStringLiteral("m1c4"));

    // A double is not a date.
    VARIANT wrong = listOf(1, 5, [&](int r, int c) {
        // The value is the very double accepted above and only its type tag differs. The other
        // columns are valid, so the refusal must come from the tag.
        if (c == 3) {
            VARIANT v;
            v.vt = VT_R8;
            v.dblVal = christmas;
            return v;
        }
        return c < 2 ? variantFromI4(r) : variantFromBstr(QStringLiteral("x"));
    });
    EXPECT_EQ(dravick().bVariantSMListToCSMList(&wrong, list), 0);
    // The two messages read before stay in the collection when a later list is refused.
    EXPECT_EQ(list.GetSize(), 2);

    // An invented operator on the test network code 999 01.
    VARIANT operators = listOf(1, 3, [](int, int c) {
        // An operator row is a VT_I4 code followed by two texts. Network code 999 01 is written as
        // the one number 99901.
        return c == 0 ? variantFromI4(99901)
                      : variantFromBstr(c == 1 ? QStringLiteral("EXN") : QStringLiteral("Examplenet"));
    });
    COperators found;
    EXPECT_EQ(dravick().bVariantOperatorsToCOperators(&operators, found), 1);
    ASSERT_EQ(found.GetSize(), 1);
    found.GetAt(0);
    EXPECT_EQ(found.m_lValue, 99901);
    EXPECT_EQ(found.m_strText2, QStringLiteral("Examplenet"));
}

TEST_F(ConversionsTest, EntriesIntoAList)
{
    CPBEntries entries;
    VARIANT list;
    // An empty collection gives a list without rows, not a row made up
    // from the current record.
    entries.m_strText1 = QStringLiteral("typed, not added");
    ASSERT_EQ(dravick().bCPBEntriesToVariantPBEntries(entries, &list), 1);
    int32_t upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(list.parray, 1, &upper), S_OK);
    // An upper bound is the lower bound plus the count less one: 0 + 0 - 1 = -1 for no rows, and 0
    // + 4 - 1 = 3 for the four columns.
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayGetUBound(list.parray, 2, &upper), S_OK);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(entries.GetSize(), 0);
    EXPECT_EQ(entries.m_strText1, QStringLiteral("typed, not added"));

    // Add stores a copy of the current members, so the same members can be filled again for the
    // next record.
    for (int i = 0; i < 2; ++i) {
        entries.m_nIndex = static_cast<int16_t>(i + 1);
        entries.m_strText1 = QStringLiteral("Name %1").arg(i);
        entries.m_strText2 = QStringLiteral("+49 %1").arg(i);
        entries.Add();
    }
    // The list it replaces is freed, and the result reads back as it went.
    ASSERT_EQ(dravick().bCPBEntriesToVariantPBEntries(entries, &list), 1);
    EXPECT_EQ(entries.m_strText1, QStringLiteral("Name 1")); // the last row written
    // The indexes go row first, then column. Column 0 is the index and column 1 the first text, so
    // {1, 2} is the second text of the second record.
    const int32_t at[2] = {1, 2};
    VARIANT element;
    ASSERT_EQ(SafeArrayGetElement(list.parray, at, &element), S_OK);
    EXPECT_EQ(element.bstrVal, QStringLiteral("+49 1"));
    CPBEntries back;
    EXPECT_EQ(dravick().bVariantPBEntriesToCPBEntries(&list, back), 1);
    ASSERT_EQ(back.GetSize(), 2);
    back.GetAt(0);
    EXPECT_EQ(back.m_nIndex, 1);
    EXPECT_EQ(back.m_strText1, QStringLiteral("Name 0"));
}

TEST_F(ConversionsTest, BytesBothWays)
{
    // Lower bound 5, upper bound 9: five bytes.
    VARIANT bytes;
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 5, 5);
    std::memcpy(bytes.parray->bytes.data(), "hello", 5);
    unsigned char* buffer = nullptr;
    int32_t length = -1;
    ASSERT_EQ(dravick().bVariantVT_UI1ToUnsignedChar(&bytes, &buffer, length), 1);
    // The length is 9 - 5 + 1 = 5, and the data starts at the first byte whatever the lower bound.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), length), QByteArray("hello"));
    EXPECT_EQ(bytes.vt, VT_EMPTY);

    VARIANT back;
    ASSERT_EQ(dravick().bUnsignedCharToVariantVT_UI1(buffer, length, &back), 1);
    // The buffer belongs to the caller and is freed with delete[]. Freeing it before the VARIANT
    // is read shows that the way back copied the bytes.
    delete[] buffer;
    QByteArray round;
    ASSERT_TRUE(bytesFromVariant(back, &round));
    EXPECT_EQ(round, QByteArray("hello"));
    int32_t lower = -1;
    EXPECT_EQ(SafeArrayGetLBound(back.parray, 1, &lower), S_OK);
    // The way back starts at 0; the 5 of the first array is not carried over.
    EXPECT_EQ(lower, 0);

    // Nothing that is not a one-dimensional byte array is taken: FALSE, the
    // out arguments as they were, the input consumed.
    const auto twoDimensions = [] {
        const SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
        VARIANT v;
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = SafeArrayCreate(VT_UI1, 2, bounds);
        return v;
    };
    const struct {
        const char* what;
        std::function<VARIANT()> make;
    } refused[] = {
        {"empty", [] { return VARIANT(); }},
        {"a text", [] { return variantFromBstr(QStringLiteral("BM")); }},
        {"a list", [] { return listOf(1, 1, [](int, int) { return variantFromI4(1); }); }},
        {"two dimensions", twoDimensions},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        VARIANT v = c.make();
        // The address of a local and the length -7 are values no conversion would produce, so
        // finding them again shows that a refusal wrote to neither argument.
        unsigned char sentinel = 0;
        unsigned char* out = &sentinel;
        int32_t n = -7;
        EXPECT_EQ(dravick().bVariantVT_UI1ToUnsignedChar(&v, &out, n), 0);
        EXPECT_EQ(out, &sentinel);
        EXPECT_EQ(n, -7);
        EXPECT_EQ(v.vt, VT_EMPTY);
    }

    // An empty array is an empty buffer.
    VARIANT none = variantFromBytes(QByteArray());
    unsigned char* empty = nullptr;
    int32_t zero = -1;
    // An empty array is a success with length 0, unlike an empty VARIANT, which is refused above.
    ASSERT_EQ(dravick().bVariantVT_UI1ToUnsignedChar(&none, &empty, zero), 1);
    EXPECT_EQ(zero, 0);
    delete[] empty;

    // Lengths that do not fit the buffer are refused.
    VARIANT out;
    int32_t negative = -1;
    EXPECT_EQ(dravick().bUnsignedCharToVariantVT_UI1(nullptr, negative, &out), 0);
    int32_t three = 3;
    EXPECT_EQ(dravick().bUnsignedCharToVariantVT_UI1(nullptr, three, &out), 0);
    unsigned char abc[3] = {'a', 'b', 'c'};
    // Pointer and length are valid this time, so only the injected lock failure can cause the 0.
    // After all three refusals the out VARIANT is still empty.
    failAccessData(E_UNEXPECTED, 1);
    EXPECT_EQ(dravick().bUnsignedCharToVariantVT_UI1(abc, three, &out), 0);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

TEST_F(ConversionsTest, RecordTexts)
{
    CPBEntries entries;
    PhonebookType type = SPB_ME;
    // The phone-book conversions leave their out argument alone on failure, in both directions: an
    // unknown text keeps SPB_ME, and the value 20, one past SPB_TB, keeps "unchanged".
    EXPECT_EQ(entries.bPhonebookTypeCStringToEnum(QStringLiteral("SPB_fd"), type), 0);
    EXPECT_EQ(type, SPB_ME);
    EXPECT_EQ(entries.bPhonebookTypeCStringToEnum(QStringLiteral("SPB_TB"), type), 1);
    EXPECT_EQ(type, 19);
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(entries.bPhonebookTypeEnumToCString(static_cast<PhonebookType>(20), text), 0);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(entries.bPhonebookTypeEnumToCString(SPB_SM, text), 1);
    EXPECT_EQ(text, QStringLiteral("SPB_SM"));

    CSMList messages;
    // The status conversions do write on failure, unlike the phone-book ones. An unknown number
    // gives "SM_ALL" and an unknown text gives 3, each with result 0. The lower-case "sm_all" also
    // shows that case matters.
    EXPECT_EQ(messages.bStatusLongToCString(2, text), 0);
    EXPECT_EQ(text, QStringLiteral("SM_ALL"));
    EXPECT_EQ(messages.bStatusLongToCString(7, text), 1);
    EXPECT_EQ(text, QStringLiteral("SM_STO_UNSENT"));
    int32_t status = 0;
    EXPECT_EQ(messages.bStatusCStringToLong(QStringLiteral("SM_ALL"), status), 1);
    EXPECT_EQ(status, 100);
    EXPECT_EQ(messages.bStatusCStringToLong(QStringLiteral("sm_all"), status), 0);
    EXPECT_EQ(status, 3);

    // Dates written day first read back as the same date in every locale.
    const double christmas = oledate::DateSerial(2001, 12, 24) + oledate::TimeSerial(18, 30, 0);
    // The 12th of May is the telling date: "12/05/2001" is also valid month first, so a reader
    // that followed en-US would return the 5th of December. The 24th could not be mistaken for a
    // month.
    const double may = oledate::DateSerial(2001, 5, 12) + oledate::TimeSerial(7, 5, 9);
    for (const char* profile : {"en-US", "de-DE", "en-GB"}) {
        SCOPED_TRACE(profile);
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(profile)));
        for (const double when : {christmas, may}) {
            QString written;
            EXPECT_EQ(messages.bDateDateToCString(when, written), 1);
            double read = 0;
            EXPECT_EQ(messages.bDateCStringToDate(written, read), 1);
            EXPECT_DOUBLE_EQ(read, when);
        }
    }
    QString written;
    messages.bDateDateToCString(christmas, written);
    EXPECT_EQ(written, QStringLiteral("24/12/2001 18:30:00"));
    double read = 5;
    // Starting from 5 shows that a text that is no date sets the result to 0. So does 31 February,
    // which is refused rather than carried over into March.
    EXPECT_EQ(messages.bDateCStringToDate(QStringLiteral("no date"), read), 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(messages.bDateCStringToDate(QStringLiteral("31/02/2001 10:00:00"), read), 0);
    EXPECT_EQ(read, 0);
    // OLE dates begin with the year 100. A well-formed date before that also fails, but leaves -1
    // instead of 0.
    EXPECT_EQ(messages.bDateCStringToDate(QStringLiteral("01/01/0050 10:00:00"), read), 0);
    EXPECT_EQ(read, -1);
    // Other texts in the user's locale.
    ASSERT_TRUE(locale::setProfile(QStringLiteral("en-US")));
    // There is no month 24, so this text cannot be read day first and falls to the month-first
    // order of en-US. Without a time the result is a whole day.
    EXPECT_EQ(messages.bDateCStringToDate(QStringLiteral("12/24/2001"), read), 1);
    EXPECT_DOUBLE_EQ(read, oledate::DateSerial(2001, 12, 24));
}

TEST_F(ConversionsTest, CollectionsKeepTheirIndexesInside)
{
    CSMList messages;
    messages.m_lIndex = 1;
    messages.Add();
    messages.m_lIndex = 2;
    // Indexes outside the collection do nothing: GetAt(5) leaves the current record at 2, and
    // SetAt(-1) stores nothing.
    messages.GetAt(5);
    messages.SetAt(-1);
    EXPECT_EQ(messages.m_lIndex, 2);
    // SetAt writes the current record over the stored one, so index 1 becomes 2. The 9 set next
    // makes sure that the final 2 was fetched by GetAt.
    messages.SetAt(0);
    messages.m_lIndex = 9;
    messages.GetAt(0);
    EXPECT_EQ(messages.m_lIndex, 2);
    messages.RemoveAll();
    EXPECT_EQ(messages.GetSize(), 0);
}

} // namespace
