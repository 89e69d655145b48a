// The generated phone contents: every text is shaped as a phone sends it,
// reads into the rows its entry describes, and a text that reads into
// anything else is reported by the check.

#include "bench/phone_corpus.h"
#include "pelmora/tables/plmadodb.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using adodb::Recordset;

namespace {

// Enough entries for every kind, rule and coding to appear several times.
constexpr int kEntries = 240;

// Each text is read into one fresh table in the order of the entries, so a row number in the
// result is also the index of the entry. An empty string means that nothing differed.
QString readAndCheck(const std::vector<corpus::Contact>& entries)
{
    Recordset table;
    PLMADODB::vCardInitRS(table);
    for (const corpus::Contact& c : entries)
        corpus::readContact(table, c.text);
    return corpus::mismatch(table, entries);
}

QString readAndCheck(const std::vector<corpus::Appointment>& entries)
{
    Recordset table;
    PLMADODB::InitCalendarRS(table);
    for (const corpus::Appointment& a : entries)
        corpus::readAppointment(table, a.text);
    return corpus::mismatch(table, entries);
}

TEST(PhoneCorpus, EveryTimeIsADateAndSecondsInUtc)
{
    // In multiline mode the dollar sign matches before the line feed, so the carriage return has
    // to be matched by name. This keeps it out of the captured value, which would otherwise fail
    // the stamp pattern.
    const QRegularExpression line(QStringLiteral("^(DTSTART|DTEND|AALARM):(.*)\r$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpression stamp(QStringLiteral("^\\d{8}T\\d{6}Z$"));
    for (const corpus::Appointment& a : corpus::appointments(kEntries)) {
        int times = 0;
        for (auto it = line.globalMatch(a.text); it.hasNext(); ++times) {
            const QString value = it.next().captured(2);
            EXPECT_TRUE(stamp.match(value).hasMatch()) << value.toStdString();
        }
        // Without this count, a text in which the pattern found no time line would pass, because
        // the loop body would never run.
        EXPECT_EQ(times, 3) << a.text.toStdString();
    }
}

TEST(PhoneCorpus, EveryTextReadsIntoItsEntry)
{
    EXPECT_EQ(readAndCheck(corpus::contacts(kEntries)), QString());
    EXPECT_EQ(readAndCheck(corpus::appointments(kEntries)), QString());
}

// A text changed after its entry was made must be reported at its row.
TEST(PhoneCorpus, TheCheckReportsATextThatReadsIntoSomethingElse)
{
    struct Case {
        const char* what;
        const char* pattern;
        std::function<QString(const QRegularExpressionMatch&)> replace;
        const char* reported;
    };
    // With 10:30 on 1 March 2026, DTSTART:20260301T103000Z becomes DTSTART:20260301T10300Z. The
    // property name is the first capture, so one function serves all three time lines.
    const auto runTogether = [](const QRegularExpressionMatch& m) {
        // What "T%2%300Z" makes of hours and minutes: "%30" takes the minutes,
        // the seconds lose a digit and the stamp has 13 digits.
        return m.captured(1) + u':' + m.captured(2) + u'T' + m.captured(3) + m.captured(4) +
               QStringLiteral("0Z");
    };
    const Case calendar[] = {
        {"start time run together", "^(DTSTART):(\\d{8})T(\\d\\d)(\\d\\d)00Z", runTogether, "Start"},
        {"end time run together", "^(DTEND):(\\d{8})T(\\d\\d)(\\d\\d)00Z", runTogether, "DTEnd"},
        {"alarm time run together", "^(AALARM):(\\d{8})T(\\d\\d)(\\d\\d)00Z", runTogether, "AAlarm"},
        {"alarm a day late", "^AALARM:(\\d{6})(\\d\\d)",
         [](const QRegularExpressionMatch& m) {
             // The day is padded to two digits, so 08 becomes 09 and the stamp keeps its length.
             // Nothing is carried into the month, so the row used must not fall on a month's last
             // day.
             return QStringLiteral("AALARM:") + m.captured(1) +
                    QStringLiteral("%1").arg(m.captured(2).toInt() + 1, 2, 10, QLatin1Char('0'));
         },
         "AAlarm"},
        {"rule interval", "^RRULE:D(\\d)",
         [](const QRegularExpressionMatch& m) {
             // Only the first digit after D is captured and replaced: D1 becomes D2.
             return QStringLiteral("RRULE:D%1").arg(m.captured(1).toInt() + 1);
         },
         "RecurrenceIntervall"},
    };
    constexpr int kRow = 4; // a daily rule on a coded description
    for (const Case& c : calendar) {
        SCOPED_TRACE(c.what);
        // The entries are made anew for each case, so a row carries one change at a time.
        auto entries = corpus::appointments(8);
        // Only the text is edited, through this reference. The other fields of the entry still
        // describe the old text, and that difference is what the check has to find.
        QString& text = entries[kRow].text;
        const QRegularExpression re(QLatin1String(c.pattern), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = re.match(text);
        // A pattern that matches nothing ends the whole test here, since the replacement below
        // needs a valid position.
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        text.replace(m.capturedStart(), m.capturedLength(), c.replace(m));
        EXPECT_TRUE(
            readAndCheck(entries).startsWith(QStringLiteral("row %1: %2 is").arg(kRow).arg(c.reported)))
            << readAndCheck(entries).toStdString();
    }

    // The number pattern consumes the carriage return, so its replacement puts it back after the
    // added digit. The name pattern is greedy and therefore changes the last coded letter of its
    // kind on the line.
    const Case contact[] = {
        {"number changed", "^TEL;HOME:([^\r]*)\r",
         [](const QRegularExpressionMatch& m) {
             return QStringLiteral("TEL;HOME:") + m.captured(1) + QStringLiteral("1\r");
         },
         "Phone"},
        {"coded letter dropped", "^N;(.*)=C3=BC",
         [](const QRegularExpressionMatch& m) { return QStringLiteral("N;") + m.captured(1) + u'u'; },
         "LastName"},
    };
    for (const Case& c : contact) {
        SCOPED_TRACE(c.what);
        auto entries = corpus::contacts(8);
        // Entry 0 must have both a home number and a name with that coded letter, or the assertion
        // on the match fails.
        QString& text = entries[0].text;
        const QRegularExpression re(QLatin1String(c.pattern), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = re.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        text.replace(m.capturedStart(), m.capturedLength(), c.replace(m));
        // Only the start of the message is compared, which fixes the row and the field but leaves
        // the reported values open.
        EXPECT_TRUE(readAndCheck(entries).startsWith(QStringLiteral("row 0: %1 is").arg(c.reported)))
            << readAndCheck(entries).toStdString();
    }
}

} // namespace
