#pragma once
// Whether two values are of one kind and equal to the bit (0 and -0 apart,
// a null text apart from the empty one); Null with Null.

#include "platform/adodb/variant.h"

#include <bit>
#include <cstdint>

namespace adodb::test {

inline bool sameValue(const vb::Variant& a, const vb::Variant& b)
{
    if (a.type() != b.type())
        return false;
    if (a.isText())
        return a.stringValue() == b.stringValue() && a.stringValue().isNull() == b.stringValue().isNull();
    if (a.type() == vb::VarType::Double || a.type() == vb::VarType::Date)
        return std::bit_cast<uint64_t>(a.numberValue()) == std::bit_cast<uint64_t>(b.numberValue());
    return a.isNull() || a.isEmpty() || a.integerValue() == b.integerValue();
}

} // namespace adodb::test
