#pragma once
// The data types a field can have, and what a field of a type stores.

#include "platform/adodb/variant.h"

namespace adodb {

enum DataTypeEnum : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adDouble = 5,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adBigInt = 20,
    adVarWChar = 202,
};

inline bool isTextType(int type)
{
    return type == adBSTR || type == adVarWChar;
}
// A type Fields.Append accepts.
bool knownType(int type);

// The kind of value a field of the type stores.
inline vb::VarType storedKind(int type)
{
    switch (type) {
    case adBoolean: return vb::VarType::Boolean;
    case adSmallInt: return vb::VarType::Integer;
    case adInteger: return vb::VarType::Long;
    case adBigInt: return vb::VarType::LongLong;
    case adDouble: return vb::VarType::Double;
    case adDate: return vb::VarType::Date;
    default: return isTextType(type) ? vb::VarType::String : vb::VarType::Empty;
    }
}

// A value of another kind converted for a field of `type`.
vb::Variant convertForField(int type, const vb::Variant& value);

// The value a field of `type` stores for an assigned value: Null for Null,
// Empty and (in a non-text field) the empty text; 3421 when it does not convert.
// Every write to a table passes here: the usual case, a value already of the
// stored kind, is decided without a call.
inline vb::Variant coerce(int type, const vb::Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return vb::Variant::null();
    if (value.type() == storedKind(type))
        return value;
    return convertForField(type, value);
}

// `into` set to what coerce(type, value) gives, without a value in between;
// left as it was when `value` does not convert.
inline void assignCoerced(vb::Variant& into, int type, const vb::Variant& value)
{
    if (value.isNull() || value.isEmpty())
        into = vb::Variant::null();
    else if (value.type() == storedKind(type))
        into = value;
    else
        into = convertForField(type, value);
}

// Orders stored values of one field: Null first, texts without regard to case.
int compareStored(int type, const vb::Variant& a, const vb::Variant& b);

} // namespace adodb
