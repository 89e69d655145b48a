/*
 * Moves the program's settings between the registry and the program state. Loading treats each
 * value as a step of its own, with a default for a missing one, so one bad value does not stop the
 * rest; a few defaults build on values loaded earlier, which fixes their order. Saving runs in
 * sequence and ends at the first value that is refused, leaving the earlier ones written. A save
 * needs the keys to exist, so they have to be created first. The main window, when one is set,
 * supplies the geometry for both directions.
 */
#include "pelmora/foundation/registry_funktions_settings.h"

#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"

#include <functional>

namespace Registry_funktions {

namespace {

// Not owned: nothing here deletes it. Null means no window, and each use tests for that.
SettingsWindow* g_settingsWindow = nullptr;

void failureBox(const QString& operation, const vb::Error& error, const QString& item)
{
    const auto& p = prog();
    const auto& t = p.LanguageTexts;
    const QString crlf = QStringLiteral("\r\n");
    const QString prompt = t[482] + QString::number(error.Number) + crlf + t[480] + error.Description + crlf +
                           t[483] + p.AppTitle + u':' + operation + crlf + item;
    msgbox::MsgBox(prompt, msgbox::vbExclamation | msgbox::vbOKOnly,
                   t[481] + error.Source + u':' + operation);
}

// One step of the load: a run-time error leaves the variable as it was.
template <class F> void step(F&& f)
{
    try {
        // Steps assign their variable last or after a default, so a conversion that raises does
        // not disturb the settings that follow.
        f();
    } catch (...) {
    }
}

bool readSetting(const char* name, RegVariant& value)
{
    // A missing key, a missing value and a failed read all answer false, so callers treat them
    // alike and use the default.
    return RegValGetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QString::fromLatin1(name), value);
}

// Rule 1: the leading number, rounded to 16 bits.
void loadNumber(const char* name, int16_t& var, int16_t fallback,
                const std::function<void(int16_t&)>& repair = {})
{
    step([&] {
        RegVariant v;
        if (!readSetting(name, v)) {
            // The fallback bypasses `repair`, so a missing value and a stored 0 can end up
            // different.
            var = fallback;
            return;
        }
        // RegText turns a REG_DWORD into digits before Val reads them: a saved -1 is stored as
        // 0xFFFFFFFF, comes back as the 32-bit integer -1, then as "-1" and again as -1.
        var = vb::CInt(vb::Val(RegText(v)));
        if (repair)
            repair(var);
    });
}

// Rule 2: the whole value as one number (the window geometry).
void loadWindowNumber(const char* name, int32_t& var, double fallback)
{
    step([&] {
        RegVariant v;
        if (!readSetting(name, v)) {
            var = vb::CLng(fallback);
            return;
        }
        // There is no Val here, so leading digits alone are not enough: a text that CLng cannot
        // convert raises, and the variable keeps its old value.
        var = vb::CLng(RegText(v));
    });
}

// Rule 3: a text, trimmed.
void loadText(const char* name, QString& var, const QString& fallback,
              const std::function<void(QString&)>& repair = {})
{
    step([&] {
        RegVariant v;
        if (!readSetting(name, v)) {
            var = fallback;
            return;
        }
        // RegValueRead hands over the stored NUL as well. It is cut off before `repair` runs, so
        // the lengths tested there count real characters only.
        var = RegTextTrim(RegText(v));
        if (repair)
            repair(var);
    });
}

// Rule 4: a day number; anything else is ignored, and 0 becomes today.
void loadDate(const char* name, oledate::Date& var)
{
    step([&] {
        RegVariant v;
        if (!readSetting(name, v)) {
            var = oledate::Today();
            return;
        }
        double day = 0;
        // A text that is no number, or a day out of range, leaves `var` alone; it then becomes
        // today only if it was 0 already.
        if (vb::parseNumber(RegTextTrim(RegText(v)), day) && oledate::inRange(day))
            var = day;
        if (var == 0)
            var = oledate::Today();
    });
}

QString defaultSyncWindow()
{
    const oledate::Date today = oledate::Today();
    // Two dates with a tab between them, one week apart: on 5 May, the texts for 5 May and 12 May.
    return oledate::CStr(today) + u'\t' + oledate::CStr(oledate::DateAdd(QStringLiteral("ww"), 1, today));
}

} // namespace

