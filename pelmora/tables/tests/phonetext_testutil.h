#pragma once
// Shared pieces of the phone text tests: CR LF texts from lines, and field
// expectations checked against the current row.

#include "platform/adodb/recordset.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace phonetexttest {

// The lines joined and each ended with CR LF.
inline QString crlf(std::initializer_list<const char*> lines)
{
    QString out;
    for (const char* line : lines)
        out += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return out;
}

using Expectation = std::pair<const char*, vb::Variant>;

// Compares each named field of the current row with its expected value (a
// Null field compares as the empty text).
inline void expectFields(const adodb::Recordset& rs, const std::vector<Expectation>& fields)
{
    for (const auto& [name, expected] : fields) {
        const vb::Variant actual = rs.Fields(QString::fromLatin1(name)).Value();
        const QString a = actual.isNull() ? QString() : actual.toString();
        EXPECT_EQ(a, expected.toString()) << "field " << name;
    }
}

} // namespace phonetexttest
