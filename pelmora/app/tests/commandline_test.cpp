// The command line: every word, CALLER=, TIMER= and the DEBUG trace file.

#include "pelmora/app/display_choice.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/forms/screen.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the parser on a fresh program with English texts. The parser returns nothing, so the tests
// read its results from prog() and from the message boxes it raised.
class CommandLine : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
    }
    void TearDown() override
    {
        // The command line belongs to the forms application, so it is emptied here and cannot
        // reach the next test.
        forms::App().Command.clear();
        FreshProgram::TearDown();
    }
    static void parse(const QString& line)
    {
        forms::App().Command = line;
        Main_Modul::PLMCommandLine();
    }
    // The flags as one text: each set flag's word.
    static QString flags()
    {
        // A set flag is -1 and a clear one 0; another value fails the test and is left out of the
        // text. Words come out in the order of this table, not of the command line, so expected
        // texts must follow the table.
        const auto& p = prog();
        QStringList on;
        const std::pair<int16_t, const char*> all[] = {
            {p.GlobalCommandDump, "D"},         {p.GlobalCommandKill, "KILL"},    {p.GlobalCommandDebug, "DEBUG"},
            {p.GlobalCommandNoOrg, "NOORG"},    {p.GlobalCommandSilent, "silent"}, {p.GlobalCommandBoth, "BOTH"},
            {p.GlobalCommandVCal, "VCAL"},      {p.GlobalCommandVCard, "VCARD"},  {p.GlobalCommandOptions, "OPTIONS"},
        };
        for (const auto& [flag, word] : all) {
            if (flag == -1)
                on << QString::fromLatin1(word);
            else
                EXPECT_EQ(flag, 0) << word;
        }
        return on.join(u' ');
    }
};

