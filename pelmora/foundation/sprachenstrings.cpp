#include "pelmora/foundation/sprachenstrings.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_locale.h"
#include "platform/resources/resources.h"
#include "platform/resources/toolkit_language.h"
#include "platform/msgbox/msgbox.h"
#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include <QFileInfo>

namespace SprachenStrings {

namespace {

HelpSetter helpSetter;

void SetHelp(const QString& code)
{
    if (helpSetter)
        helpSetter(code);
}

// The two texts that are put together: 948/959 by the phone model, 956/957
// joined by CR LF.
template <class Get> void fillComposed(LanguageTextTable& t, Get&& get)
{
    t.set(948, get(prog().MobileModel == u"KV62" ? 948 : 959));
    t.set(956, get(956) + QStringLiteral("\r\n") + get(957));
}

// A language library that is not there at all is no error of the
// program: the texts of that language are simply not installed. The user
// reads so in one sentence (the error log still records the failed load);
// a silent run shows no box. False for any other failure.
bool tellNotInstalled(const QString& path)
{
    const QString file = platform::mapPath(path);
    if (file.isEmpty() || QFileInfo::exists(file))
        return false;
    const QString name = QFileInfo(file).completeBaseName();
    const QString code = name.startsWith(QLatin1String("PLMRES"), Qt::CaseInsensitive) ? name.mid(6) : name;
    if (prog().GlobalCommandSilent == 0)
        msgbox::MsgBox(notInstalledText(code, path), msgbox::vbOKOnly | msgbox::vbInformation,
                       LanguageTexts::english().value(449));
    return true;
}

} // namespace

QString notInstalledText(const QString& code, const QString& path)
{
    // The language by its name where it has one; the path on a line of its
    // own, so that the box never breaks it.
    bool isNumber = false;
    const QString name = resources::languageName(code.toUShort(&isNumber, 16));
    const QString language = isNumber && !name.isEmpty()
                                 ? QStringLiteral("The %1 texts (language %2)").arg(name, code)
                                 : QStringLiteral("The texts for the language %1").arg(code);
    return language + QStringLiteral(" are not installed, so Pelmora shows its texts in English. This file is "
                                     "missing:\n") +
           path;
}

void setHelpSetter(HelpSetter setter)
{
    static const ClearOnReset clear([] { helpSetter = nullptr; });
    helpSetter = std::move(setter);
}

bool isLanguageCode(const QString& code)
{
    if (code.size() < 2 || code.size() > 4)
        return false;
    for (QChar c : code)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

QString libraryPath(const QString& code)
{
    return prog().HomeDir + QStringLiteral("\\Lng\\PLMRES") + code + QStringLiteral(".dll");
}

void LoadLanguageTexts()
{
    auto& p = prog();
    // The locale reader's box labels come from these texts.
    Registry_funktions::setLabelSource([](int id) { return prog().LanguageTexts[id]; });
    bool asDataFile = false;
    p.LanguageLibraryHandle = LoadLibraryC(p.LanguageLibraryPath, asDataFile);
    struct Release {
        ~Release() { resources::FreeLibrary(prog().LanguageLibraryHandle); }
    } release;
    if (p.LanguageLibraryHandle != 0)
        set_str_variable_Res();
    else
        SetDefaultTexts();
    // The toolkit's own texts (box buttons, file dialogs) in the language of
    // the texts shown: Sprache is now the library's language, or English
    // where the library is missing or broken, so that no box is half in one
    // language and half in another.
    static const ClearOnReset clear([] { resources::useToolkitLanguage(0); });
    resources::useToolkitLanguage(p.Sprache.toUShort(nullptr, 16));
}

uint32_t LoadLibraryC(const QString& path, bool& asDataFile)
{
    uint32_t handle = 0;
    try {
        if (prog().UnicodeAPIFlag)
            handle = resources::LoadLibraryEx(path, 3);
        else if (asDataFile)
            handle = resources::LoadLibraryEx(platform::fromCp1252(platform::toCp1252(path)),
                                              resources::LOAD_LIBRARY_AS_DATAFILE);
        else
            handle = resources::LoadLibrary(platform::fromCp1252(platform::toCp1252(path)));
        if (handle == 0)
            throw vb::Error(static_cast<int32_t>(resources::GetLastError()), prog().LanguageTexts[949] + path,
                            QStringLiteral("LoadLibraryC"));
    } catch (...) {
        const vb::Error error = vb::toError(std::current_exception());
        if (tellNotInstalled(path)) {
            ErrorsCode::ErrorToldByCaller(error, QStringLiteral("SprachenStrings"), QStringLiteral("LoadLibraryC"),
                                          path);
        } else {
            ErrorsCode::ErrorHandler(error, QStringLiteral("SprachenStrings"), QStringLiteral("LoadLibraryC"),
                                     path);
        }
    }
    return handle;
}

QString LoadLangString(uint32_t handle, int32_t id)
{
    constexpr int size = 2048;
    QString text;
    int count = 0;
    if (prog().UnicodeAPIFlag) {
        count = resources::LoadStringW(handle, static_cast<uint32_t>(id), &text, size);
    } else {
        QByteArray bytes;
        count = resources::LoadStringA(handle, static_cast<uint32_t>(id), &bytes, size);
        text = platform::fromCp1252(bytes);
    }
    if (count <= 0) {
        const uint32_t code = resources::GetLastError();
        throw vb::Error(static_cast<int32_t>(code ? code : resources::ERROR_RESOURCE_NAME_NOT_FOUND),
                        QString());
    }
    return text;
}

void set_str_variable_Res()
{
    auto& p = prog();
    try {
        const uint32_t h = p.LanguageLibraryHandle;
        auto& t = p.LanguageTexts;
        for (int id : LanguageTexts::variableIds())
            t.set(id, LoadLangString(h, id));
        fillComposed(t, [h](int id) { return LoadLangString(h, id); });
        LoadLangString(h, 966); // must be there, although no text keeps it
        for (int id = 967; id <= 970; ++id)
            t.set(id, LanguageTexts::english().value(static_cast<uint32_t>(id)));
        SetHelp(p.Sprache);
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), QStringLiteral("SprachenStrings"),
                                 QStringLiteral("set_str_variable_Res"), QString());
        SetDefaultTexts();
    }
}

void SetDefaultTexts()
{
    auto& p = prog();
    const auto& english = LanguageTexts::english();
    const auto get = [&english](int id) { return english.value(static_cast<uint32_t>(id)); };
    for (int id : LanguageTexts::variableIds())
        p.LanguageTexts.set(id, get(id));
    fillComposed(p.LanguageTexts, get);
    p.LanguageLibraryPath = libraryPath(QStringLiteral("0809"));
    p.Sprache = QStringLiteral("0809");
    SetHelp(p.Sprache);
}

} // namespace SprachenStrings
