// Choosing the language at start, loading the library, and the English
// fallback with its one report.

#include "pelmora/foundation/allgemein_language.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_locale.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/locale/localeinfo.h"
#include "platform/resources/resources.h"
#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

namespace {

const QString kEnglishPath = QStringLiteral("c:\\Lng\\PLMRES0809.dll");

class LanguageTest : public testsupport::FreshProgram {
protected:
    // The profile is German, so a test that leaves Sprache empty starts with 0407. No library is
    // written here; a test that needs one writes or installs it.
    void SetUp() override
    {
        FreshProgram::SetUp();
        prog().HomeDir = QStringLiteral("c:");
        prog().UnicodeAPIFlag = -1;
        ErrorsCode::clearReports();
        locale::setProfile(QStringLiteral("de-DE"));
    }
    // A second language: every English text with "de:" before it, less
    // `drop`, with `empty` holding no text.
    static void writeLibrary(const QString& code, int drop = 0, int empty = 0, int tooLong = 0)
    {
        QHash<uint32_t, QString> table;
        for (auto it = LanguageTexts::english().begin(); it != LanguageTexts::english().end(); ++it)
            table.insert(it.key(), QStringLiteral("de:") + it.value());
        table.remove(static_cast<uint32_t>(drop));
        if (empty)
            table[static_cast<uint32_t>(empty)].clear();
        if (tooLong)
            table[static_cast<uint32_t>(tooLong)] = QString(3000, u'x');
        ASSERT_TRUE(platform::writeFileAtomically(
            platform::mapPath(QStringLiteral("c:\\Lng\\PLMRES") + code + QStringLiteral(".dll")),
            resources::writeStringTable(table)));
    }
    // Text 956 is checked by itself because it is put together from two entries, 956 and 957, with
    // a line break between them. Comparing it with the table's 956 alone would fail.
    static bool allEnglish()
    {
        const auto& t = prog().LanguageTexts;
        for (int id : LanguageTexts::variableIds())
            if (t[id] != LanguageTexts::english().value(static_cast<uint32_t>(id)))
                return false;
        return t[956] ==
               QStringLiteral("There are active processes or there are active windows.\r\nClose anyway?");
    }
};

// The procedure and error number that one expected report must carry; the module is the same for
// all and is checked in the loop.
struct Report {
    const char* proc;
    int number;
};

TEST_F(LanguageTest, StartLanguageAndFallbackCases)
{
    const struct {
        const char* name;
        const char* sprache;
        const char* profile;
        const char* library; // code of the library written, "" for none
        int drop, empty;
        const char* sprachAfter;
        // A library is used whole or not at all: one missing or empty text means 1814 and English
        // throughout, while a library that cannot be loaded means 126. Text 966 counts as needed
        // although it is not kept. An empty or one-character Sprache is replaced by the user's
        // language, with a sort id left out, so de-DE_phoneb still gives 0407. The code 0c0a fails
        // although its library was written, as lower-case letters are not accepted.
        std::vector<Report> reports;
    } cases[] = {
        {"library of the code", "0407", "en-US", "0407", 0, 0, "0407", {}},
        {"missing library", "0407", "de-DE", "", 0, 0, "0809", {{"LoadLibraryC", 126}}},
        {"library lacks a text", "0407", "de-DE", "0407", 500, 0, "0809", {{"set_str_variable_Res", 1814}}},
        {"library lacks 966", "0407", "de-DE", "0407", 966, 0, "0809", {{"set_str_variable_Res", 1814}}},
        {"library lacks 959", "0407", "de-DE", "0407", 959, 0, "0809", {{"set_str_variable_Res", 1814}}},
        {"library with an empty text",
         "0407",
         "de-DE",
         "0407",
         0,
         972,
         "0809",
         {{"set_str_variable_Res", 1814}}},
        {"unused ids need not be there", "0407", "de-DE", "0407", 456, 0, "0407", {}},
        {"empty code: the user's language", "", "es-ES", "0C0A", 0, 0, "0C0A", {}},
        {"one character: the user's language", "x", "de-DE", "0407", 0, 0, "0407", {}},
        {"locale id with a sort id", "", "de-DE_phoneb", "0407", 0, 0, "0407", {}},
        {"code of three characters", "07F", "de-DE", "07F", 0, 0, "07F", {}},
        {"lower-case code", "0c0a", "de-DE", "0c0a", 0, 0, "0809", {{"LoadLibraryC", 126}}},
        {"path in the code", "..\\x", "de-DE", "", 0, 0, "0809", {{"LoadLibraryC", 126}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh start, so the fixture is taken down and set up by hand. The pairs
        // still match, since the test framework calls SetUp before the test and TearDown after it.
        TearDown();
        SetUp();
        // Has to follow SetUp, which sets the German profile again.
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(c.profile)));
        prog().Sprache = QString::fromLatin1(c.sprache);
        if (*c.library)
            writeLibrary(QString::fromLatin1(c.library), c.drop, c.empty);
        // A language whose library is not there at all is told in a sentence.
        if (!*c.library && SprachenStrings::isLanguageCode(prog().Sprache))
            expectBox(QStringLiteral("are not installed"));
        Allgemein::setStartLanguage();
        // An announced box that never came would still be pending here.
        EXPECT_EQ(boxes.pending(), 0u);

        const QString after = QString::fromLatin1(c.sprachAfter);
        EXPECT_EQ(prog().Sprache, after);
        // After the fallback the path names the 0809 library even though no such file was written;
        // the texts then come from the built-in table.
        EXPECT_EQ(prog().LanguageLibraryPath,
                  QStringLiteral("c:\\Lng\\PLMRES") + after + QStringLiteral(".dll"));
        const auto& reports = ErrorsCode::reports();
        ASSERT_EQ(reports.size(), c.reports.size());
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].modul, QStringLiteral("SprachenStrings"));
            EXPECT_EQ(reports[i].proc, QString::fromLatin1(c.reports[i].proc));
            EXPECT_EQ(reports[i].error.Number, c.reports[i].number);
        }
        const bool english = after == u"0809";
        EXPECT_EQ(allEnglish(), english);
        if (!english) {
            EXPECT_EQ(prog().LanguageTexts[480], QStringLiteral("de:Description:"));
            // Both halves carry "de:", which shows that each was read from the library before they
            // were joined.
            EXPECT_EQ(prog().LanguageTexts[956],
                      QStringLiteral("de:There are active processes or there are active "
                                     "windows.\r\nde:Close anyway?"));
        }
        // English in every language.
        EXPECT_EQ(prog().LanguageTexts[969], QStringLiteral("All important days will be deleted"));
    }
}

