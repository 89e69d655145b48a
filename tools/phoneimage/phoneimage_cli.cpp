// phoneimage's commands: creates, fills and shows a phone image of the
// simulated phone.

#include "tools/phoneimage/phoneimage_cli.h"

#include "platform/com/errorinfo.h"
#include "platform/errors/vberror.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/system/controlchars.h"
#include "platform/system/cp1252.h"
#include "platform/system/regular_file.h"
#include "tools/common/tool_cli.h"

#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

using namespace toolcli;

const char* const kUsageText =
    "usage:\n"
    "  phoneimage create DIR [--model M] [--manufacturer M] [--range FIRST LAST] [--capacity N]\n"
    "                        [--port COMn] [--ports \"COM1;COM3\"]\n"
    "  phoneimage add-cal DIR INDEX FILE.vcs\n"
    "  phoneimage add-card DIR FILE.vcf [FILE.vcf ...]\n"
    "  phoneimage set-picture DIR FILE.bmp\n"
    "  phoneimage add-melody DIR SLOT FILE.mid\n"
    "  phoneimage dump DIR\n"
    "  phoneimage fault DIR add RULE [RULE ...]   (each RULE one argument)\n"
    "  phoneimage fault DIR clear\n"
    "  phoneimage fault DIR list\n";

int usage() { return toolcli::usage(kUsageText); }

// A refusal by the phone: the result's name, and the phone's reason where
// it gave one.
int refused(com::HRESULT r)
{
    // Reads the reason of the latest failure, so refused has to be called right after the call
    // that failed.
    const auto info = com::GetErrorInfo();
    if (info && !info->description.isEmpty())
        return fail(kRefused, com::resultName(r) + QStringLiteral(": ") + info->description);
    return fail(kRefused, com::resultName(r));
}

// Takes a whole decimal number only: 12x, an empty text and 3000000000, which overflows 32 bits,
// all give nullopt, and the callers answer that with the usage.
std::optional<int32_t> number(const QString& text)
{
    bool ok = false;
    const int32_t n = text.toInt(&ok);
    return ok ? std::optional<int32_t>(n) : std::nullopt;
}

// The largest file the tool reads: an entry, a picture or a melody.
constexpr qint64 kMaxFileBytes = qint64(16) << 20;

// The bytes of a plain file; a pipe, a device, a folder or a file over the
// limit is refused at once, with the reason in `error`.
std::optional<QByteArray> readBytes(const QString& path, QString* error)
{
    QByteArray bytes;
    QString why;
    if (platform::readRegularFile(path, kMaxFileBytes, &bytes, &why) != platform::ReadStatus::Ok) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return std::nullopt;
    }
    return bytes;
}

// Entry files are Windows-1252 bytes.
std::optional<QString> readText(const QString& path, QString* error)
{
    const auto bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return platform::fromCp1252(*bytes);
}

// Collects the options into a description and makes the image only when all of them are
// understood, so a wrong option creates nothing. An option left out keeps the description's
// default, and one given twice takes the last value.
int create(const QString& dir, const QStringList& options)
{
    rlx::PhoneDescription d;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& o = options[i];
        // Looks ahead without moving i and gives nullopt past the end. An option that lacks its
        // value at the end therefore fails its test and falls through to the usage.
        const auto value = [&](qsizetype ahead = 1) -> std::optional<QString> {
            if (i + ahead >= options.size())
                return std::nullopt;
            return options[i + ahead];
        };
        if (o == u"--model" && value()) {
            d.model = *value();
            ++i;
        } else if (o == u"--manufacturer" && value()) {
            d.manufacturer = *value();
            ++i;
        } else if (o == u"--port" && value()) {
            d.port = *value();
            ++i;
        } else if (o == u"--ports" && value()) {
            d.ports = *value();
            ++i;
        } else if (o == u"--capacity" && value() && number(*value())) {
            d.phonebookCapacity = *number(*value());
            ++i;
        } else if (o == u"--range" && value(2) && number(*value()) && number(*value(2))) {
            d.calendarFirst = *number(*value());
            d.calendarLast = *number(*value(2));
            // Skips both values; the loop then steps to the next option. In --range 1 500 --port
            // COM3, i goes from 0 to 2 and on to 3.
            i += 2;
        } else {
            return usage();
        }
    }
    try {
        rlx::PhoneImage::create(dir, d);
    } catch (const vb::Error& e) {
        return fail(kRefused, e.Description);
    }
    return 0;
}

