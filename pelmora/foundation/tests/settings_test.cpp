// The settings store: keys at first start, defaults, conversions and repairs
// on load, the save and its refusals, and the two port values.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/conversions.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <functional>

using namespace Registry_funktions;

namespace {

// The sizes are in twips, 15 to a pixel, so the screen measures 28800 by 16200. The first start's
// default window follows from it: 17280 is 60 percent of the width, 8100 half the height, 4050 and
// 7200 a quarter of each. The fractions in height, top and left are there to show how the save
// rounds.
struct FakeWindow : SettingsWindow {
    double screenWidth() const override { return 1920 * 15; }
    double screenHeight() const override { return 1080 * 15; }
    int16_t windowState() const override { return state; }
    double width() const override { return w; }
    double height() const override { return 9000.4; }
    double top() const override { return 1500.5; }
    double left() const override { return 2500.5; }
    // State and width can be changed by a test; 0 is a normal window, for which the save takes the
    // geometry from here.
    int16_t state = 0;
    double w = 20000;
};

class SettingsTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        // The German profile gives dates the form 10.03.2026, and the fixed clock makes the
        // defaults that depend on today repeatable.
        locale::setProfile(QStringLiteral("de-DE"));
        setNow(QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
        // The settings code holds a bare pointer to this member, so TearDown takes it back before
        // the fixture is destroyed.
        setSettingsWindow(&window);
        today = oledate::DateSerial(2026, 3, 10);
    }
    void TearDown() override
    {
        setSettingsWindow(nullptr);
        FreshProgram::TearDown();
    }
    // Puts a value straight into the registry, past RegValSet, so a test can use types and
    // contents that a save would not produce.
    static void store(uint32_t root, const QString& key, const QString& name, uint32_t type,
                      const QByteArray& data)
    {
        registrytesting::setRegistryValue(key, name, type, data, root);
    }
    static QByteArray sz(const QString& text) { return registrytesting::textBytes(text); }
    // A negative number keeps its bit pattern: -3 is stored as 4294967293 and has to come back as
    // -3.
    static QByteArray dword(int32_t n) { return registrytesting::dwordBytes(static_cast<uint32_t>(n)); }
    // Numbers and texts both come back as text, so a stored 1 compares as "1". The marker for a
    // missing value keeps it apart from a stored empty text, a difference the tests of failed
    // saves rely on.
    static QString stored(uint32_t root, const QString& key, const QString& name)
    {
        RegVariant v;
        return RegValueRead(root, key, name, v) ? RegTextTrim(RegText(v)) : QStringLiteral("<missing>");
    }
    // The range of dates kept as one text, with a tab between first and last day. The default has
    // no time; the text that replaces a damaged one ends at 23:59:59, hence the flag.
    QString window1Week(bool withTime) const
    {
        return oledate::CStr(today) + u'\t' + oledate::CStr(today + 7) +
               (withTime ? QStringLiteral(" 23:59:59") : QString());
    }

    FakeWindow window;
    // The same day as the fixed clock, without its 14:30.
    oledate::Date today = 0;
};

// A variable as text: numbers with all their digits.
template <class T> QString txt(const T& v)
{
    // 15 significant digits keep the seconds of a date with time, where the day number takes five
    // digits before the point. Texts pass through unchanged.
    if constexpr (std::is_arithmetic_v<T>)
        return QString::number(static_cast<double>(v), 'g', 15);
    else
        return v;
}