void setSettingsWindow(SettingsWindow* window)
{
    // Static, so a single ClearOnReset is made, on the first call, however often the window is
    // changed.
    static const ClearOnReset clear([] { g_settingsWindow = nullptr; });
    g_settingsWindow = window;
}

SettingsWindow* settingsWindow()
{
    return g_settingsWindow;
}

// Goes from the suite key down to the settings key and stops at the first that can neither be
// found nor made. RegKeyEnsure has then shown its own box already; the one here adds which key it
// was.
bool RegValCreate()
{
    const struct {
        const QString& key;
        const char* className;
    } keys[] = {{SuiteKey, "Orvanta"}, {ProgramKey, "PLM"}, {SettingsKey, "ReadOnStart"}};
    for (const auto& k : keys) {
        const QString className = QString::fromLatin1(k.className);
        if (!RegKeyEnsure(HKEY_LOCAL_MACHINE, k.key, className)) {
            failureBox(QStringLiteral("RegValCreate"), vb::Error(), className);
            return false;
        }
    }
    return true;
}

void RegValGet()
{
    auto& p = prog();
    // Sizes are in twips, 15 to the pixel. Without a window the screen is 15360 by 11520, which
    // makes the defaults below 9216 wide, 5760 high, 2880 from the top and 3840 from the left.
    const double screenW = g_settingsWindow ? g_settingsWindow->screenWidth() : 1024 * 15;
    const double screenH = g_settingsWindow ? g_settingsWindow->screenHeight() : 768 * 15;
    const auto zeroBecomes = [](int16_t value) {
        // Captured by value, because the returned repair is used after this call has ended.
        return [value](int16_t& v) {
            if (v == 0)
                v = value;
        };
    };

    step([&] {
        RegVariant unused;
        readSetting("ActiveAPP", unused);
        p.ContactsViewFlag = 0;
    });
    loadNumber("WindowState", p.WindowState, 0);
    loadWindowNumber("Width", p.Width, g_settingsWindow ? g_settingsWindow->openingWidth() : screenW * 0.6);
    loadWindowNumber("Height", p.Height, g_settingsWindow ? g_settingsWindow->openingHeight() : screenH * 0.5);
    loadWindowNumber("Top", p.Top, g_settingsWindow ? g_settingsWindow->openingTop() : screenH / 4);
    loadWindowNumber("Left", p.Left, g_settingsWindow ? g_settingsWindow->openingLeft() : screenW / 4);
    // Has to follow Width, since its default is 15 percent of the width just loaded: 9216 gives
    // 1382.4, stored as 1382.
    loadWindowNumber("Button_Width", p.Button_Width, p.Width * 0.15);
    loadNumber("Autodel", p.Autodel, 0);
    loadNumber("Sync", p.Sync, 0);
    loadText("Sprache", p.Sprache, QString(), [](QString& s) { s = s.left(4); });
    loadDate("DelDate", p.DelDate);
    loadNumber("ReadOnStart", p.ReadOnStart, 0);
    loadNumber("ReadOnStartvCard", p.ReadOnStartvCard, 0);
    loadNumber("DelOption", p.DelOption, 0);
    // Missing and 0 both give 64 here. Val yields 0 for a text without a leading number, so such a
    // text is repaired to 64 too.
    loadNumber("DelTermine", p.DelTermine, 64, zeroBecomes(64));
    loadNumber("DelAnzahl", p.DelAnzahl, 0);
    loadNumber("DelSerie", p.DelSerie, 0);
    loadNumber("SyncTyp", p.SyncTyp, 2, zeroBecomes(2));
    loadNumber("SyncTermine", p.SyncTermine, 64, zeroBecomes(64));
    loadNumber("SyncZeitraum", p.SyncZeitraum, 3, zeroBecomes(3));
    loadNumber("SyncAlarmAnzahl", p.SyncAlarmAnzahl, 0);
    loadDate("SyncEintraegeab", p.SyncEintraegeab);
    loadNumber("SyncTageWochenMonate", p.SyncTageWochenMonate, 1);
    // A missing value gets the plain one-week window; a stored text of two characters or fewer
    // gets the same window with a space and the time 23:59:59 added.
    loadText("SyncEintraegevonbis", p.SyncEintraegevonbis, defaultSyncWindow(), [](QString& s) {
        if (s.size() <= 2)
            s = defaultSyncWindow() + u' ' + oledate::CStr(oledate::TimeSerial(23, 59, 59));
    });
    // The two defaults differ: a missing value gives 1, a stored 0 gives 7.
    loadNumber("SyncnaechstenAnzahl", p.SyncnaechstenAnzahl, 1, zeroBecomes(7));
    loadNumber("SaveTyp", p.SaveTyp, 1);
    loadText("FormFont", p.FormFont, QString());
    step([&] {
        RegVariant v;
        // Val's result is used without the CInt of loadNumber, so no rounding to a 16-bit integer
        // happens at this point.
        p.FormFontSize = readSetting("FormFontSize", v) ? vb::Val(RegText(v)) : 8;
    });
    loadNumber("FormFontIndex", p.FormFontIndex, -1);
    loadNumber("FormFontSizeIndex", p.FormFontSizeIndex, 0);
    loadText("FolderParent", p.FolderParent, QString());
    loadText("FolderName", p.FolderName, QString());
    loadText("FolderEntryID", p.FolderEntryID, QString());
    // An ID shorter than 100 characters is dropped and reads as if none had been stored.
    loadText("FolderStoreID", p.FolderStoreID, QString(), [](QString& s) {
        if (s.size() < 100)
            s.clear();
    });
    loadNumber("freeMobileEntries", p.freeMobileEntries, 0);
    // Tests for less than 1 rather than for 0, so negative numbers are replaced by 6 as well.
    loadNumber("DateRange", p.DateRange, 6, [](int16_t& v) {
        if (v < 1)
            v = 6;
    });
    step([&] {
        // Derived, not stored, so it must come after DateRange: with 6 on 1 May the window ends on
        // 7 May at 23:59:59.
        p.SyncWindowEnd = oledate::DateAdd(QStringLiteral("d"), p.DateRange, oledate::Today()) +
                          oledate::TimeSerial(23, 59, 59);
    });
    loadText("HomeDir", p.HomeDir, QStringLiteral("c:"));
    step([&] {
        // The current user's port wins over the machine's.
        p.PORT = QStringLiteral("COM1");
        RegVariant v;
        // The second read happens only if the first fails; if both do, COM1 set above stays.
        if (RegValGetChecked(HKEY_CURRENT_USER, SuiteKey, QStringLiteral("PORT"), v) ||
            RegValGetChecked(HKEY_LOCAL_MACHINE, SuiteKey, QStringLiteral("PORT"), v))
            p.PORT = RegTextTrim(RegText(v));
    });
    step([&] {
        // A different variable from PORT, told apart by case alone, and read from the program key
        // instead of the suite key.
        p.Port = QStringLiteral("COM1");
        RegVariant v;
        if (RegValGetChecked(HKEY_LOCAL_MACHINE, ProgramKey, QStringLiteral("Port"), v))
            p.Port = RegTextTrim(RegText(v));
    });
    loadNumber("MaxError", p.MaxError, 0);
}

