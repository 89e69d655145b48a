#include "platform/resources/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace resources {

namespace {

// The toolkit's name for a language: by the identifier's primary language
// (its low ten bits), with the regions where the toolkit's translations
// differ. A name the translations folder lacks falls back to its language
// alone ("pt_PT" to "pt").
QString toolkitName(uint16_t langId)
{
    switch (langId) {
    case 0x0404: case 0x0C04: case 0x1404: return QStringLiteral("zh_TW");
    case 0x0416: return QStringLiteral("pt_BR");
    case 0x0814: return QStringLiteral("nn");
    default: break;
    }
    switch (langId & 0x3FF) {
    case 0x01: return QStringLiteral("ar");
    case 0x02: return QStringLiteral("bg");
    case 0x03: return QStringLiteral("ca");
    case 0x04: return QStringLiteral("zh_CN");
    case 0x05: return QStringLiteral("cs");
    case 0x06: return QStringLiteral("da");
    case 0x07: return QStringLiteral("de");
    case 0x0A: return QStringLiteral("es");
    case 0x0B: return QStringLiteral("fi");
    case 0x0C: return QStringLiteral("fr");
    case 0x0D: return QStringLiteral("he");
    case 0x0E: return QStringLiteral("hu");
    case 0x10: return QStringLiteral("it");
    case 0x11: return QStringLiteral("ja");
    case 0x12: return QStringLiteral("ko");
    case 0x13: return QStringLiteral("nl");
    case 0x14: return QStringLiteral("nb");
    case 0x15: return QStringLiteral("pl");
    case 0x16: return QStringLiteral("pt_PT");
    case 0x19: return QStringLiteral("ru");
    case 0x1A: return QStringLiteral("hr");
    case 0x1B: return QStringLiteral("sk");
    case 0x1D: return QStringLiteral("sv");
    case 0x1F: return QStringLiteral("tr");
    case 0x22: return QStringLiteral("uk");
    case 0x26: return QStringLiteral("lv");
    case 0x29: return QStringLiteral("fa");
    default: return {}; // English (0x09) and what the toolkit does not translate
    }
}

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool useToolkitLanguage(uint16_t langId)
{
    if (!QCoreApplication::instance())
        return false;
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    QLocale::setDefault(QLocale::system());
    const QString name = toolkitName(langId);
    if (name.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    // The names the toolkit takes from the locale (a file's type, a month)
    // follow too.
    QLocale::setDefault(QLocale(name));
    return true;
}

QString languageName(uint16_t langId)
{
    if ((langId & 0x3FF) == 0x09)
        return QLocale::languageToString(QLocale::English);
    const QString name = toolkitName(langId);
    return name.isEmpty() ? QString() : QLocale::languageToString(QLocale(name).language());
}

} // namespace resources