// Every variable as text, for the tables below.
const std::map<QString, std::function<QString(const ProgramState&)>>& getters()
{
    // Built once and shared by the tests. The program state is passed in at each call and not
    // captured, so the entries stay usable after a reset.
    static const std::map<QString, std::function<QString(const ProgramState&)>> g = [] {
        std::map<QString, std::function<QString(const ProgramState&)>> m;
// The name serves both as the key and as the member, so the two cannot drift apart and a misspelt
// one does not compile.
#define PLM_GETTER(name) m[QStringLiteral(#name)] = [](const ProgramState& p) { return txt(p.name); }
        PLM_GETTER(WindowState);
        PLM_GETTER(Width);
        PLM_GETTER(Height);
        PLM_GETTER(Top);
        PLM_GETTER(Left);
        PLM_GETTER(Button_Width);
        PLM_GETTER(Autodel);
        PLM_GETTER(Sync);
        PLM_GETTER(Sprache);
        PLM_GETTER(DelDate);
        PLM_GETTER(ReadOnStart);
        PLM_GETTER(ReadOnStartvCard);
        PLM_GETTER(DelOption);
        PLM_GETTER(DelTermine);
        PLM_GETTER(DelAnzahl);
        PLM_GETTER(DelSerie);
        PLM_GETTER(SyncTyp);
        PLM_GETTER(SyncTermine);
        PLM_GETTER(SyncZeitraum);
        PLM_GETTER(SyncAlarmAnzahl);
        PLM_GETTER(SyncEintraegeab);
        PLM_GETTER(SyncTageWochenMonate);
        PLM_GETTER(SyncEintraegevonbis);
        PLM_GETTER(SyncnaechstenAnzahl);
        PLM_GETTER(SaveTyp);
        PLM_GETTER(FormFont);
        PLM_GETTER(FormFontSize);
        PLM_GETTER(FormFontIndex);
        PLM_GETTER(FormFontSizeIndex);
        PLM_GETTER(FolderParent);
        PLM_GETTER(FolderName);
        PLM_GETTER(FolderEntryID);
        PLM_GETTER(FolderStoreID);
        PLM_GETTER(freeMobileEntries);
        PLM_GETTER(DateRange);
        PLM_GETTER(HomeDir);
        // PORT and Port are two variables that differ in case alone. The map compares case, so
        // both have an entry.
        PLM_GETTER(PORT);
        PLM_GETTER(Port);
        PLM_GETTER(MaxError);
        PLM_GETTER(ContactsViewFlag);
        PLM_GETTER(SyncWindowEnd);
#undef PLM_GETTER
        return m;
    }();
    return g;
}

TEST_F(SettingsTest, FirstStartCreatesTheKeysAndLoadsEveryDefault)
{
    // Set to a value other than the default, so the 0 expected below proves that the load assigns
    // it.
    prog().ContactsViewFlag = 1;
    EXPECT_TRUE(RegValCreate());
    const auto keys = registry::dump();
    // Asserted because the next lines index the list. Parents come before their children, so the
    // three keys with a class name are at 2, 3 and 4.
    ASSERT_EQ(keys.size(), 5); // Software, Orvanta, the suite, program and settings keys
    const QString base = QStringLiteral("HKEY_LOCAL_MACHINE\\");
    EXPECT_EQ(keys[2].path, base + SuiteKey);
    EXPECT_EQ(keys[2].className, QStringLiteral("Orvanta"));
    EXPECT_EQ(keys[3].path, base + ProgramKey);
    EXPECT_EQ(keys[3].className, QStringLiteral("PLM"));
    EXPECT_EQ(keys[4].path, base + SettingsKey);
    EXPECT_EQ(keys[4].className, QStringLiteral("ReadOnStart"));
    for (const auto& k : keys)
        EXPECT_TRUE(k.values.isEmpty()) << k.path.toStdString();
    // Keys that already exist count as success, not as a failure to create them.
    EXPECT_TRUE(RegValCreate()); // a second start finds them

    RegValGet();
    // No values are stored yet, so all of these are the load's own defaults. SyncWindowEnd is
    // worked out from DateRange: 10 March plus 6 days gives 16 March at 23:59:59, so the last day
    // counts in full. The text range is separate and ends after 7 days, on 17 March.
    const struct {
        const char* name;
        QString expected;
    } cases[] = {
        {"WindowState", "0"},
        {"Width", "17280"},
        {"Height", "8100"},
        {"Top", "4050"},
        {"Left", "7200"},
        {"Button_Width", "2592"},
        {"Autodel", "0"},
        {"Sync", "0"},
        {"Sprache", ""},
        {"DelDate", txt(today)},
        {"ReadOnStart", "0"},
        {"ReadOnStartvCard", "0"},
        {"DelOption", "0"},
        {"DelTermine", "64"},
        {"DelAnzahl", "0"},
        {"DelSerie", "0"},
        {"SyncTyp", "2"},
        {"SyncTermine", "64"},
        {"SyncZeitraum", "3"},
        {"SyncAlarmAnzahl", "0"},
        {"SyncEintraegeab", txt(today)},
        {"SyncTageWochenMonate", "1"},
        {"SyncEintraegevonbis", window1Week(false)},
        {"SyncnaechstenAnzahl", "1"},
        {"SaveTyp", "1"},
        {"FormFont", ""},
        {"FormFontSize", "8"},
        {"FormFontIndex", "-1"},
        {"FormFontSizeIndex", "0"},
        {"FolderParent", ""},
        {"FolderName", ""},
        {"FolderEntryID", ""},
        {"FolderStoreID", ""},
        {"freeMobileEntries", "0"},
        {"DateRange", "6"},
        {"HomeDir", "c:"},
        {"PORT", "COM1"},
        {"Port", "COM1"},
        {"MaxError", "0"},
        {"ContactsViewFlag", "0"},
        {"SyncWindowEnd", txt(today + 6 + oledate::TimeSerial(23, 59, 59))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getters().at(QString::fromLatin1(c.name))(prog()), c.expected);
    }
    // Compared with a literal as well, because window1Week builds its text with the same date
    // conversion and would share a mistake in it.
    EXPECT_EQ(prog().SyncEintraegevonbis, QStringLiteral("10.03.2026\t17.03.2026"));
}

