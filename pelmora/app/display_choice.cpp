#include "pelmora/app/display_choice.h"

#include <cstdio>

namespace Main_Modul {

namespace {

// The command line is read as the start-up reads it: blank-separated words,
// compared upper-cased.
QStringList upperWords(const QStringList& words)
{
    QStringList all;
    for (const QString& w : words)
        all << w.toUpper().split(u' ', Qt::SkipEmptyParts);
    return all;
}

} // namespace

DisplayChoice chooseDisplay(const QStringList& words, const QProcessEnvironment& env)
{
    const QStringList all = upperWords(words);
    // Qt's own switch, or the caller's platform, decides by itself.
    if (all.contains(QStringLiteral("-PLATFORM")) || !env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return DisplayChoice::AsGiven;
    if (!env.value(QStringLiteral("DISPLAY")).isEmpty() || !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return DisplayChoice::AsGiven;
    // The options dialog and the main window need someone to use them.
    if (all.contains(QStringLiteral("OPTIONS")))
        return DisplayChoice::None;
    // A silent sync, and a KILL for another instance, show no window a user
    // has to answer.
    if (isSilentSync(words) || all.contains(QStringLiteral("KILL")))
        return DisplayChoice::Offscreen;
    return DisplayChoice::None;
}

bool isSilentSync(const QStringList& words)
{
    const QStringList all = upperWords(words);
    for (const char* word : {"BOTH", "VCAL", "VCARD"})
        if (all.contains(QLatin1String(word)))
            return true;
    return false;
}

bool applyDisplayChoice(int argc, char* argv[])
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    switch (chooseDisplay(words, QProcessEnvironment::systemEnvironment())) {
    case DisplayChoice::AsGiven: return true;
    case DisplayChoice::Offscreen: qputenv("QT_QPA_PLATFORM", "offscreen"); return true;
    case DisplayChoice::None: break;
    }
    std::fputs("pelmora: no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
               "A silent sync (BOTH, VCAL or VCARD) runs without one.\n",
               stderr);
    return false;
}

} // namespace Main_Modul
