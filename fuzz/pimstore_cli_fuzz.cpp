// Any command line of the store's tool, over files of every kind
// (fuzz/command_line_fuzz.h): it ends with one of its statuses (3: an
// import that left entries out), and its store is a store afterwards,
// whatever the command did with it.

#include "fuzz/command_line_fuzz.h"
#include "platform/errors/vberror.h"
#include "platform/outlook/store.h"
#include "tools/pimstore/pimstore_cli.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A store with an entry of each kind, made once and copied per input.
    static const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a@b\r\n"
                                   "DTSTART:20260301T100000\r\nSUMMARY:Fuzz\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    static const QString made = [] {
        const QString path = commandlinefuzz::workFolder() + QStringLiteral("-store.sqlite");
        outlook::PimStore store(path, true);
        const QString input = path + QStringLiteral(".ics");
        commandlinefuzz::writeFile(input, text);
        QString error;
        if (store.importIcs(input, &error) != 1)
            __builtin_trap();
        return path;
    }();
    commandlinefuzz::runInput(
        data, size, [](const QString& own) { QFile::copy(made, own); }, text, (qint64(256) << 20) + 1, pimstoreRun,
        [](const QString& own) {
            try {
                outlook::PimStore(own, outlook::OpenMode::ReadOnly).dump();
            } catch (const vb::Error&) {
                std::fputs("the store is no store after the command\n", stderr);
                __builtin_trap();
            }
        },
        3);
    return 0;
}
