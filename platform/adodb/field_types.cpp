/*
 * Converts assigned values to the kind a field stores and orders stored values; coerce and
 * assignCoerced settle Null, Empty and matching kinds first, so only the remaining values reach
 * convertForField.
 */
#include "platform/adodb/field_types.h"

#include "platform/adodb/errors.h"
#include "platform/errors/vberror.h"

namespace adodb {

using vb::Variant;

bool knownType(int type)
{
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adDouble:
    case adDate:
    case adBSTR:
    case adBoolean:
    case adBigInt:
    case adVarWChar: return true;
    default: return false;
    }
}

Variant convertForField(int type, const Variant& value)
{
    if (isTextType(type))
        return Variant(value.toString());
    // Text fields have returned above, so an empty text stays text there and turns into Null only
    // here.
    if (value.isText() && value.stringValue().isEmpty())
        return Variant::null();
    try {
        switch (type) {
        case adBoolean: return Variant(value.toBool());
        case adSmallInt: return Variant(value.toInt16());
        case adInteger: return Variant(value.toInt32());
        case adBigInt: return Variant(value.toInt64());
        case adDouble: return Variant(value.toDouble());
        case adDate: return Variant::fromDate(value.toDate());
        default: break;
        }
    } catch (const vb::Error&) {
    }
    // A conversion that threw and a type without a case both end here, so callers see one error.
    raise(err::WrongType);
}

int compareStored(int type, const Variant& a, const Variant& b)
{
    // Empty ranks with Null: two such values tie at 0, and a lone one sorts first.
    const bool an = a.isNull() || a.isEmpty();
    const bool bn = b.isNull() || b.isEmpty();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isTextType(type))
        return QString::compare(a.stringValue(), b.stringValue(), Qt::CaseInsensitive);
    const double x = a.numberValue();
    const double y = b.numberValue();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace adodb