TEST_F(CommandLine, EveryWordSetsItsFlags)
{
    struct Case {
        const char* line;
        const char* flags;
        const char* caller;
        int32_t timer;
    };
    // Words match whole and in any case, so KILLER does not set KILL. CALLER= is also found inside
    // a word, and what follows it is kept in upper case: XCALLER=A=B gives A=B, and CALLER=TIMER=5
    // names a caller and leaves the timer at 0. BOTH, VCAL, VCARD and OPTIONS each bring the
    // silent flag with them.
    const Case cases[] = {
        {"", "", "", 0},
        {"D", "D", "", 0},
        {"kill", "KILL", "", 0},
        {"NOORG", "NOORG", "", 0},
        {"BOTH", "silent BOTH", "", 0},
        {"vcal", "silent VCAL", "", 0},
        {"VCard", "silent VCARD", "", 0},
        {"OPTIONS", "silent OPTIONS", "", 0},
        {"BOTH  OPTIONS", "silent BOTH OPTIONS", "", 0},
        {"unknown words KILLER are skipped", "", "", 0},
        {"CALLER=ol", "", "OL", 0},
        {"XCALLER=A=B", "", "A=B", 0},
        {"CALLER=TIMER=5", "", "TIMER=5", 0},
        {"TIMER=65000", "", "", 65000},
        {"TIMER=0", "", "", 0},
        {"TIMER=40000 KILL CALLER=OL", "KILL", "OL", 40000},
    };
    for (const Case& c : cases) {
        parse(QString::fromLatin1(c.line));
        EXPECT_EQ(flags(), QString::fromLatin1(c.flags)) << c.line;
        EXPECT_EQ(prog().GlobalCommandCaller, QString::fromLatin1(c.caller)) << c.line;
        EXPECT_EQ(prog().GlobalCommandTimer, c.timer) << c.line;
    }
    // A new parse clears what the one before set.
    parse(QStringLiteral("KILL CALLER=OL TIMER=5"));
    // An empty line has no word that could overwrite the old values, so the parser itself must
    // clear them.
    parse(QString());
    EXPECT_EQ(flags(), QString());
    EXPECT_EQ(prog().GlobalCommandCaller, QString());
    EXPECT_EQ(prog().GlobalCommandTimer, 0);
    // None of the cases may raise a box, and that includes the timer's two limits, 0 and 65000.
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(CommandLine, NoorgLeavesThePimUnused)
{
    // Starts from -1, so that the 0 found afterwards can only come from the parse.
    prog().OutlookAvailable = -1;
    parse(QStringLiteral("NOORG"));
    EXPECT_EQ(prog().OutlookAvailable, 0);
}

TEST_F(CommandLine, AnInadmissibleTimerIsWarnedAboutAndSetToZero)
{
    // This German tail follows the English text in all three warnings, whether the value is out of
    // range or no number.
    const char* const german = "\r\nz.B. TIMER=1000 fuer 1000 ms.\r\nDas Intervall wird auf 0 gesetzt!";
    struct Case {
        const char* word;
        const char* prompt;
    };
    // One step above the upper limit, one step below the lower, and a word that is no number. The
    // last is quoted as ABC, since the prompt shows the value in upper case.
    const Case cases[] = {
        {"TIMER=65001", "Delivery value:65001\r\nTimer interval is inadmissible! Only values between 0 and 65000 are valid!"},
        {"TIMER=-1", "Delivery value:-1\r\nTimer interval is inadmissible! Only values between 0 and 65000 are valid!"},
        {"timer=abc", "Delivery value:ABC\r\nTimer interval is not a numeric value. Only values between 0 and 65000 are valid!"},
    };
    for (const Case& c : cases) {
        expectBox(QString::fromLatin1(c.prompt) + QString::fromLatin1(german));
        parse(QString::fromLatin1(c.word) + QStringLiteral(" KILL"));
        EXPECT_EQ(prog().GlobalCommandTimer, 0) << c.word;
        // The parse goes on after the warning.
        EXPECT_EQ(prog().GlobalCommandKill, -1) << c.word;
    }
    EXPECT_TRUE(boxes.unexpected().empty());
    // Nothing pending means that each expected warning was really shown, where the check above
    // only rules out extra ones.
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(CommandLine, ASilentRunShowsNoWarningBox)
{
    // The word that makes the run silent stands after the bad timer, so the warning must be held
    // back whatever the order of the words. The value is still set to 0.
    parse(QStringLiteral("TIMER=70000 BOTH"));
    EXPECT_EQ(prog().GlobalCommandTimer, 0);
    EXPECT_TRUE(boxes.unexpected().empty());
    // Ends the box silence, so that it cannot carry over into a later test in this process.
    msgbox::setSilent(false);
}

TEST_F(CommandLine, DebugOpensTheTraceFileAndWritesEachPointAsTwoLines)
{
    // The trace file goes into this folder, so both the setting and the folder must exist before
    // the parse opens the file.
    prog().HomeDir = QStringLiteral("c:\\Pelmora");
    QDir().mkpath(platform::mapPath(prog().HomeDir));
    expectBox(QStringLiteral("Debug: Aufrufstring = "));
    parse(QStringLiteral("debug KILL"));
    expectBox(QStringLiteral("Debug: one"));
    // The first text goes to the box and the second to the file. They differ by one space, so the
    // checks can tell which went where.
    Main_Modul::DebugTrace(QStringLiteral("Debug: one"), QStringLiteral("Debug:  one"));
    // Lets go of the trace file before it is read back, so that no written text is still held in a
    // buffer.
    prog().DebugFile.reset();
    QFile file(platform::mapPath(prog().HomeDir + QStringLiteral("\\PLMDebug.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // Two trace points of two lines each make four line ends, and splitting at those gives five
    // pieces. The texts of the points are at 1 and 3.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Debug: Aufrufstring = ")));
    // The command line as the program received it, not upper-cased.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" debug KILL"))) << lines[1].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("Debug:  one"));
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace

namespace {

// Where a run's windows go, decided before the application exists.
TEST(DisplayChoice, ByWordsAndEnvironment)
{
    using Main_Modul::DisplayChoice;
    struct Case {
        const char* name;
        QStringList words;
        QStringList environment; // NAME=value
        DisplayChoice choice;
    };
    const QStringList none;
    const QStringList x{QStringLiteral("DISPLAY=:0")};
    // A display or platform that is given wins over the words, so BOTH with DISPLAY=:0 is AsGiven.
    // Without one, the words decide: BOTH, VCAL, VCARD and KILL can run offscreen, while an empty
    // line or OPTIONS needs a window and gets None, even when BOTH is there too.
    const Case cases[] = {
        {"silent sync on a terminal", {QStringLiteral("BOTH")}, none, DisplayChoice::Offscreen},
        {"words in any case, in one argument", {QStringLiteral("caller=ol vcal")}, none, DisplayChoice::Offscreen},
        {"contacts", {QStringLiteral("VCARD")}, none, DisplayChoice::Offscreen},
        {"kill shows nothing", {QStringLiteral("KILL")}, none, DisplayChoice::Offscreen},
        {"the window needs a display", {}, none, DisplayChoice::None},
        {"the options dialog too", {QStringLiteral("OPTIONS")}, none, DisplayChoice::None},
        {"options with both shows the dialog", {QStringLiteral("BOTH"), QStringLiteral("OPTIONS")}, none,
         DisplayChoice::None},
        {"an empty display counts as none", {QStringLiteral("BOTH")}, {QStringLiteral("DISPLAY=")},
         DisplayChoice::Offscreen},
        {"x display", {QStringLiteral("BOTH")}, x, DisplayChoice::AsGiven},
        {"wayland display", {}, {QStringLiteral("WAYLAND_DISPLAY=wayland-0")}, DisplayChoice::AsGiven},
        {"platform given", {}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, DisplayChoice::AsGiven},
        {"platform switch", {QStringLiteral("-platform"), QStringLiteral("vnc")}, none, DisplayChoice::AsGiven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty and not from the system environment, so a display on the machine running
        // the test cannot change the result.
        QProcessEnvironment env;
        // The name is the part before the equals sign and the value the part after it. DISPLAY=
        // therefore inserts the variable with an empty value, which is a different input from
        // leaving it out.
        for (const QString& pair : c.environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        EXPECT_EQ(Main_Modul::chooseDisplay(c.words, env), c.choice);
    }
}

} // namespace