TEST_F(SettingsTest, StoredValuesAreConvertedAndRepaired)
{
    ASSERT_TRUE(RegValCreate());
    using registry::REG_BINARY;
    using registry::REG_DWORD;
    using registry::REG_EXPAND_SZ;
    using registry::REG_SZ;
    // The two lengths on either side of the limit: 99 characters are dropped as too short, 100 are
    // kept.
    const QString id99(99, u'x'), id100(100, u'x');
    // A stored 0 is not the same as a missing value: SyncnaechstenAnzahl becomes 7 for 0 but 1
    // when absent. Targets convert differently too. " 12abc" gives 12 for SyncAlarmAnzahl, while
    // "12abc" gives 0 for Width; 70000 is too large for the first and becomes 0, while Width takes
    // 57600. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Dates are stored as
    // day numbers, so "37000" is read and "01.02.2003" is replaced by today.
    const struct {
        const char* label;
        const char* name;
        uint32_t type;
        QByteArray data;
        QString expected;
    } cases[] = {
        {"sync type 0", "SyncTyp", REG_DWORD, dword(0), "2"},
        {"sync window kind 0", "SyncZeitraum", REG_DWORD, dword(0), "3"},
        {"unit count 0", "SyncnaechstenAnzahl", REG_DWORD, dword(0), "7"},
        {"date range 0", "DateRange", REG_DWORD, dword(0), "6"},
        {"date range negative", "DateRange", REG_DWORD, dword(-3), "6"},
        {"removal kinds 0", "DelTermine", REG_DWORD, dword(0), "64"},
        {"sync kinds 0", "SyncTermine", REG_DWORD, dword(0), "64"},
        {"store id of 99", "FolderStoreID", REG_SZ, sz(id99), ""},
        {"store id of 100", "FolderStoreID", REG_SZ, sz(id100), id100},
        {"language of five", "Sprache", REG_SZ, sz("04070"), "0407"},
        {"date as date text", "DelDate", REG_SZ, sz("01.02.2003"), txt(today)},
        {"date as number", "DelDate", REG_DWORD, dword(37000), "37000"},
        {"date as number text", "SyncEintraegeab", REG_SZ, sz("37000"), "37000"},
        {"date 0", "SyncEintraegeab", REG_DWORD, dword(0), txt(today)},
        {"date out of range", "SyncEintraegeab", REG_DWORD, dword(99999999), txt(today)},
        {"window of two", "SyncEintraegevonbis", REG_SZ, sz("ab"), window1Week(true)},
        {"window of three", "SyncEintraegevonbis", REG_SZ, sz("abc"), "abc"},
        {"leading number", "SyncAlarmAnzahl", REG_SZ, sz(" 12abc"), "12"},
        {"half to even down", "SyncAlarmAnzahl", REG_SZ, sz("2.5"), "2"},
        {"half to even up", "SyncAlarmAnzahl", REG_SZ, sz("3.5"), "4"},
        {"beyond 16 bits", "SyncAlarmAnzahl", REG_DWORD, dword(70000), "0"},
        {"not a whole number", "Width", REG_SZ, sz("12abc"), "0"},
        {"large screen width", "Width", REG_DWORD, dword(57600), "57600"},
        {"minus one", "WindowState", REG_DWORD, dword(-1), "-1"},
        {"font size text", "FormFontSize", REG_SZ, sz("8.25"), "8.25"},
        {"font size number", "FormFontSize", REG_DWORD, dword(9), "9"},
        {"number as text", "FormFont", REG_DWORD, dword(5), "5"},
        {"expandable text", "FormFont", REG_EXPAND_SZ, sz("%x%"), "%x%"},
        {"bytes without NUL", "FormFont", REG_BINARY, QByteArray("abc"), "abc"},
        {"empty text", "FormFont", REG_SZ, QByteArray(), ""},
        {"home folder", "HomeDir", REG_SZ, sz("d:\\pelmora"), "d:\\pelmora"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Values from earlier cases stay in the registry, so a case checks just its own variable,
        // whose value it has overwritten.
        store(HKEY_LOCAL_MACHINE, SettingsKey, QString::fromLatin1(c.name), c.type, c.data);
        // Without the reset a result left from the previous load could pass for a converted one.
        prog().reset();
        RegValGet();
        EXPECT_EQ(getters().at(QString::fromLatin1(c.name))(prog()), c.expected);
    }
}

TEST_F(SettingsTest, SaveThenLoadReturnsEveryValue)
{
    ASSERT_TRUE(RegValCreate());
    RegValGet();
    auto& p = prog();
    // The values differ from the defaults so that one lost on the way shows up as its default
    // after the reload.
    p.WindowState = 1; // not saved from the variable: the window's state is
    p.Button_Width = 3000;
    p.Autodel = 1;
    p.Sync = 1;
    p.Sprache = QStringLiteral("0407");
    p.DelDate = today + 0.75; // evening: the day stays
    p.ReadOnStart = 1;
    p.ReadOnStartvCard = 1;
    p.DelOption = 2;
    p.DelTermine = 3;
    p.DelAnzahl = 20;
    p.DelSerie = 1;
    p.SyncTyp = 4;
    p.SyncTermine = 5;
    p.SyncZeitraum = 4;
    p.SyncAlarmAnzahl = 30;
    p.SyncEintraegeab = 37000;
    p.SyncTageWochenMonate = 2;
    p.SyncEintraegevonbis = QStringLiteral("01.01.2026\t31.01.2026");
    p.SyncnaechstenAnzahl = 3;
    p.SaveTyp = 2;
    p.FormFont = QStringLiteral("Größe Sans");
    p.FormFontSize = 8.25;
    p.FormFontIndex = 4;
    p.FormFontSizeIndex = -1;
    p.FolderParent = QStringLiteral("Personal Folders");
    p.FolderName = QStringLiteral("Contacts");
    p.FolderEntryID = QStringLiteral("E1");
    p.FolderStoreID = QString(120, u'S');
    p.freeMobileEntries = 5;
    p.DateRange = 14;
    p.PORT = QStringLiteral("COM4");
    p.MaxError = 3;
    p.ContactsViewFlag = 1;
    // Halves go to the even neighbour here too, so 40000.5 is stored as 40000.
    window.w = 40000.5; // wider than 16 bits of twips
    // False is the options dialog's kind of save, which writes the port as well; with true the
    // changed PORT would not come back.
    ASSERT_TRUE(RegValSet(false));
    // ActiveAPP has no variable in the table of getters, so the comparison below would not notice
    // if it were absent.
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("ActiveAPP")), QStringLiteral("1"));

    // The variables as they stand are the expectation; the lines after the loop replace those that
    // a save and load are meant to change.
    std::map<QString, QString> saved;
    for (const auto& [name, get] : getters())
        saved[name] = get(p);
    // The window wins over the variable: its state is 0 although the variable said 1, and its
    // geometry replaces the loaded defaults.
    saved[QStringLiteral("WindowState")] = QStringLiteral("0");
    saved[QStringLiteral("Width")] = QStringLiteral("40000");
    saved[QStringLiteral("Height")] = QStringLiteral("9000");
    saved[QStringLiteral("Top")] = QStringLiteral("1500"); // half to even
    saved[QStringLiteral("Left")] = QStringLiteral("2500");
    saved[QStringLiteral("DelDate")] = txt(today);
    // The font size is saved as a whole number, so 8.25 comes back as 8, though a text 8.25 in the
    // registry would be read in full.
    saved[QStringLiteral("FormFontSize")] = QStringLiteral("8");
    // The flag is not carried over: whatever it was, a load sets it to 0.
    saved[QStringLiteral("ContactsViewFlag")] = QStringLiteral("0");
    // Not a saved value but derived on load from the saved DateRange of 14.
    saved[QStringLiteral("SyncWindowEnd")] = txt(today + 14 + oledate::TimeSerial(23, 59, 59));

    prog().reset();
    RegValGet();
    // Goes through all getters and not just those set above, so a save that disturbs an untouched
    // setting such as HomeDir is noticed too.
    for (const auto& [name, get] : getters()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(get(prog()), saved[name]);
    }
}

