#pragma once
// phoneimage's commands, for its program and the fuzz target of its command
// line.

#include <QStringList>

// Runs the command `args` (without the program's name): its output on
// stdout and stderr, its exit status as the answer (toolcli's codes).
int phoneimageRun(const QStringList& args);
