/*
 * Builds and throws the vb::Error for a record set error number. The two throwing functions differ
 * only in the source name they give; both take the text from the same lookup, so a number reads
 * alike from either.
 */
#include "platform/adodb/errors.h"

#include "platform/errors/vberror.h"

namespace adodb {

namespace {

// A number without a case here falls through to vb's standard text, so a new err constant needs
// its own case to get its own wording.
QString description(int32_t number)
{
    switch (number) {
    case err::InvalidArgument:
        return QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                              "conflict with one another.");
    case err::NoCurrentRecord:
        return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                              "Requested operation requires a current record.");
    case err::OperationNotAllowed: return QStringLiteral("Operation is not allowed in this context.");
    case err::ItemNotFound:
        return QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                              "or ordinal.");
    case err::AlreadyInCollection: return QStringLiteral("Object is already in collection. Cannot append.");
    case err::WrongType:
        return QStringLiteral("Application uses a value of the wrong type for the current operation.");
    case err::ObjectClosed: return QStringLiteral("Operation is not allowed when the object is closed.");
    case err::ObjectOpen: return QStringLiteral("Operation is not allowed when the object is open.");
    default: return vb::standardDescription(number);
    }
}

} // namespace

// Declared noreturn, so it must throw on every path: parsers such as fieldOf go on after the call
// as if their check had passed.
void raise(int32_t number)
{
    throw vb::Error(number, description(number), QStringLiteral("ADODB.Recordset"));
}

void raiseFromFields(int32_t number)
{
    throw vb::Error(number, description(number), QStringLiteral("ADODB.Fields"));
}

} // namespace adodb
