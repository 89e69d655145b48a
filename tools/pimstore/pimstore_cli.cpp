// pimstore's commands: creates, fills, exports and shows a PIM store file.

#include "tools/pimstore/pimstore_cli.h"

#include "platform/errors/vberror.h"
#include "platform/outlook/store.h"
#include "tools/common/tool_cli.h"

namespace {

using namespace toolcli;

// A command listed here also needs its name in `known` and, unless it counts its own words as
// fault does, its number of words in `wanted`.
const char* const kUsageText =
    "usage:\n"
    "  pimstore create FILE\n"
    "  pimstore import-ics FILE CALENDAR.ics\n"
    "  pimstore import-vcf FILE CARDS.vcf\n"
    "  pimstore export-ics FILE CALENDAR.ics\n"
    "  pimstore export-vcf FILE CARDS.vcf\n"
    "  pimstore dump FILE\n"
    "  pimstore add-folder FILE PATH contacts|calendar   (PATH \"Top/Sub\"; one name adds a store)\n"
    "  pimstore fault FILE add RULE [RULE ...]   (each RULE one argument)\n"
    "  pimstore fault FILE clear\n"
    "  pimstore fault FILE list\n";

int usage() { return toolcli::usage(kUsageText); }

// An import that left out some entries of the file and took the others.
constexpr int kPartial = 3;

// Checks the words first, then opens the store, then takes the one branch for the command. Only
// refusals that come back as a value are answered here; an error thrown while the store opens
// leaves this function and is met by the wrapper in pimstoreRun.
int runCommand(const QStringList& args)
{
    // Both args[0] and args[1] are read below, so fewer than two words must stop here.
    if (args.size() < 2)
        return usage();
    const QString& command = args[0];
    const QString& file = args[1];
    const QStringList known = {QStringLiteral("create"), QStringLiteral("import-ics"), QStringLiteral("import-vcf"),
                               QStringLiteral("export-ics"), QStringLiteral("export-vcf"), QStringLiteral("dump"),
                               QStringLiteral("add-folder"), QStringLiteral("fault")};
    // Tested before the store is opened: an unknown word would otherwise count as a command that
    // writes, and open the file as ReadWrite.
    if (!known.contains(command))
        return usage();
    // The count includes the command and FILE, so create and dump need 2, add-folder 4 with its
    // path and kind, and an import or export 3. The words of fault vary with its action and are
    // counted in its own branch.
    const int wanted = command == u"create" || command == u"dump" ? 2 : command == u"add-folder" ? 4 : 3;
    if (command != u"fault" && args.size() != wanted)
        return usage();

    // Only what changes a store opens it for writing: a dump or an export
    // never changes the file, and a file that is not a store is refused.
    const bool reads = command == u"dump" || command.startsWith(QLatin1String("export-"))
                       || (command == u"fault" && args.size() == 3 && args[2] == u"list");
    outlook::PimStore store(file, command == u"create" ? outlook::OpenMode::Create
                                  : reads              ? outlook::OpenMode::ReadOnly
                                                       : outlook::OpenMode::ReadWrite);
    QString error;
    // The constructor has already made the file in Create mode, so nothing is left to do.
    if (command == u"create")
        return 0;
    if (command == u"import-ics" || command == u"import-vcf") {
        outlook::PimStore::ImportCounts counts;
        // A negative answer means that nothing of the file was taken, with the reason in `error`.
        // Otherwise the numbers shown come from `counts`, and entries left out do not make the
        // answer negative.
        const int taken = command == u"import-ics" ? store.importIcs(args[2], &error, &counts)
                                                   : store.importVcf(args[2], &error, &counts);
        if (taken < 0)
            return fail(kRefused, error);
        out(QStringLiteral("%1 items added, %2 updated, %3 unchanged\n")
                .arg(counts.added)
                .arg(counts.updated)
                .arg(counts.unchanged));
        // These notes go to the standard output and leave the exit status as it is, unlike the
        // refused entries below.
        for (const QString& note : counts.notKept)
            out(QStringLiteral("not kept: %1\n").arg(note));
        // The entries left out, each named on the error output; the status
        // tells such an import from a whole one.
        for (const QString& entry : counts.refused)
            fail(kPartial, QStringLiteral("not imported: %1").arg(entry));
        if (!counts.refused.isEmpty()) {
            out(QStringLiteral("%1 entries not imported\n").arg(counts.refused.size()));
            return kPartial;
        }
        return 0;
    }
    if (command == u"export-ics" || command == u"export-vcf") {
        const bool ok = command == u"export-ics" ? store.exportIcs(args[2], &error) : store.exportVcf(args[2], &error);
        return ok ? 0 : fail(kRefused, error);
    }
    if (command == u"dump") {
        out(store.dump());
        return 0;
    }
    if (command == u"add-folder") {
        // Lower case first, so "Contacts" is taken as well as "contacts"; command names have to
        // match exactly.
        const QString kind = args[3].toLower();
        if (kind != u"contacts" && kind != u"calendar")
            return usage();
        const int32_t type = kind == u"contacts" ? outlook::olContactItem : outlook::olAppointmentItem;
        return store.addFolder(args[2], type, &error) ? 0 : fail(kRefused, error);
    }
    // fault
    if (args.size() < 3)
        return usage();
    const QString& action = args[2];
    // The same test as in `reads`, so a list runs on a store opened read-only, while clear and add
    // get one opened for writing.
    if (action == u"list" && args.size() == 3) {
        for (const QString& rule : store.faultPlan())
            out(rule + u'\n');
        return 0;
    }
    if (action == u"clear" && args.size() == 3)
        return store.setFaultPlan({}, &error) ? 0 : fail(kRefused, error);
    // The rules start at the fourth word, so at least four are needed. A rule that is not taken
    // answers kUsage, where a failed clear answers kRefused.
    if (action == u"add" && args.size() > 3)
        return store.addFaultRules(args.mid(3), &error) ? 0 : fail(kUsage, error);
    return usage();
}

} // namespace

int pimstoreRun(const QStringList& args)
{
    return toolcli::refusingErrors([&] { return runCommand(args); });
}
