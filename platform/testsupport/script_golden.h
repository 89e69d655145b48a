#pragma once
// The goldens computed apart from the code they check: each is what a
// script beside it writes, and its test runs the script again.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// Compares `golden` with what `script` writes when python3 runs it with
// `arguments`. python3 is one of the suite's packages (scripts/deps.sh):
// without it, or when the script fails, the test fails instead of trusting
// the stored golden unchecked.
void expectScriptOutput(const QString& script, const QStringList& arguments, const QByteArray& golden);

} // namespace testsupport