TEST_F(SettingsTest, PortsComeFromTheirKeys)
{
    ASSERT_TRUE(RegValCreate());
    // Three places hold a different port, so the result tells which was read: PORT comes from the
    // user's suite key and Port from the program key.
    store(HKEY_CURRENT_USER, SuiteKey, QStringLiteral("PORT"), registry::REG_SZ, sz("COM3"));
    store(HKEY_LOCAL_MACHINE, SuiteKey, QStringLiteral("PORT"), registry::REG_SZ, sz("COM1"));
    store(HKEY_LOCAL_MACHINE, ProgramKey, QStringLiteral("Port"), registry::REG_SZ, sz("COM7"));
    RegValGet();
    EXPECT_EQ(prog().PORT, QStringLiteral("COM3"));
    EXPECT_EQ(prog().Port, QStringLiteral("COM7"));
    // Replaces the COM7 just loaded, so the order of the two calls decides which port stays. The
    // value was stored as PORT and is found as Port because registry names ignore case.
    EXPECT_TRUE(GetATCPort());
    EXPECT_EQ(prog().Port, QStringLiteral("COM1")); // the machine's suite value, read as "Port"

    // The unload's save leaves the port alone; the options dialog's writes it.
    prog().PORT = QStringLiteral("COM5");
    ASSERT_TRUE(RegValSet(true));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SuiteKey, QStringLiteral("Port")), QStringLiteral("COM1"));
    ASSERT_TRUE(RegValSet(false));
    // The save writes to the machine's suite key alone. The user's COM3 and the program key's COM7
    // are checked to be unchanged, so the new COM5 does not win over COM3 at the next load.
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SuiteKey, QStringLiteral("Port")), QStringLiteral("COM5"));
    EXPECT_EQ(stored(HKEY_CURRENT_USER, SuiteKey, QStringLiteral("PORT")), QStringLiteral("COM3"));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, ProgramKey, QStringLiteral("Port")), QStringLiteral("COM7"));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("HomeDir")),
              QStringLiteral("<missing>"));

    // Without a suite value the phone port falls back.
    prog().reset();
    // The suite key still holds COM5, so the COM1 below can come from the fallback alone. The
    // reset before it removes the COM1 read earlier.
    ASSERT_TRUE(registry::setKeyAccess(HKEY_LOCAL_MACHINE, SuiteKey, registry::Access::Unreadable));
    GetATCPort();
    EXPECT_EQ(prog().Port, QStringLiteral("COM1"));
}