// Nothing is rolled back: when it answers false, the values before the refused one are already in
// the registry. With `skipPort` the suite's PORT is left untouched.
bool RegValSet(bool skipPort)
{
    auto& p = prog();
    struct Item {
        const char* name;
        RegVariant value;
        // Items that name no key go to the settings key; PORT is the one that names another.
        const QString* key = &SettingsKey;
    };
    // Stops at the first value the registry does not take, with the box.
    const auto write = [](std::initializer_list<Item> items) {
        for (const Item& item : items) {
            const QString name = QString::fromLatin1(item.name);
            // Also false when the key itself is missing, as the checked write does not create it.
            if (!RegValSetChecked(HKEY_LOCAL_MACHINE, *item.key, name, item.value)) {
                failureBox(QStringLiteral("RegValSet"), vb::Error(), name);
                return false;
            }
        }
        return true;
    };
    try {
        // Copied before the list below is built, because the list takes the values as they are at
        // that moment.
        p.ActiveAPP = p.ContactsViewFlag;
        // The two dates are wrapped in RegDate so that they are stored as whole day numbers, the
        // form loadDate reads: 45000.9 is written as 45000.
        if (!write({{"ReadOnStart", p.ReadOnStart},
                    {"ReadOnStartvCard", p.ReadOnStartvCard},
                    {"Autodel", p.Autodel},
                    {"Sync", p.Sync},
                    {"Sprache", p.Sprache},
                    {"DelDate", RegDate{p.DelDate}},
                    {"DelOption", p.DelOption},
                    {"DelTermine", p.DelTermine},
                    {"DelAnzahl", p.DelAnzahl},
                    {"DelSerie", p.DelSerie},
                    {"SyncTyp", p.SyncTyp},
                    {"SyncTermine", p.SyncTermine},
                    {"SyncZeitraum", p.SyncZeitraum},
                    {"SyncAlarmAnzahl", p.SyncAlarmAnzahl},
                    {"SaveTyp", p.SaveTyp},
                    {"SyncEintraegeab", RegDate{p.SyncEintraegeab}},
                    {"SyncTageWochenMonate", p.SyncTageWochenMonate},
                    {"SyncEintraegevonbis", p.SyncEintraegevonbis},
                    {"SyncnaechstenAnzahl", p.SyncnaechstenAnzahl},
                    {"FormFont", p.FormFont},
                    {"FormFontSize", p.FormFontSize},
                    {"FormFontIndex", p.FormFontIndex},
                    {"FormFontSizeIndex", p.FormFontSizeIndex},
                    {"FolderParent", p.FolderParent},
                    {"FolderName", p.FolderName},
                    {"FolderEntryID", p.FolderEntryID},
                    {"FolderStoreID", p.FolderStoreID},
                    {"freeMobileEntries", p.freeMobileEntries},
                    {"DateRange", p.DateRange},
                    {"ActiveAPP", p.ActiveAPP}}))
            return false;

        // Minimised or maximised, the last normal geometry is kept.
        const int16_t state = g_settingsWindow ? g_settingsWindow->windowState() : p.WindowState;
        if (g_settingsWindow && state == 0) {
            // These change the program state itself, so the new geometry stays there even if the
            // write below is refused.
            p.Width = vb::CLng(g_settingsWindow->width());
            p.Height = vb::CLng(g_settingsWindow->height());
            p.Top = vb::CLng(g_settingsWindow->top());
            p.Left = vb::CLng(g_settingsWindow->left());
        }
        // `state` comes straight from the window when there is one; the WindowState held in the
        // program state is not updated by a save.
        if (!write({{"WindowState", state},
                    {"Width", p.Width},
                    {"Height", p.Height},
                    {"Top", p.Top},
                    {"Left", p.Left},
                    {"Button_Width", p.Button_Width}}))
            return false;
        if (!skipPort && !write({{"PORT", p.PORT, &SuiteKey}}))
            return false;
        return write({{"MaxError", p.MaxError}});
    } catch (...) {
        // Refused writes are reported inside `write`; an exception belongs to no single value, so
        // the item stays empty.
        failureBox(QStringLiteral("RegValSet"), vb::toError(std::current_exception()), QString());
        return false;
    }
}

// Overwrites the Port that RegValGet loads from the program key, so whichever of the two runs last
// decides it. The answer is true even when COM1 had to stand in for a missing value.
bool GetATCPort()
{
    RegVariant v;
    prog().Port = RegValGetChecked(HKEY_LOCAL_MACHINE, SuiteKey, QStringLiteral("Port"), v)
                      ? RegTextTrim(RegText(v))
                      : QStringLiteral("COM1");
    return true;
}

} // namespace Registry_funktions
