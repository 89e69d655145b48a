#pragma once
// Short reads and writes of the current row's fields by name, for the phone
// text readers and writers. A Null text reads as the empty text.

#include "platform/adodb/recordset.h"

#include <QString>

namespace rowaccess {

inline vb::Variant value(const adodb::Recordset& rs, const char* field)
{
    return rs.Fields(QString::fromLatin1(field)).Value();
}

inline QString text(const adodb::Recordset& rs, const char* field)
{
    const vb::Variant v = value(rs, field);
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

inline bool flag(const adodb::Recordset& rs, const char* field)
{
    const vb::Variant v = value(rs, field);
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

inline double date(const adodb::Recordset& rs, const char* field)
{
    const vb::Variant v = value(rs, field);
    return v.isNull() || v.isEmpty() ? 0.0 : v.toDate();
}

inline int64_t number(const adodb::Recordset& rs, const char* field)
{
    const vb::Variant v = value(rs, field);
    return v.isNull() || v.isEmpty() ? 0 : v.toInt64();
}

inline void set(adodb::Recordset& rs, const char* field, const vb::Variant& v)
{
    rs.Fields(QString::fromLatin1(field)).setValue(v);
}

} // namespace rowaccess