TEST_F(LanguageTest, MissingLibraryIsReportedOnceAndEnglishIsSaved)
{
    const QString path = QStringLiteral("c:\\Lng\\PLMRES0407.dll");
    // The user reads one plain sentence, in English as the texts will be,
    // naming the language, and the missing file on a line of its own.
    const QString told = QStringLiteral("The German texts (language 0407) are not installed, so Pelmora shows its "
                                        "texts in English. This file is missing:\n") +
                         path;
    expectBox(told);
    prog().Sprache = QStringLiteral("0407");
    Allgemein::setStartLanguage();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, told);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Pelmora"));
    EXPECT_EQ(boxes.shown()[0].answers(), std::vector<int>{msgbox::vbOK});
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    const auto& r = ErrorsCode::reports()[0];
    // Texts are still empty at the first load: the description is the path.
    EXPECT_EQ(r.error.Description, path);
    EXPECT_EQ(r.error.Source, QStringLiteral("LoadLibraryC"));
    EXPECT_EQ(r.extra, path);
    EXPECT_EQ(prog().LanguageTexts[449], QStringLiteral("Pelmora"));

    ASSERT_TRUE(Registry_funktions::RegValCreate());
    // Saving the settings after the fallback must store the language in use, 0809, and not the
    // 0407 that was asked for.
    ASSERT_TRUE(Registry_funktions::RegValSet(true));
    Registry_funktions::RegVariant v;
    ASSERT_TRUE(Registry_funktions::RegValGetChecked(Registry_funktions::HKEY_LOCAL_MACHINE,
                                                     Registry_funktions::SettingsKey,
                                                     QStringLiteral("Sprache"), v));
    EXPECT_EQ(Registry_funktions::RegTextTrim(Registry_funktions::RegText(v)), QStringLiteral("0809"));

    // A later load names the failure in the language loaded before.
    expectBox(told);
    // The fallback has moved the path to the English library, so it is set back to the missing
    // file. Sprache is 0809 by now, yet the sentence still names German and 0407, as the path
    // does.
    prog().LanguageLibraryPath = path;
    SprachenStrings::LoadLanguageTexts();
    ASSERT_EQ(ErrorsCode::reports().size(), 2u);
    EXPECT_EQ(ErrorsCode::reports()[1].error.Description,
              QStringLiteral("Cannot load Resource DLL: ") + path);

    // Once the English library is installed, the next start loads it quietly.
    ASSERT_TRUE(LanguageTexts::installEnglishLibrary(prog().HomeDir));
    ErrorsCode::clearReports();
    // Without this the texts left from the fallback would satisfy allEnglish() even if the load
    // did nothing.
    prog().LanguageTexts.clear();
    Allgemein::setStartLanguage();
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(allEnglish());
    EXPECT_EQ(prog().LanguageLibraryPath, kEnglishPath);
}