// Runs one command and returns the exit status: 0 done, 1 refused, 2 wrong command line. Each
// command checks its own arguments before it reads a file or changes the image.
int runCommand(const QStringList& args)
{
    if (args.size() < 2)
        return usage();
    const QString& command = args[0];
    const QString& dir = args[1];
    // Handled before the image is opened, as it is the one command that needs no existing image.
    if (command == u"create")
        return create(dir, args.mid(2));

    rlx::PhoneImage image(dir);
    // Tested before the image, so a mistyped command gets the usage and not a message about a
    // missing image.
    const bool known =
        command == u"add-cal" || command == u"add-card" || command == u"set-picture" ||
        command == u"add-melody" || command == u"dump" || command == u"fault";
    if (!known)
        return usage();
    if (!image.exists())
        return fail(kRefused, QStringLiteral("no phone image in %1").arg(dir));

    if (command == u"add-cal") {
        if (args.size() != 4 || !number(args[2]))
            return usage();
        QString error;
        const auto text = readText(args[3], &error);
        if (!text)
            return fail(kRefused, error);
        const com::HRESULT r = image.addCalendarEntry(*number(args[2]), *text);
        return com::Failed(r) ? refused(r) : 0;
    }
    if (command == u"add-card") {
        if (args.size() < 3)
            return usage();
        // Cards are stored one at a time and nothing here takes them back: if the third file
        // fails, the first two stay stored although the command ends as refused.
        for (const QString& path : args.mid(2)) {
            QString error;
            const auto text = readText(path, &error);
            if (!text)
                return fail(kRefused, error);
            QString stored;
            const com::HRESULT r = image.addCard(*text, &stored);
            if (com::Failed(r))
                return refused(r);
            out(stored + u'\n');
            // Flushed per card, so the cards already stored are listed before an error on stderr.
            std::fflush(stdout);
        }
        return 0;
    }
    if (command == u"set-picture" || command == u"add-melody") {
        const bool picture = command == u"set-picture";
        // The picture has no slot number, so set-picture takes 3 arguments and add-melody 4; the
        // file comes last in both.
        if (args.size() != (picture ? 3 : 4) || (!picture && !number(args[2])))
            return usage();
        const QString& path = args.last();
        QString error;
        const auto bytes = readBytes(path, &error);
        if (!bytes)
            return fail(kRefused, error);
        const com::HRESULT r = picture ? image.setPicture(*bytes) : image.addMelody(*number(args[2]), *bytes);
        return com::Failed(r) ? refused(r) : 0;
    }
    if (command == u"dump") {
        if (args.size() != 2)
            return usage();
        QString text;
        const com::HRESULT r = image.dump(&text);
        if (com::Failed(r))
            return refused(r);
        // Printed only once the whole dump has succeeded, so a refusal leaves stdout empty.
        out(text);
        return 0;
    }
    // fault
    if (args.size() < 3)
        return usage();
    const QString& action = args[2];
    if (action == u"list" && args.size() == 3) {
        for (const QString& rule : image.faultPlan())
            out(platform::shownText(rule) + u'\n');
        return 0;
    }
    if (action == u"clear" && args.size() == 3) {
        QString error;
        // Clearing means setting an empty plan.
        return image.setFaultPlan({}, &error) ? 0 : fail(kRefused, error);
    }
    if (action == u"add" && args.size() > 3) {
        QString error;
        // A rule that is not accepted counts as a wrong command line, status 2, while a failed
        // clear gives 1.
        if (!image.addFaultRules(args.mid(3), &error))
            return fail(kUsage, error);
        return 0;
    }
    // Reached by an unknown action or a wrong count, such as add without a rule or list with an
    // extra argument.
    return usage();
}

} // namespace

int phoneimageRun(const QStringList& args)
{
    // A vb::Error that a command lets through ends here as its description on stderr and status 1.
    return toolcli::refusingErrors([&] { return runCommand(args); });
}
