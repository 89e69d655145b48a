// The nine tables of start-up, their schemas, new rows, copying and emptying.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/tables/plmadodb.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

using adodb::Recordset;
using vb::Variant;
using vb::VarType;

namespace {

// "Name:type" with B boolean, D date, S text, I 32-bit, L 64-bit.
const char* const kCalendarSchema =
    "PIM:B Mobile:B Alarm:B StartDate:D StartTime:S Typ:S Text:S Serie:S EndDate:D EndTime:D "
    "EndDateFlag:B DTStart:D DTStartFlag:B AAlarm:D AAlarmFlag:B AnniversaryStatus:B DAlarm:D "
    "DAlarmFlag:B Description:S WeekDayMask:L DayOfMonth:L EntryID:S IsRecurring:B MeetingStatus:B "
    "MemoStatus:B ModKey:S PhoneCallStatus:B RecurrenceDuration:L RecurrenceFrequenz:S "
    "RecurrenceType:S RecurrenceIntervall:L Start:D DTEnd:D Summary:S SubType:I IsChanged:B "
    "ChangeString:S EntryType:I EntrySource:I UID:S PIMText:S UTF8Flag:B Recordset:S CreationDate:D "
    "TransferMode:I EntryPath:S EntryFile:S StartAsText:S PIMNew:B TransferNew:I PIMRecPatt:D "
    "MobileRecPattern:D oldStartDate:D noPhonecall:B PimRecPattString:S RecPatternString:S "
    "altesStartDate:D AllDayEvent:B StartEndDiff:L creafromMob:B ValidFlag:B ValentineStatus:B "
    "CelebrateStatus:B DeletedOccurrences:S SeriesNotSaid:S";

// The order counts as much as the names: the schema is compared as one text in field order, and
// CopyFromRecordset pairs fields by position.
const char* const kContactSchema =
    "PIM:B Mobile:B LastName:S FirstName:S Company:S Phone:S Street:S ZipCode:S City:S Categories:B "
    "PhoneWork:S PhoneMobile:S Fax:S eMail:S Country:S URL:S IsChanged:B ChangeString:S EntryType:I "
    "MobileID:S UID:S UTF8Flag:B Recordset:S TransferMode:I EntryPath:S EntryFile:S CategoriesText:S "
    "EntryID:S CreationDate:D PIMNew:B TransferNew:I PIMLastName:S PIMFirstName:S PIMCompany:S "
    "PIMStreet:S PIMCity:S PIMZipCode:S PIMCountry:S PIMeMail:S PIMURL:S PIMPhone:S PIMPhoneWork:S "
    "PIMPhoneMobile:S PIMFax:S MobileCategoriesText:S";

// Log tables: "Name:type:size:attributes".
const char* const kCalendarLogSchema =
    "Transfer:S:0:4 Action:S:0:4 SynchDate:D:0:64 Date:D:0:64 Time:D:0:64 Text:S:0:4 Typ:S:0:4 "
    "Error:S:0:4 ErrorDesc:S:4:-1";
// ErrorDesc stands apart from the other text fields here with size 4 and attributes -1, so sizes
// and attributes are part of the comparison.
const char* const kContactLogSchema =
    "Transfer:S:0:4 Action:S:0:4 Date:D:0:64 Name:S:0:4 Phone:S:0:4 Error:S:0:4 ErrorDesc:S:4:-1";
// Here ErrorDesc has the same size and attributes as the other text fields, unlike in the two
// other log tables.
const char* const kErrorLogSchema = "Date:D:0:64 ErrorNum:S:0:4 ErrorDesc:S:0:4 Modul:S:0:4 Proc:S:0:4";

// A type outside the five gives '?', which stands in none of the schema texts, so an unexpected
// field type shows up as a mismatch in the comparison.
char typeLetter(int type)
{
    switch (type) {
    case adodb::adBoolean: return 'B';
    case adodb::adDate: return 'D';
    case adodb::adBSTR: return 'S';
    case adodb::adInteger: return 'I';
    case adodb::adBigInt: return 'L';
    default: return '?';
    }
}

// Writes the fields in table order, for example "PIM:B" without sizes or "Date:D:0:64" with them.
// Without sizes, the size and attributes are the same for each field and are checked here, so a
// wrong one fails under the caller's trace with the field's name.
QString schemaOf(Recordset& table, bool withSizes)
{
    QStringList parts;
    for (int i = 0; i < table.Fields().Count(); ++i) {
        const auto f = table.Fields(i);
        QString part = f.Name() + QLatin1Char(':') + QLatin1Char(typeLetter(f.Type()));
        if (withSizes) {
            part += QStringLiteral(":%1:%2").arg(f.DefinedSize()).arg(f.Attributes());
        } else {
            EXPECT_EQ(f.Attributes(), adodb::adFldUpdatable) << f.Name().toStdString();
            EXPECT_EQ(f.DefinedSize(), 0) << f.Name().toStdString();
        }
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// Stands in for the program's windows and notes the order of the calls. The two pointers are
// addresses of the tables handed over, kept for comparison and not owned.
struct RecordingViews : PLMADODB::TableViews {
    std::vector<QString> calls;
    Recordset* calendar = nullptr;
    Recordset* contacts = nullptr;
    void clearCellChangeLog() override { calls.push_back("clear"); }
    void bindEntryGrids(Recordset& cal, Recordset& card) override
    {
        calls.push_back("entries");
        calendar = &cal;
        contacts = &card;
    }
    void bindLogGrids(Recordset&, Recordset&, Recordset&) override { calls.push_back("logs"); }
};

// A reset also takes back the views a test installed.
using TablesTest = testsupport::FreshProgram;

} // namespace

// Start-up has to succeed as a whole: nine open, empty tables with the right fields, no report,
// and the views told in a fixed order.
TEST_F(TablesTest, StartUpMakesTheNineTablesWithTheirSchemas)
{
    RecordingViews views;
    // Must come before the start-up call, which is where the views are told. The object is a local
    // passed by address, so it has to live until that call is done.
    PLMADODB::setTableViews(&views);
    ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
    EXPECT_TRUE(ErrorsCode::reports().empty());
    ProgramState& p = prog();
    // -1 is True in Basic, so the flag is compared as a number and not as a bool.
    EXPECT_EQ(p.ADOAvailable, -1);

    // The tables stay owned by the program state; the pointers are borrowed. The log flag makes
    // the comparison include sizes and attributes, as the log schemas are written with them.
    struct Case {
        const char* name;
        Recordset* table;
        const char* schema;
        bool log;
    } cases[] = {
        {"CalendarLogRecordset", p.CalendarLogRecordset.get(), kCalendarLogSchema, true},
        {"ContactLogRecordset", p.ContactLogRecordset.get(), kContactLogSchema, true},
        {"ErrorLogRecordset", p.ErrorLogRecordset.get(), kErrorLogSchema, true},
        {"CalendarGridRecordset", p.CalendarGridRecordset.get(), kCalendarSchema, false},
        {"CalendarWorkRecordset", p.CalendarWorkRecordset.get(), kCalendarSchema, false},
        {"ContactGridRecordset", p.ContactGridRecordset.get(), kContactSchema, false},
        {"ContactWorkRecordset", p.ContactWorkRecordset.get(), kContactSchema, false},
        {"CalendarPendingRecordset", p.CalendarPendingRecordset.get(), kCalendarSchema, false},
        {"ContactPendingRecordset", p.ContactPendingRecordset.get(), kContactSchema, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the test on a missing table, as the following lines use the pointer.
        ASSERT_NE(c.table, nullptr);
        EXPECT_EQ(c.table->State(), adodb::adStateOpen);
        EXPECT_EQ(c.table->RecordCount(), 0);
        EXPECT_EQ(schemaOf(*c.table, c.log), QString::fromLatin1(c.schema));
    }
    // The counts match the names in the two schema texts, 65 for the calendar and 45 for contacts,
    // and guard against a field lost from both text and table.
    EXPECT_EQ(p.CalendarGridRecordset->Fields().Count(), 65);
    EXPECT_EQ(p.ContactGridRecordset->Fields().Count(), 45);
    EXPECT_EQ(views.calls, (std::vector<QString>{"clear", "entries", "logs"}));
    // Three calendar tables share one schema, so the addresses are compared to prove that the grid
    // was bound to the grid table and not to the work or pending one.
    EXPECT_EQ(views.calendar, p.CalendarGridRecordset.get());
    EXPECT_EQ(views.contacts, p.ContactGridRecordset.get());
}

TEST_F(TablesTest, SchemaNamesIgnoreCaseAndTypesConvert)
{
    Recordset cal;
    PLMADODB::InitCalendarRS(cal);
    // Both spellings must lead to the same field position. Callers do not agree on letter case, so
    // a lookup that respected it would fail on some of these names.
    for (auto [a, b] : {std::pair{"ISRecurring", "IsRecurring"}, {"PIMnew", "PIMNew"},
                        {"Transfernew", "TransferNew"}, {"Weekdaymask", "WeekDayMask"},
                        {"StartasText", "StartAsText"}}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(cal.Fields(a).ordinal(), cal.Fields(b).ordinal());
    }
    Recordset card;
    PLMADODB::vCardInitRS(card);
    EXPECT_EQ(card.Fields("PIMFirstname").ordinal(), card.Fields("PIMFirstName").ordinal());

    // A second schema call on the open table is reported and changes nothing.
    PLMADODB::InitCalendarRS(cal);
    // Fields cannot be added to an open table. The error is caught inside InitCalendarRS and
    // reported under its name, and the table stays open with its 65 fields instead of being left
    // half changed.
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, "PLMADODB");
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "InitCalendarRS");
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, adodb::err::ObjectOpen);
    EXPECT_EQ(cal.Fields().Count(), 65);
    EXPECT_EQ(cal.State(), adodb::adStateOpen);
}

