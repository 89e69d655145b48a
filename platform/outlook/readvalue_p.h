#pragma once
// Reading a column of a stepped statement as an item's value, inline: a
// folder's read does it for every property of every row.

#include "platform/outlook/session_p.h"

#include <sqlite3.h>

#include <bit>

namespace outlook::detail {

// A stored text as a QString (ASCII widened as it is copied, anything else
// decoded as UTF-8).
QString storedText(const char* text, int bytes);
// A value SQLite holds as a text as QString, as Statement::text reads a
// column (a null QString for NULL).
QString storedText(sqlite3_value* v);
// A value's UTF-8 bytes where SQLite holds them; none when it holds no text.
std::optional<QByteArrayView> storedTextBytes(sqlite3_value* v);
// A value as Statement::value reads a column of the kind.
QVariant storedValue(sqlite3_value* v, PropKind kind);
// Widens an ASCII text's `bytes` bytes to `out`; false (`out` partly
// written) when the text is not ASCII.
bool widenAscii(const char* text, int bytes, char16_t* out);

[[gnu::always_inline]] inline sqlite3_value* Statement::column(int col) const
{
    return sqlite3_column_value(m_stmt, col);
}

[[gnu::always_inline]] inline Statement::Read Statement::readValue(int col, PropKind kind, QVariant* out) const
{
    sqlite3_value* v = sqlite3_column_value(m_stmt, col);
    switch (kind) {
    case PropKind::Text: {
        if (sqlite3_value_type(v) != SQLITE_TEXT)
            break;
        // Text as stored: its bytes are there without a conversion.
        const int bytes = sqlite3_value_bytes(v);
        if (bytes == 0)
            return Read::Empty;
        *out = storedText(reinterpret_cast<const char*>(sqlite3_value_text(v)), bytes);
        return Read::Held;
    }
    case PropKind::Date: {
        const double d = sqlite3_value_double(v);
        if (std::bit_cast<uint64_t>(d) == 0)
            return Read::Empty;
        *out = d;
        return Read::Held;
    }
    case PropKind::Integer: {
        const auto i = static_cast<int32_t>(sqlite3_value_int64(v));
        if (i == 0)
            return Read::Empty;
        *out = i;
        return Read::Held;
    }
    case PropKind::Boolean: {
        const bool b = sqlite3_value_int64(v) != 0;
        if (!b)
            return Read::Empty;
        *out = b;
        return Read::Held;
    }
    }
    *out = value(col, kind);
    return Read::Made;
}

} // namespace outlook::detail
