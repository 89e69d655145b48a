#pragma once
// Test helper: the error record as text, one report a line, for the message
// of a failed check.

#include "pelmora/foundation/errorscode.h"

#include <QString>

namespace testsupport {

inline QString reportText()
{
    QString out;
    for (const auto& r : ErrorsCode::reports())
        out += r.modul + u'/' + r.proc + u' ' + QString::number(r.error.Number) + u' ' + r.error.Description + u'\n';
    return out;
}

} // namespace testsupport
