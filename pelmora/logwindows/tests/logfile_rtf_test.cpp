// logFile.rtf: written where the program folder is, read back with a small
// RTF reader that finds every logged row with its formatting.

#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/system/paths.h"
#include "platform/system/regular_file.h"

#include <QFile>

#include <functional>

namespace {

// A paragraph as the reader sees it: its text (tabs as '\t'), its tab
// stops, and the text that was bold.
struct Paragraph {
    QString text;
    std::vector<int> tabs;
    QString boldText;
};

// The RTF the log file uses: groups, control words with an optional number
// and one delimiting blank, control symbols, \uN with one fallback character.
// The font table group is skipped.
std::vector<Paragraph> readRtf(const QByteArray& rtf, QString* error)
{
    // The result starts with one open paragraph and each \par opens a further one, so a text
    // ending with \par leaves an empty paragraph at the back, and even empty input yields one.
    std::vector<Paragraph> out(1);
    std::vector<bool> boldStack{false};
    int skipDepth = 0, depth = 0, skipFallback = 0;
    auto addChar = [&](QChar c) {
        if (skipDepth)
            return;
        if (skipFallback > 0) {
            --skipFallback;
            return;
        }
        out.back().text += c;
        if (boldStack.back())
            out.back().boldText += c;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            // A group inherits the bold state around it, and its closing brace brings the outer
            // state back, whatever \b did inside.
            boldStack.push_back(boldStack.back());
        } else if (c == '}') {
            // Only the brace that closes the font table itself ends the skipping; groups nested in
            // it lie deeper and do not match.
            if (skipDepth == depth)
                skipDepth = 0;
            --depth;
            boldStack.pop_back();
            // Reading on would call back() on an empty vector at the next character or \b.
            if (boldStack.empty()) {
                *error = QStringLiteral("unbalanced group");
                return out;
            }
        } else if (c == '\r' || c == '\n') {
            // Raw line breaks carry no text in RTF; a paragraph ends at \par alone.
            continue;
        } else if (c == '\\') {
            ++i;
            if (i >= rtf.size())
                break;
            const char s = rtf[i];
            if (s == '\\' || s == '{' || s == '}') {
                addChar(QChar::fromLatin1(s));
                continue;
            }
            if (s == '\'') {
                addChar(QChar(rtf.mid(i + 1, 2).toInt(nullptr, 16)));
                // This leaves i on the second hex digit, and the loop's own increment steps past
                // it.
                i += 2;
                continue;
            }
            QByteArray word;
            while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i])))
                word += rtf[i++];
            QByteArray number;
            while (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i]))))
                number += rtf[i++];
            if (i >= rtf.size() || rtf[i] != ' ')
                --i; // no delimiting blank: the next character is read again
            // A bare \b turns bold on and \b0 turns it off, yet toInt() gives 0 for both, so a
            // missing number has to be told apart.
            const bool hasNumber = !number.isEmpty();
            const int n = number.toInt();
            // Tab stops pass from paragraph to paragraph at \par until \pard clears them, so a row
            // may inherit the stops set for its heading.
            if (word == "fonttbl")
                skipDepth = depth;
            else if (word == "b")
                boldStack.back() = !hasNumber || n != 0;
            else if (word == "tab")
                addChar(u'\t');
            else if (word == "par")
                out.push_back({QString(), out.back().tabs, QString()});
            else if (word == "pard")
                out.back().tabs.clear();
            else if (word == "tx")
                out.back().tabs.push_back(n);
            else if (word == "u") {
                addChar(QChar(char16_t(n < 0 ? n + 65536 : n)));
                skipFallback = 1;
            }
        } else {
            addChar(QChar::fromLatin1(c));
        }
    }
    if (depth != 0)
        *error = QStringLiteral("unclosed group");
    return out;
}

