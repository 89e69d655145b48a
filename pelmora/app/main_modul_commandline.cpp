// The command line and the DEBUG trace of the start-up.

#include "pelmora/app/main_modul_p.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/globals.h"
#include "pelmora/foundation/program_state.h"
#include "platform/forms/screen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/format.h"
#include "platform/oledate/oledate.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace Main_Modul {

namespace {

// VB's Like with "*" on both sides and no other wildcard.
bool containsWord(const QString& word, const QString& inner)
{
    return word.contains(inner);
}

// VB's IsNumeric for the texts a command line carries: an optional sign,
// digits with at most one decimal point, optional blanks around.
bool isNumeric(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

// The warnings of the parse, shown once the parse knows whether the run is silent.
QStringList& pendingWarnings()
{
    static QStringList warnings;
    return warnings;
}

void timerWarning(const QString& value, int textId)
{
    const auto& t = prog().LanguageTexts;
    pendingWarnings() << (t[880] + value + QStringLiteral("\r\n") + t[textId] + QStringLiteral("\r\n") +
                       QStringLiteral("z.B. TIMER=1000 fuer 1000 ms.") + QStringLiteral("\r\n") +
                       QStringLiteral("Das Intervall wird auf 0 gesetzt!"));
}

void takeTimer(const QString& word)
{
    auto& p = prog();
    const QString value = word.mid(word.indexOf(u'=') + 1);
    if (!isNumeric(value)) {
        timerWarning(value, 879);
        p.GlobalCommandTimer = 0;
        return;
    }
    const double n = value.trimmed().toDouble();
    if (n < 0 || n > 65000) {
        timerWarning(value, 881);
        p.GlobalCommandTimer = 0;
        return;
    }
    p.GlobalCommandTimer = int32_t(n);
}

void openDebugFile()
{
    auto& p = prog();
    auto file = std::make_shared<QFile>();
    QString why;
    if (!platform::openLogFile(*file, platform::mapPath(p.HomeDir + QStringLiteral("\\PLMDebug.txt")), true, &why))
        vb::Raise(vb::err::PathFileAccessError, QStringLiteral("PLMCommandLine"),
                  vb::standardDescription(vb::err::PathFileAccessError) + QStringLiteral(": ") + why);
    p.DebugFile = std::move(file);
}

// The longest word the parse cuts off: a blank beyond the 16-bit
// position is not found.
constexpr qsizetype kLongestWord = 32766;

// Each word of the command line, upper-cased, in order. A word longer than
// the parse can cut off ends it: the answer is then what was left unread,
// that word first; empty when every word was taken.
template <class F> QString forEachWord(F&& take)
{
    QString rest = forms::App().Command.toUpper() + u' ';
    while (!rest.isEmpty()) {
        if (rest.indexOf(u' ') > kLongestWord)
            return rest;
        take(Globals::HolTeilstring(rest, QStringLiteral(" ")));
    }
    return {};
}

// What the last parse left unread: a word too long to be cut off and the
// words after it.
QString& unreadWords()
{
    static QString unread;
    return unread;
}

bool isSilentWord(const QString& word)
{
    return word == u"BOTH" || word == u"VCAL" || word == u"VCARD" || word == u"OPTIONS";
}

} // namespace

bool SilentCommandLine()
{
    bool silent = false;
    forEachWord([&](const QString& word) { silent = silent || isSilentWord(word); });
    return silent;
}

bool SilentSyncCommandLine()
{
    bool sync = false;
    forEachWord([&](const QString& word) { sync = sync || (isSilentWord(word) && word != u"OPTIONS"); });
    return sync;
}

void DebugTrace(const QString& boxText, const QString& fileText)
{
    auto& p = prog();
    if (p.GlobalCommandDebug == 0)
        return;
    msgbox::MsgBox(boxText, msgbox::vbOKOnly, p.AppTitle);
    if (!p.DebugFile || !p.DebugFile->isOpen())
        return;
    const QString now = oledate::Format(oledate::Now(), QString());
    p.DebugFile->write((now + QStringLiteral("\r\n") + fileText + QStringLiteral("\r\n")).toUtf8());
    p.DebugFile->flush();
}

void PLMCommandLine()
{
    auto& p = prog();
    p.GlobalCommandDump = p.GlobalCommandKill = p.GlobalCommandDebug = p.GlobalCommandNoOrg = 0;
    p.GlobalCommandSilent = p.GlobalCommandBoth = p.GlobalCommandVCal = p.GlobalCommandVCard = 0;
    p.GlobalCommandOptions = 0;
    p.GlobalCommandCaller.clear();
    p.GlobalCommandTimer = 0;
    pendingWarnings().clear();
    unreadWords().clear();
    trappedVoid("Main_Modul", "PLMCommandLine", [&] {
        const QString unread = forEachWord([&](const QString& word) {
            if (word == u"D") {
                p.GlobalCommandDump = -1;
            } else if (word == u"KILL") {
                p.GlobalCommandKill = -1;
            } else if (word == u"DEBUG") {
                p.GlobalCommandDebug = -1;
            } else if (word == u"NOORG") {
                p.GlobalCommandNoOrg = -1;
                p.OutlookAvailable = 0;
            } else if (word == u"BOTH") {
                p.GlobalCommandSilent = p.GlobalCommandBoth = -1;
            } else if (word == u"VCAL") {
                p.GlobalCommandSilent = p.GlobalCommandVCal = -1;
            } else if (word == u"VCARD") {
                p.GlobalCommandSilent = p.GlobalCommandVCard = -1;
            } else if (word == u"OPTIONS") {
                p.GlobalCommandSilent = p.GlobalCommandOptions = -1;
            } else if (containsWord(word, QStringLiteral("CALLER="))) {
                p.GlobalCommandCaller = word.mid(word.indexOf(u'=') + 1);
            } else if (containsWord(word, QStringLiteral("TIMER="))) {
                takeTimer(word);
            }
        });
        if (p.GlobalCommandSilent)
            enterSilentMode();
        for (const QString& warning : pendingWarnings())
            msgbox::MsgBox(warning, msgbox::vbExclamation | msgbox::vbOKOnly, p.AppTitle);
        unreadWords() = unread;
        if (p.GlobalCommandDebug) {
            openDebugFile();
            const QString text =
                QStringLiteral("Debug: Aufrufstring = ") + forms::App().EXEName + u' ' + forms::App().Command;
            DebugTrace(text, text);
        }
    });
}

void ReportUnreadCommandLine()
{
    const QString& unread = unreadWords();
    if (unread.isEmpty())
        return;
    const qsizetype length = unread.indexOf(u' ');
    const QString description =
        QStringLiteral("%1: the command line word beginning \"%2...\" has %3 characters, more than the %4 a word may "
                       "have; it and the words after it were not read.")
            .arg(vb::standardDescription(vb::err::Overflow), unread.left(20))
            .arg(length)
            .arg(kLongestWord);
    ErrorsCode::ErrorHandler(vb::Error(vb::err::Overflow, description, QStringLiteral("PLMCommandLine")),
                             QStringLiteral("Main_Modul"), QStringLiteral("PLMCommandLine"));
}

} // namespace Main_Modul