TEST_F(SettingsTest, MinimisedOrMaximisedSaveKeepsTheLoadedGeometry)
{
    ASSERT_TRUE(RegValCreate());
    RegValGet();
    // State 2 is maximised. The window now reports a width of 20000, which must not be stored: the
    // loaded 17280 is written, so the size for the normal state survives, while the state itself
    // is saved as 2.
    window.state = 2;
    ASSERT_TRUE(RegValSet(true));
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"WindowState", "2"}, {"Width", "17280"}, {"Height", "8100"}, {"Top", "4050"}, {"Left", "7200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.value));
    }
}

TEST_F(SettingsTest, RefusedWritesAndKeysShowTheFailureBox)
{
    ASSERT_TRUE(RegValCreate());
    RegValGet();
    SprachenStrings::SetDefaultTexts(); // labels in English
    // Read-only lets the key be opened and refuses the write, so the failure comes at the first
    // value, ReadOnStart, which the box names.
    ASSERT_TRUE(registry::setKeyAccess(HKEY_LOCAL_MACHINE, SettingsKey, registry::Access::ReadOnly));
    // The expected box is announced before the call that shows it.
    expectBox(QStringLiteral("Number:0\r\nDescription:\r\nLocation:Pelmora:RegValSet\r\nReadOnStart"));
    EXPECT_FALSE(RegValSet(false));
    // One box for the whole save: it ends at the first refusal and does not go on to complain
    // about the values after it.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("An error in::RegValSet"));
    EXPECT_EQ(boxes.shown()[0].style, msgbox::vbExclamation);

    // A value that does not fit 32 bits stops the save at that value.
    ASSERT_TRUE(registry::setKeyAccess(HKEY_LOCAL_MACHINE, SettingsKey, registry::Access::Full));
    // The limit is 2147483647. The variable can hold 1e12, so the number fails at its conversion
    // for the registry although the key can be written.
    prog().FormFontSize = 1e12;
    expectBox(QStringLiteral("\r\nFormFontSize"));
    EXPECT_FALSE(RegValSet(false));
    // Shows the order of the save: FormFont comes before the font size and is stored, as an empty
    // text and not missing, while FormFontIndex comes after it and was not reached.
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("FormFont")), QString());
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("FormFontIndex")),
              QStringLiteral("<missing>"));

    // A key that can be neither opened nor made: the registry box, then the
    // failure box naming it; the keys after it are not tried.
    prog().reset();
    ASSERT_TRUE(registry::setKeyAccess(HKEY_LOCAL_MACHINE, ProgramKey, registry::Access::Unreadable));
    expectBox(QStringLiteral("Registry Error 0:   "));
    expectBox(QStringLiteral("0\r\n\r\nPelmora:RegValCreate\r\nPLM")); // texts not loaded yet
    EXPECT_FALSE(RegValCreate());
    // Boxes 0 and 1 belong to the two failed saves above, so this call's boxes are 2 and 3.
    EXPECT_EQ(boxes.shown()[2].style, msgbox::vbOKOnly);
    EXPECT_EQ(boxes.shown()[2].title, QStringLiteral("Pelmora"));
    // The label in front of the colon is empty because the reset removed the texts; with them
    // loaded the title had the form "An error in::RegValSet".
    EXPECT_EQ(boxes.shown()[3].title, QStringLiteral(":RegValCreate"));
}