// Pins what a new row holds before a caller writes to it. Code elsewhere can depend on the
// difference between Null, empty text, 0 and -1, so types are checked as well as texts.
TEST_F(TablesTest, NewRowDefaults)
{
    Recordset cal;
    PLMADODB::InitCalendarRS(cal);
    PLMADODB::vCalCreateNewRecord(cal);
    // A second row shows that the calendar function commits by itself: two rows exist, no edit is
    // pending and the newer one is current.
    PLMADODB::vCalCreateNewRecord(cal);
    EXPECT_EQ(cal.RecordCount(), 2);
    EXPECT_EQ(cal.EditMode(), adodb::adEditNone); // committed
    EXPECT_EQ(cal.AbsolutePosition(), 2);

    // Field, expected type and text ("" for the empty text; Null has no text).
    struct Case {
        // The type is checked apart from the text because both can read alike: EntryID holds the
        // text "-1" and SubType the number -1. A null text pointer marks a field expected to be
        // Null, for which the type check is enough.
        const char* field;
        VarType type;
        const char* text;
    };
    const Case calendar[] = {
        {"PIM", VarType::Boolean, "False"},        {"Mobile", VarType::Boolean, "False"},
        {"Alarm", VarType::Null, nullptr},         {"StartTime", VarType::String, "0"},
        {"Typ", VarType::String, ""},              {"Text", VarType::String, ""},
        {"Serie", VarType::String, ""},            {"EntryID", VarType::String, "-1"},
        {"SubType", VarType::Long, "-1"},          {"TransferMode", VarType::Long, "1"},
        {"ValidFlag", VarType::Boolean, "True"},   {"Recordset", VarType::String, "RSCalendar"},
        {"IsRecurring", VarType::Boolean, "False"}, {"RecurrenceType", VarType::String, ""},
        {"RecurrenceFrequenz", VarType::String, ""}, {"ModKey", VarType::String, ""},
        {"WeekDayMask", VarType::Null, nullptr},   {"DayOfMonth", VarType::Null, nullptr},
        {"RecurrenceDuration", VarType::Null, nullptr}, {"RecurrenceIntervall", VarType::Null, nullptr},
        {"StartEndDiff", VarType::LongLong, "0"},  {"EntryType", VarType::Long, "0"},
        {"EntrySource", VarType::Long, "0"},       {"TransferNew", VarType::Null, nullptr},
        {"CreationDate", VarType::Null, nullptr},  {"StartAsText", VarType::Null, nullptr},
        {"PIMNew", VarType::Boolean, "False"},     {"ChangeString", VarType::String, ""},
    };
    for (const auto& c : calendar) {
        SCOPED_TRACE(c.field);
        const Variant v = cal.Fields(c.field).Value();
        EXPECT_EQ(v.type(), c.type);
        if (c.text) {
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.text));
        }
    }
    // Every date field but CreationDate holds date 0.
    for (int i = 0; i < cal.Fields().Count(); ++i) {
        const auto f = cal.Fields(i);
        // CreationDate is the one date field left Null; the table above has checked it.
        if (f.Type() != adodb::adDate || f.Name() == "CreationDate")
            continue;
        SCOPED_TRACE(f.Name().toStdString());
        EXPECT_EQ(f.Value().type(), VarType::Date);
        EXPECT_EQ(f.Value().toDate(), 0.0);
    }
    // TransferNew holds no value: Null is neither equal nor unequal to a
    // number, where any value would be one or the other.
    const Variant transferNew = cal.Fields("TransferNew").Value();
    EXPECT_TRUE(transferNew.isNull());
    EXPECT_FALSE(transferNew == Variant(2));
    EXPECT_FALSE(transferNew != Variant(2));

    Recordset card;
    PLMADODB::vCardInitRS(card);
    PLMADODB::vCardCreateNewRecord(card);
    EXPECT_EQ(card.EditMode(), adodb::adEditAdd); // left for the caller to commit
    // The row counts although it has not been committed yet.
    EXPECT_EQ(card.RecordCount(), 1);
    for (int i = 0; i < card.Fields().Count(); ++i) {
        const auto f = card.Fields(i);
        SCOPED_TRACE(f.Name().toStdString());
        const Variant v = f.Value();
        // The exceptions are picked out by name before the rule by type applies. TransferMode and
        // EntryType hold numbers and would otherwise fall into the last branch, which expects
        // empty text.
        if (f.Name() == "EntryID" || f.Name() == "CreationDate" || f.Name() == "TransferNew")
            EXPECT_TRUE(v.isNull());
        else if (f.Name() == "Recordset")
            EXPECT_EQ(v.toString(), "RSContacts");
        else if (f.Name() == "TransferMode")
            EXPECT_EQ(v.toInt32(), 1);
        else if (f.Name() == "EntryType")
            EXPECT_EQ(v.toInt32(), 0);
        else if (f.Type() == adodb::adBoolean)
            EXPECT_TRUE(v.type() == VarType::Boolean && !v.toBool());
        else
            EXPECT_TRUE(v.type() == VarType::String && v.toString().isEmpty());
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Clearing the recurrence resets the series fields but leaves the row's own text alone, and it
// leaves the commit to the caller.
TEST_F(TablesTest, ClearRecurrenceTouchesOnlyTheSeriesFields)
{
    Recordset cal;
    PLMADODB::InitCalendarRS(cal);
    PLMADODB::vCalCreateNewRecord(cal);
    cal.Fields("IsRecurring").setValue(true);
    cal.Fields("RecurrenceType").setValue("W");
    cal.Fields("Serie").setValue("W");
    cal.Fields("WeekDayMask").setValue(int16_t(4));
    cal.Fields("Text").setValue("weekly");
    // Commits the weekly values, so that the pending change made next can be told from the stored
    // one.
    cal.Update();

    PLMADODB::vCalClearRecurrance(cal);
    EXPECT_EQ(cal.EditMode(), adodb::adEditInProgress); // not committed
    EXPECT_FALSE(cal.Fields("IsRecurring").Value().toBool());
    EXPECT_EQ(cal.Fields("RecurrenceType").Value().toString(), "");
    EXPECT_EQ(cal.Fields("Serie").Value().toString(), "");
    EXPECT_TRUE(cal.Fields("WeekDayMask").Value().isNull());
    // Value shows the pending Null while UnderlyingValue still gives the stored 4. The caller has
    // to update the row for the clearing to last.
    EXPECT_EQ(cal.Fields("WeekDayMask").UnderlyingValue().toInt32(), 4);
    EXPECT_EQ(cal.Fields("Text").Value().toString(), "weekly");
}

// The copy writes the source's current row over the target's current row. It does not add a row,
// so each case creates one first.
TEST_F(TablesTest, CopyFromRecordsetByPositionKeepsTheSourceOnItsRow)
{
    Recordset source;
    Recordset target;
    PLMADODB::InitCalendarRS(source);
    PLMADODB::InitCalendarRS(target);
    // Each row has its own id and text, so a copy taken from a neighbouring row would be noticed.
    for (int i = 1; i <= 3; ++i) {
        PLMADODB::vCalCreateNewRecord(source);
        source.Fields("EntryID").setValue(QString::number(i));
        source.Fields("Text").setValue(QStringLiteral("text %1").arg(i));
        source.Update();
    }

    struct Case {
        const char* name;
        int sourceAt; // position of the source before the copy
    } cases[] = {{"first row", 1}, {"middle row", 2}, {"last row", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source.setAbsolutePosition(c.sourceAt);
        PLMADODB::vCalCreateNewRecord(target);
        ASSERT_TRUE(PLMADODB::CopyFromRecordset(target, source));
        // The copy reads without moving the source, so a caller can run it inside a loop over the
        // source's rows. On the target side it commits the row.
        EXPECT_EQ(source.AbsolutePosition(), c.sourceAt);
        EXPECT_EQ(target.EditMode(), adodb::adEditNone);
        for (int i = 0; i < source.Fields().Count(); ++i) {
            const Variant a = source.Fields(i).Value();
            const Variant b = target.Fields(i).Value();
            // Null compared with Null is not true, so two Nulls are accepted separately before the
            // values are compared.
            EXPECT_TRUE((a.isNull() && b.isNull()) || a == b) << source.Fields(i).Name().toStdString();
        }
    }

    // A contact row being added is committed by the copy.
    Recordset card;
    Recordset cardSource;
    PLMADODB::vCardInitRS(card);
    PLMADODB::vCardInitRS(cardSource);
    PLMADODB::vCardCreateNewRecord(cardSource);
    cardSource.Fields("LastName").setValue("Ode");
    cardSource.Update();
    PLMADODB::vCardCreateNewRecord(card);
    ASSERT_TRUE(PLMADODB::CopyFromRecordset(card, cardSource));
    EXPECT_EQ(card.EditMode(), adodb::adEditNone);
    // UnderlyingValue is the committed value, which proves that the name was stored and is not
    // just pending on the new row.
    EXPECT_EQ(card.Fields("LastName").UnderlyingValue().toString(), "Ode");
    EXPECT_EQ(card.Fields("Recordset").Value().toString(), "RSContacts");
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A failed copy returns false and files a report instead of raising. Whether the target was
// changed depends on how far the copy got, as the two cases show.
TEST_F(TablesTest, CopyFromRecordsetFailures)
{
    Recordset cal;
    Recordset card;
    PLMADODB::InitCalendarRS(cal);
    PLMADODB::vCardInitRS(card);
    PLMADODB::vCalCreateNewRecord(cal);
    PLMADODB::vCardCreateNewRecord(card);
    // A value that would be overwritten by a copy, so finding it afterwards proves that no field
    // was written.
    card.Fields("LastName").setValue("kept");
    card.Update();

    // Source past its last row: nothing written.
    cal.MoveLast();
    cal.MoveNext();
    EXPECT_FALSE(PLMADODB::CopyFromRecordset(card, cal));
    EXPECT_EQ(card.Fields("LastName").Value().toString(), "kept");

    // A target with more fields than the source: the fields up to the
    // source's count are written, then the error.
    Recordset narrow;
    Recordset wide;
    // Two small tables share the columns A and B; C exists in the wide one alone and makes the
    // field counts differ, 2 against 3.
    for (auto* t : {&narrow, &wide}) {
        t->Fields().Append("A", adodb::adBSTR, 0, adodb::adFldUpdatable);
        t->Fields().Append("B", adodb::adBSTR, 0, adodb::adFldUpdatable);
    }
    wide.Fields().Append("C", adodb::adBSTR, 0, adodb::adFldUpdatable);
    narrow.Open();
    wide.Open();
    narrow.AddNew();
    narrow.Fields("A").setValue("a");
    narrow.Fields("B").setValue("b");
    narrow.Update();
    wide.AddNew();
    wide.Update();
    // The copy runs over the target's three fields: positions 0 and 1 take "a" and "b", then
    // position 2 has no partner in the source and raises the error. A false result therefore does
    // not mean an untouched target.
    EXPECT_FALSE(PLMADODB::CopyFromRecordset(wide, narrow));
    EXPECT_EQ(wide.Fields("A").Value().toString(), "a");
    EXPECT_EQ(wide.Fields("B").Value().toString(), "b");
    EXPECT_TRUE(wide.Fields("C").Value().isNull());
    // Both failures are expected in the order they happened: first the missing current row, then
    // the position out of range. The count is asserted because both entries are indexed below.
    ASSERT_EQ(ErrorsCode::reports().size(), 2u);
    for (const auto& r : ErrorsCode::reports()) {
        EXPECT_EQ(r.modul, "PLMADODB");
        EXPECT_EQ(r.proc, "CopyFromRecordset");
    }
    EXPECT_EQ(ErrorsCode::reports()[1].error.Number, vb::err::SubscriptOutOfRange);
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, adodb::err::NoCurrentRecord);
}

// Emptying must not depend on where the table stands: from the first row, on the last or past the
// end, no rows remain and the table is at its end.
TEST_F(TablesTest, ClearRecordSet)
{
    struct Case {
        const char* name;
        int rows;
        int positionBefore; // 0 = leave where the last add left it, -3 past the end
        int rowsAfter;
    } cases[] = {
        {"empty table", 0, 0, 0},
        {"from the first row", 5, 1, 0},
        {"past the last row", 3, adodb::adPosEOF, 0},
        {"on the last row", 3, 3, 0},
        {"many rows", 3000, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, so neither rows nor position carry over from the one before.
        Recordset table;
        PLMADODB::InitCalendarRS(table);
        for (int i = 0; i < c.rows; ++i)
            PLMADODB::vCalCreateNewRecord(table);
        // Adding rows leaves the table on the newest one. The empty table has no row to go to, so
        // its 0 skips the move.
        if (c.positionBefore)
            table.setAbsolutePosition(c.positionBefore);
        PLMADODB::ClearRecordSet(table);
        EXPECT_EQ(table.RecordCount(), c.rowsAfter);
        EXPECT_TRUE(table.isEOF());
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}
