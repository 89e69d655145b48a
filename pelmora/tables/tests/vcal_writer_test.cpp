// The calendar writer's pieces that live with the calendar text: its line
// prefixes and the kind word of a row.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "platform/testsupport/testenv.h"

namespace {

// Checks the line prefixes that vCal::PreSetActEntryFields puts into the program state, and that
// vCal::categoryWord gives back the kind word the reader took from a CATEGORIES line.
class VCalWriterTest : public testsupport::FreshProgram {};

TEST_F(VCalWriterTest, PrefixesOfTheWriter)
{
    vCal::PreSetActEntryFields();
    const auto& p = prog().VCalendarLinePrefixes;
    // Joined in this order, the twelve prefixes are checked by one comparison: a missing colon, a
    // swapped pair or an added line end in one of them changes the whole text.
    const QString all = p.BEGINVCalendar + p.VERSION + p.BEGINVEvent + p.CATEGORIES + p.DTSTART + p.DTEND +
                        p.DALARM + p.AALARM + p.RRULE + p.SUMMARY + p.ENDVEvent + p.ENDVCalendar;
    EXPECT_EQ(all, QStringLiteral("BEGIN:VCALENDARVERSION:1.0BEGIN:VEVENTCATEGORIES:DTSTART:DTEND:DALARM:"
                                  "AALARM:RRULE:SUMMARY:END:VEVENTEND:VCALENDAR"));
}

// Every kind the reader knows is written back with the same word.
TEST_F(VCalWriterTest, KindWordsReadAndWriteAlike)
{
    // A format error does not make the read return false, so the check of its result would miss an
    // unknown word; this log turns the error into a failure.
    vCal::setFormatErrorLog([](adodb::Recordset&, const vb::Error&) { ADD_FAILURE() << "format error"; });
    adodb::Recordset table;
    PLMADODB::InitCalendarRS(table);
    for (const char* word :
         {"MISCELLANEOUS", "MEETING", "ANNIVERSARY", "PHONE CALL", "TCELEBRATE", "VALENTINE"}) {
        SCOPED_TRACE(word);
        PLMADODB::vCalCreateNewRecord(table);
        const QString text = QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nCATEGORIES:") +
                             QString::fromLatin1(word) +
                             QStringLiteral("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        EXPECT_TRUE(vCal::ParsEntryFromMobile(table, text));
        EXPECT_EQ(vCal::categoryWord(table), QString::fromLatin1(word));
        table.CancelUpdate();
    }
    vCal::setFormatErrorLog({});
}

} // namespace