class LogFile : public LogRunFixture {
protected:
    // The path is spelled out instead of built from prog().HomeDir, so a test can change HomeDir
    // and still look in the program folder.
    QString filePath() const { return platform::mapPath(QStringLiteral("c:\\Pelmora\\logFile.rtf")); }
    QByteArray fileBytes() const
    {
        QFile f(filePath());
        // A file that cannot be opened gives no bytes, which readRtf turns into one empty
        // paragraph without an error. A missing file therefore shows in the checks of the content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<Paragraph> paragraphs()
    {
        QString error;
        auto p = readRtf(fileBytes(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return p;
    }
    // Compares whole paragraphs, tabs included, and returns the first match or null. The pointer
    // leads into ps, which must outlive it.
    static const Paragraph* find(const std::vector<Paragraph>& ps, const QString& text)
    {
        for (const Paragraph& p : ps)
            if (p.text == text)
                return &p;
        return nullptr;
    }
};

// Positions in twips, as \tx takes them. The first column starts at the margin, so the nine
// calendar columns need eight stops.
const std::vector<int> kCalendarStops{1200, 2400, 3600, 4800, 6000, 7200, 8400, 9600};
const std::vector<int> kContactStops{1200, 2400, 3600, 4800, 6300, 8100};
// The gap of 7500 twips between 3000 and 10500 is the room for the error text, the longest of the
// five columns.
const std::vector<int> kErrorStops{1500, 3000, 10500, 12000};

TEST_F(LogFile, EveryLoggedRowWithItsTabStopsAndUserTextsEscaped)
{
    scriptedRun();
    // The summary window was never opened in this run.
    ASSERT_TRUE(prog().SummaryPrintText.isEmpty());
    logModul::logWriteFile();

    const QByteArray raw = fileBytes();
    ASSERT_TRUE(raw.startsWith("{\\rtf1"));
    for (char c : raw)
        ASSERT_FALSE(static_cast<unsigned char>(c) & 0x80) << "a byte outside ASCII";
    // These checks look at the raw bytes because the reader undoes the escaping. The ü is code 252
    // and the ả 7843, each with a question mark as fallback. The line break logged inside "Link
    // lost at {index} 7" has become a blank, which keeps the row in one paragraph.
    EXPECT_TRUE(raw.contains("Zahnarzt \\{M\\u252?ller\\}"));
    EXPECT_TRUE(raw.contains("C:\\\\Projekte\\\\Plan"));
    EXPECT_TRUE(raw.contains("Link lost at \\{index\\} 7"));
    EXPECT_TRUE(raw.contains("Ng\\u244? B\\u7843?o"));

    const std::vector<Paragraph> ps = paragraphs();
    // The seven summary lines are ps[0] to ps[6] and the blank line after them is ps[7]; the
    // assertion keeps these indexes in range. Six transfers less the two failed ones give the 4
    // below.
    ASSERT_GE(ps.size(), 8u);
    EXPECT_EQ(ps[0].text, "Summary");
    EXPECT_EQ(ps[0].boldText, "Summary");
    EXPECT_EQ(ps[1].text, "Transfered data:\t\t4");
    EXPECT_EQ(ps[6].text, "Program errors:\t\t2");
    EXPECT_EQ(ps[7].text, "");

    const Paragraph* header =
        find(ps, QStringLiteral("Destination\tAction\tTime of transfer\tEntry date\tEntry "
                                "time\tDescription\tEntry type\tError\tError description\t"));
    ASSERT_TRUE(header);
    // The reader adds tabs to boldText too, so equal texts mean that bold covers the heading
    // without a gap.
    EXPECT_EQ(header->boldText, header->text);
    EXPECT_EQ(header->tabs, kCalendarStops);

    struct Row {
        QString text;
        std::vector<int> stops;
    };
    // Each cell ends with a tab, so "No\t\t" is the error column followed by an empty description.
    // Type "1" reads Meeting, an empty type Memo and "2" Birthday. The birthday was logged without
    // a time and shows 10:00:00. A failed transfer joins number and description in one cell, while
    // a program error has its number in a column of its own.
    const Row rows[] = {
        {"Mobile\tcreated\t12.12.2026 10:00:00\t14.12.2026\t09:30:00\tZahnarzt {Müller}\tMeeting\tNo\t\t",
         kCalendarStops},
        {"Mobile\tcreated\t12.12.2026 10:00:00\t15.12.2026\t14:00:00\tC:\\Projekte\\Plan\tMemo\tYes\t"
         "-2147213292: Phone memory full\t",
         kCalendarStops},
        {"Mobile\tchanged\t12.12.2026 10:00:00\t20.12.2026\t10:00:00\tGeburtstag Zoë\tBirthday\tNo\t\t",
         kCalendarStops},
        {"Mobile\tcreated\t12.12.2026 10:00:00\tBrandt\t+49 30 1234\tNo\t\t", kContactStops},
        {"Mobile\tchanged\t12.12.2026 10:00:00\tØster {Co}\t0301 555\tYes\t-2147213287: Invalid character in "
         "text\t",
         kContactStops},
        {"Mobile\tcreated\t12.12.2026 10:00:00\tNgô Bảo\t0172 99\tNo\t\t", kContactStops},
        {"12.12.2026 10:00:00\t-2147213290\tEntry 12 unreadable : Not found \tRLX\tGetSingleMobileEntry\t",
         kErrorStops},
        {"12.12.2026 10:00:00\t462\tLink lost at {index} 7 : The remote server machine does not exist "
         "\tRLX\tATCGetSingleMobileEntry\t",
         kErrorStops},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        const Paragraph* p = find(ps, r.text);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->tabs, r.stops);
        // Bold must have ended with the heading.
        EXPECT_TRUE(p->boldText.isEmpty());
    }
    // The document ends right after the line break of the last error row.
    EXPECT_EQ(ps[ps.size() - 2].text, rows[7].text);
    EXPECT_EQ(ps.back().text, "");
    EXPECT_TRUE(raw.endsWith("\\par\r\n}\r\n"));
}

TEST_F(LogFile, SavingAgainReplacesTheFile)
{
    logModul::logWriteFile();
    const std::vector<Paragraph> first = paragraphs();
    // No log rows: the summary and its two line breaks (the reader opens
    // one more, empty paragraph after the last).
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[7].text, "");
    EXPECT_EQ(first[1].text, "Transfered data:\t\t0");

    // The new row reaches the file, but the count above it stays 0, because the summary text kept
    // from the first write is used again.
    logContact(QStringLiteral("Brandt"), QStringLiteral("1"), {}, QStringLiteral("created"));
    logModul::logWriteFile();
    const std::vector<Paragraph> second = paragraphs();
    ASSERT_GE(second.size(), 9u);
    // The summary as the window composed it when it loaded.
    EXPECT_EQ(second[1].text, "Transfered data:\t\t0");
    EXPECT_TRUE(find(second, QStringLiteral("Mobile\tcreated\t12.12.2026 10:00:00\tBrandt\t1\tNo\t\t")));
}

// The log is written at the end of a run and again as the main window
// closes: a log unchanged since, in a file no one touched, stays as it is;
// any change of what the file shows, or of the file, writes it anew.
TEST_F(LogFile, AnUnchangedLogIsLeftAsWrittenAndEveryChangeWritesItAgain)
{
    scriptedRun();
    logModul::logWriteFile();
    const platform::FileIdentity written = platform::fileIdentity(filePath());
    ASSERT_TRUE(written.regular);
    logModul::logWriteFile();
    EXPECT_EQ(platform::fileIdentity(filePath()), written);
    // The name was logged once, so a count of 1 shows that the second call did not append the rows
    // to the box again.
    EXPECT_EQ(CheckForm::instance().Printerausgabe.Text().count(QStringLiteral("Brandt")), 1);

    struct Case {
        const char* name;
        // A failed ASSERT inside one of these leaves only the lambda; the loop still writes and
        // checks.
        std::function<void()> change;
        QString expected; // a paragraph the file shows after the change
    };
    // The cases share one log and build on each other in this order: the last cases that damage
    // the file look for the Corvi row which the first one added.
    const Case cases[] = {
        {"a new log row",
         [&] { logContact(QStringLiteral("Corvi"), QStringLiteral("77"), {}, QStringLiteral("created")); },
         QStringLiteral("Mobile\tcreated\t12.12.2026 10:00:00\tCorvi\t77\tNo\t\t")},
        {"a row's value edited",
         [] {
             // Fields count from 0, so 3 is the name. The number of rows stays the same here, so
             // the edit shows only in the value.
             adodb::Recordset& log = *prog().ContactLogRecordset;
             log.MoveFirst();
             log.Fields(3).setValue(QStringLiteral("Brandt-Ohm"));
             log.Update();
         },
         QStringLiteral("Mobile\tcreated\t12.12.2026 10:00:00\tBrandt-Ohm\t+49 30 1234\tNo\t\t")},
        {"the summary text",
         [] { prog().SummaryPrintText = prog().LanguageTexts[764] + QStringLiteral("\r\nTransfered data:\t\t99"); },
         QStringLiteral("Transfered data:\t\t99")},
        {"a heading's text", [] { prog().LanguageTexts.set(813, QStringLiteral("Target")); },
         QStringLiteral("Target\tAction\tTime of transfer\tEntry date\tEntry time\tDescription\tEntry "
                        "type\tError\tError description\t")},
        {"the file replaced by another program",
         [&] { ASSERT_TRUE(platform::writeFileAtomically(filePath(), "{\\rtf1 other}")); },
         QStringLiteral("Mobile\tcreated\t12.12.2026 10:00:00\tCorvi\t77\tNo\t\t")},
        {"the file removed", [&] { ASSERT_TRUE(QFile::remove(filePath())); },
         QStringLiteral("Mobile\tcreated\t12.12.2026 10:00:00\tCorvi\t77\tNo\t\t")},
        {"the box composed for printing the logs alone", [] { logModul::logGridZusammensetzung(false); },
         QStringLiteral("Summary")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        logModul::logWriteFile();
        // The vector is a temporary that lives to the end of this expression, so the pointer may
        // be tested for null but not kept.
        EXPECT_TRUE(find(paragraphs(), c.expected));
    }
}

TEST_F(LogFile, AHomeDirEndingWithABackslashStillNamesTheProgramFolder)
{
    prog().HomeDir = QStringLiteral("c:\\Pelmora\\");
    logModul::logWriteFile();
    EXPECT_TRUE(QFile::exists(filePath()));
}

TEST_F(LogFile, AFolderThatCannotBeWrittenIsReported)
{
    // The path climbs above the root of the drive. The failure comes back as a report, not as an
    // exception the test would have to catch.
    prog().HomeDir = QStringLiteral("c:\\..\\..\\outside");
    logModul::logWriteFile();
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "logWriteFile");
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, 75);
    // The fixture's TearDown expects no reports, so a test that provokes one has to clear it after
    // checking.
    ErrorsCode::clearReports();
}

