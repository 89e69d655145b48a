// localeprobe PROFILE [--fail K]: reads the locale formats as the program
// does at start (with the K-th locale query failing when asked) and prints
// them, one name=value line each. Boxes are printed to stdout.

#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_locale.h"
#include "platform/locale/localeinfo.h"
#include "platform/msgbox/msgbox.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Prints each message box and answers it with its default, so no box waits for a user.
class StdoutPresenter : public msgbox::Presenter {
public:
    int present(const msgbox::Request& r) override
    {
        QString prompt = r.prompt;
        // The two spaces keep later prompt lines indented under the heading like the first.
        prompt.replace(QStringLiteral("\r\n"), QStringLiteral("\n  "));
        std::printf("MsgBox [%s] style=%d\n  %s\n", qPrintable(r.title), r.style, qPrintable(prompt));
        return r.defaultAnswer();
    }
};

int usage()
{
    std::fprintf(stderr, "usage: localeprobe PROFILE [--fail K]\nprofiles: %s\n",
                 qPrintable(locale::profileNames().join(QStringLiteral(", "))));
    return 2;
}

void line(const char* name, const QString& value)
{
    std::printf("%s=%s\n", name, value.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The profile has to be in place before the formats are read; a name that is not accepted ends
    // with the list of known ones.
    if (args.isEmpty() || !locale::setProfile(args[0]))
        return usage();
    // Accepts PROFILE alone or with --fail and a number from 1 up; 0, other text or an extra
    // argument gives the usage and status 2.
    if (args.size() == 3 && args[1] == u"--fail") {
        bool ok = false;
        const int k = args[2].toInt(&ok);
        if (!ok || k < 1)
            return usage();
        locale::failQuery(k, locale::ERROR_INVALID_PARAMETER);
    } else if (args.size() != 1) {
        return usage();
    }

    // The presenter lives on this stack frame, so it is taken out again before main returns.
    StdoutPresenter presenter;
    msgbox::setPresenter(&presenter);
    Registry_funktions::RegDateTimeFormatGet();
    // A fault that is still pending is dropped here, so it cannot hit the locale calls below.
    locale::clearFaults();
    ProgramState& p = prog();
    p.UserLocaleID = QString::number(locale::GetUserDefaultLCID());
    line("ShortDateFormat", p.ShortDateFormat);
    line("TimeFormatNoSec", p.TimeFormatNoSec);
    line("DateTimeFormat", p.DateTimeFormat);
    line("TimeFormatName", p.TimeFormatName);
    line("TimeSeparator", p.TimeSeparator);
    line("WeekTitles", Allgemein::SetShortDate());
    msgbox::setPresenter(nullptr);
    return 0;
}
