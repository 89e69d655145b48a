#pragma once
// The shell's default actions that the windows use: opening a web address in
// the user's browser and starting a program file.
//
// Both check their input at this edge: only http and https addresses with a
// host are opened, and only an existing executable file is started, by
// itself, without arguments and without a command interpreter.

#include <QString>
#include <QUrl>

#include <functional>

namespace shell {

// True for an http or https address with a host.
bool isWebAddress(const QString& address);

// Opens the address in the user's browser; false for any other address or
// when the browser could not be asked.
bool openWebAddress(const QString& address);

// Starts the program file in its own process; false when it is not an
// executable file or could not be started.
bool startProgram(const QString& path);

// Opens an existing file with the program the desktop registers for its
// kind (no command line is built); false when it is not a file or nothing
// could open it.
bool openDocument(const QString& path);

// Replaces what actually opens an address and starts a program (tests).
// Empty members restore the desktop's own.
struct Launcher {
    std::function<bool(const QUrl&)> openUrl;
    std::function<bool(const QString&)> startProgram;
};
void setLauncher(Launcher launcher);

} // namespace shell