TEST_F(SettingsTest, ASaveThatFailsPartWayKeepsWhatWasWrittenAndRollsBackTheFailedValue)
{
    // Each value is its own write of the registry file. When the file
    // cannot be written, the registry takes the change back (memory holds
    // what the file holds) and the save stops at that value with the box:
    // the values before it are stored, it and those after keep their old
    // values.
    ASSERT_TRUE(RegValCreate());
    RegValGet();
    // A complete save first, so that the values have old contents to keep; otherwise those not
    // reached would be missing instead of 0.
    ASSERT_TRUE(RegValSet(false));
    SprachenStrings::SetDefaultTexts();
    // The rows stand in the order of the save, with the failure at the fourth. The variable is
    // held by reference, so the loop below can set the program's own variables although the table
    // is const.
    const struct {
        const char* name;
        int16_t& var;
        const char* before;
        const char* after;
    } values[] = {
        {"ReadOnStart", prog().ReadOnStart, "0", "1"},
        {"ReadOnStartvCard", prog().ReadOnStartvCard, "0", "1"},
        {"Autodel", prog().Autodel, "0", "1"},
        {"Sync", prog().Sync, "0", "0"},
        {"DelOption", prog().DelOption, "0", "0"},
    };
    for (const auto& v : values)
        v.var = 1;
    prog().Sprache = QStringLiteral("0407");
    // Three writes go through, ReadOnStart, ReadOnStartvCard and Autodel, and the one for Sync
    // fails. DelOption comes later and is not tried.
    registry::failNext(registry::Operation::Save, registry::ERROR_WRITE_FAULT, 3); // the fourth write
    expectBox(QStringLiteral("Location:Pelmora:RegValSet\r\nSync"));
    EXPECT_FALSE(RegValSet(false));

    // Run twice, before and after the file is read again, to compare memory and file by the same
    // rules.
    const auto check = [&] {
        for (const auto& v : values)
            EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QString::fromLatin1(v.name)),
                      QString::fromLatin1(v.after))
                << v.name;
        // Empty text, not missing: the first save stored it empty, and the new 0407 was not
        // written.
        EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Sprache")), QString());
    };
    check();
    // The file holds the same: read as another process's file.
    QFile file(registry::storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file gets its own bytes back, so the contents do not change. If the registry had kept
    // the failed Sync in memory or let it reach the file, one of the two checks would see a 1.
    ASSERT_TRUE(platform::writeFileAtomically(registry::storePath(), file.readAll()));
    check();

    // The next save writes everything.
    ASSERT_TRUE(RegValSet(false));
    // The planned failure is used up and the variables still hold their new values, so a repeated
    // save completes without setting them again.
    for (const auto& v : values)
        EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QString::fromLatin1(v.name)), QStringLiteral("1"))
            << v.name;
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Sprache")), QStringLiteral("0407"));
}

} // namespace
