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

bool isTextType(int type);
// A type Fields.Append accepts.
bool knownType(int type);

// The value a field of `type` stores for an assigned value: Null for Null,
// Empty and (in a non-text field) the empty text; 3421 when it does not convert.
vb::Variant coerce(int type, const vb::Variant& value);

// Orders stored values of one field: Null first, texts without regard to case.
int compareStored(int type, const vb::Variant& a, const vb::Variant& b);

} // namespace adodb