// The composed document itself (the box's plain text).
TEST_F(LogFile, DetailsOfTheCalendarLogAloneAndTheTablesKeepTheirRow)
{
    prog().TransferRunning = -1;
    logCalendar(QStringLiteral("A"), QStringLiteral("3"), 14, QStringLiteral("10:00"), {},
                QStringLiteral("x"));
    logCalendar(QStringLiteral("B"), QStringLiteral("3"), 15, QStringLiteral("11:00"), {},
                QStringLiteral("x"));
    adodb::Recordset& log = *prog().CalendarLogRecordset;
    // Composing walks through the rows, so the position set here, counted from 1, must be restored
    // afterwards.
    log.setAbsolutePosition(1);
    logModul::logGridZusammensetzung(false);
    const QString text = CheckForm::instance().Printerausgabe.Text();
    EXPECT_TRUE(text.startsWith("Destination\tAction\t"));
    // The row's own line break, then the two after the section.
    EXPECT_TRUE(text.endsWith("\tCall\tNo\t\t\r\n\r\n\r\n"));
    // One break after the heading, one after each of the two rows and two after the section make
    // 5; the empty contact and error logs add nothing.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 5);
    EXPECT_EQ(log.AbsolutePosition(), 1);

    // A table after its last row ends on its first.
    log.MoveLast();
    // Past the last row there is no current position to return to.
    log.MoveNext();
    ASSERT_TRUE(log.isEOF());
    logModul::logGridZusammensetzung(false);
    EXPECT_EQ(log.AbsolutePosition(), 1);
}

TEST_F(LogFile, ASummaryTextShorterThanItsHeadingLeavesOnlyTheHeading)
{
    // Three characters are fewer than the seven of "Summary", so the text cannot be split after
    // its heading.
    prog().SummaryPrintText = QStringLiteral("Sum");
    logModul::logGridZusammensetzung(true);
    EXPECT_EQ(CheckForm::instance().Printerausgabe.Text(), "Summary");
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "logGridZusammensetzung");
    ErrorsCode::clearReports();
}

} // namespace