TEST_F(LanguageTest, LibraryTextsByModelAndByCallKind)
{
    // Text 451 is written with 3000 characters. Both kinds of call, wide and 8-bit, must cut it to
    // 2047 without a report.
    writeLibrary(QStringLiteral("0407"), 0, 0, 451);
    const struct {
        const char* model;
        int16_t unicode;
        const char* text948;
    } cases[] = {
        {"KV62", -1, "de:https://www.orvanta.example/kv62"},
        {"kv62", -1, "de:https://www.orvanta.example/pelmora"},
        {"", 0, "de:https://www.orvanta.example/pelmora"},
        {"KV62", 0, "de:https://www.orvanta.example/kv62"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.unicode ? " wide" : " 8-bit"));
        prog().MobileModel = QString::fromLatin1(c.model);
        prog().UnicodeAPIFlag = c.unicode;
        // Set again in each turn, so that every start asks for the German library whatever the
        // turn before left in Sprache.
        prog().Sprache = QStringLiteral("0407");
        Allgemein::setStartLanguage();
        EXPECT_TRUE(ErrorsCode::reports().empty());
        EXPECT_EQ(prog().LanguageTexts[959], QString::fromLatin1(c.text948));
        EXPECT_EQ(prog().LanguageTexts[451], QString(2047, u'x'));
        EXPECT_EQ(prog().LanguageTexts[616], QStringLiteral("de:English"));
        EXPECT_EQ(prog().LanguageTexts[966], QString()); // read, not kept
    }
    // The fallback follows the model too.
    prog().MobileModel = QStringLiteral("KV62");
    // Fills in the built-in texts directly, with no library involved. KV62 must get its own
    // address here too, now without the "de:".
    SprachenStrings::SetDefaultTexts();
    EXPECT_EQ(prog().LanguageTexts[948], QStringLiteral("https://www.orvanta.example/kv62"));
}

TEST_F(LanguageTest, LocaleBoxLabelsComeFromTheLanguageTexts)
{
    ASSERT_TRUE(LanguageTexts::installEnglishLibrary(prog().HomeDir));
    // The user's language (German) is not installed: English is used.
    expectBox(QStringLiteral("are not installed"));
    Allgemein::setStartLanguage();
    // Makes a locale query fail with 87. The labels "Number:" and "Description:" in the box are
    // language texts, so a language has to be loaded before this point.
    locale::failQuery(1, 87);
    expectBox(QStringLiteral("Number:87\r\nDescription:"));
    Registry_funktions::RegDateTimeFormatGet();
    // Lifts the fault, so that it cannot disturb later locale queries.
    locale::clearFaults();
}

TEST_F(LanguageTest, BuiltInTableHoldsEveryIdALibraryNeeds)
{
    const auto& english = LanguageTexts::english();
    // The sum works out: 487 single ids, the two pairs 948/959 and 956/957, and 966, which is read
    // but not kept, make 492 entries. A new text changes this number and usually the next one.
    EXPECT_EQ(english.size(), 492);
    // 489 variables: 487 of one id each, and 948/959 and 956/957.
    EXPECT_EQ(LanguageTexts::variableIds().size(), 487u);
    for (int id : {948, 957, 959, 966, 967, 970})
        EXPECT_TRUE(english.contains(static_cast<uint32_t>(id))) << id;
    EXPECT_EQ(english.value(949), QStringLiteral("Cannot load Resource DLL: "));
    // Nothing uses 456, so the table has no entry for it. That is why the start case that drops
    // 456 from the library still loads German.
    EXPECT_FALSE(english.contains(456));
}

} // namespace
