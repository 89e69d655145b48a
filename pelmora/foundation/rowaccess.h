#pragma once
// Short reads and writes of the current row's fields, by ordinal for the hot
// paths and by name for the rest. A Null or Empty value reads as the empty
// text, False, 0 or day 0.
//
// Hot code names its fields once, in a FieldList, and reads the ordinals of
// a table from it; they are resolved once per table layout:
//
//   enum CalField { Subject, Start, kCalFields };
//   const rowaccess::FieldList<kCalFields> calFields{{"Subject", "Start"}};
//   const auto f = calFields.in(rs);
//   rowaccess::set(rs, f[Subject], text);
//
// A name the table lacks resolves to -1, which raises "Item not found" (3265)
// on use, as the look-up by name does.

#include "platform/adodb/recordset.h"

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace rowaccess {

inline vb::Variant value(const adodb::Recordset& rs, int ordinal)
{
    return rs.Fields(ordinal).Value();
}

inline vb::Variant value(const adodb::Recordset& rs, const char* field)
{
    return rs.Fields(QLatin1StringView(field)).Value();
}

namespace detail {

// A value read and used at once: by ordinal without a copy.
inline const vb::Variant& peek(const adodb::Recordset& rs, int ordinal)
{
    return rs.Fields(ordinal).peekValue();
}

inline vb::Variant peek(const adodb::Recordset& rs, const char* field)
{
    return value(rs, field);
}

} // namespace detail

template <typename Field>
QString text(const adodb::Recordset& rs, Field field)
{
    const vb::Variant& v = detail::peek(rs, field);
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

template <typename Field>
bool flag(const adodb::Recordset& rs, Field field)
{
    const vb::Variant& v = detail::peek(rs, field);
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

template <typename Field>
double date(const adodb::Recordset& rs, Field field)
{
    const vb::Variant& v = detail::peek(rs, field);
    return v.isNull() || v.isEmpty() ? 0.0 : v.toDate();
}

template <typename Field>
int64_t number(const adodb::Recordset& rs, Field field)
{
    const vb::Variant& v = detail::peek(rs, field);
    return v.isNull() || v.isEmpty() ? 0 : v.toInt64();
}

inline void set(adodb::Recordset& rs, int ordinal, const vb::Variant& v)
{
    rs.Fields(ordinal).setValue(v);
}

inline void set(adodb::Recordset& rs, const char* field, const vb::Variant& v)
{
    rs.Fields(QLatin1StringView(field)).setValue(v);
}

// Whether a field that holds `held` holds `v` as setUnlessHeld tells it.
inline bool holds(const vb::Variant& held, const vb::Variant& v)
{
    if (held.type() != v.type())
        return false;
    if (!held.isText())
        return held.isNull() || held.isEmpty();
    // One text shared by both is told without reading it.
    const QString& a = held.stringValue();
    const QString& b = v.stringValue();
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Writes `v` unless the field holds it already (the same text, or Null or
// Empty as `v` is): a copy refreshed with what it holds starts no edit of
// the row.
inline void setUnlessHeld(adodb::Recordset& rs, int ordinal, const vb::Variant& v)
{
    if (!holds(detail::peek(rs, ordinal), v))
        set(rs, ordinal, v);
}

// The current row's values of fields at fixed ordinals, looked up in one
// step and read without a copy; valid while the table stays on the row and
// the row unchanged (a write to the row needs a new one). A field the table
// lacks raises "Item not found" (3265) when its value is read, as peek does.
template <std::size_t N>
class RowPeek {
public:
    RowPeek(const adodb::Recordset& rs, const std::array<int, N>& ordinals) : m_rs(rs), m_ordinals(ordinals)
    {
        refresh();
    }
    // With the values already looked up for these ordinals on the current
    // row, as refresh would find them (the row unchanged since).
    RowPeek(const adodb::Recordset& rs, const std::array<int, N>& ordinals,
            const std::array<const vb::Variant*, N>& values)
        : m_rs(rs), m_ordinals(ordinals), m_values(values)
    {
    }

    // Looks the values up again, after a write to the row.
    void refresh() { m_rs.peekValues(m_ordinals.data(), N, m_values.data()); }

    const vb::Variant& operator[](std::size_t i) const
    {
        return m_values[i] ? *m_values[i] : detail::peek(m_rs, m_ordinals[i]);
    }

    // The values as looked up, null for a field the table lacks.
    const std::array<const vb::Variant*, N>& values() const { return m_values; }

    bool isNullOrEmpty(std::size_t i) const { return (*this)[i].isNull() || (*this)[i].isEmpty(); }
    QString text(std::size_t i) const { return isNullOrEmpty(i) ? QString() : (*this)[i].toString(); }
    bool flag(std::size_t i) const { return !isNullOrEmpty(i) && (*this)[i].toBool(); }
    int64_t number(std::size_t i) const { return isNullOrEmpty(i) ? 0 : (*this)[i].toInt64(); }

private:
    const adodb::Recordset& m_rs;
    const std::array<int, N>& m_ordinals;
    std::array<const vb::Variant*, N> m_values;
};

// A fixed list of field names and their ordinals in the last table layout
// asked for. The program's table code runs on one thread; a list is not
// shared between threads.
template <std::size_t N>
class FieldList {
public:
    using Ordinals = std::array<int, N>;

    explicit FieldList(const std::array<const char*, N>& names) : m_names(names) {}

    Ordinals in(const adodb::Recordset& rs) const
    {
        const uint64_t layout = rs.Fields().layoutId();
        if (layout != m_layout) {
            for (std::size_t i = 0; i < N; ++i)
                m_ordinals[i] = rs.Fields().indexOf(QLatin1StringView(m_names[i]));
            m_layout = layout;
        }
        return m_ordinals;
    }

    const char* name(std::size_t i) const { return m_names[i]; }

private:
    std::array<const char*, N> m_names;
    mutable uint64_t m_layout = 0;
    mutable Ordinals m_ordinals{};
};

} // namespace rowaccess
