/*
 * Builds, raises and converts the run-time error. Raise() fills in the standard text and throws;
 * toError() goes the other way and turns a caught exception of whatever type into an Error value
 * that a trap can inspect.
 */
#include "platform/errors/vberror.h"

#include <new>

namespace vb {

Error::Error(int32_t number, QString description, QString source)
    : Number(number), Description(std::move(description)), Source(std::move(source))
{
}

// The text is kept in m_what because the returned pointer must outlive the call; the next call on
// the same object replaces it. Building it can run out of memory, and an exception leaving a
// noexcept function would end the program, hence the fixed text.
const char* Error::what() const noexcept
{
    try {
        m_what = QStringLiteral("error %1: %2").arg(Number).arg(Description).toStdString();
        return m_what.c_str();
    } catch (...) {
        return "vb::Error";
    }
}

QString standardDescription(int32_t number)
{
    switch (number) {
    case 0: return {};
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::OutOfMemory: return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case err::DivisionByZero: return QStringLiteral("Division by zero");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::PathFileAccessError: return QStringLiteral("Path/File access error");
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::ObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case err::CantCreateObject: return QStringLiteral("ActiveX component can't create object");
    case err::NoSuchInterface:
        return QStringLiteral("Class does not support Automation or does not support expected interface");
    case err::NotSupported: return QStringLiteral("Object doesn't support this property or method");
    case err::RemoteServerGone:
        return QStringLiteral("The remote server machine does not exist or is unavailable");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void Raise(int32_t number, const QString& source, const QString& description)
{
    throw Error(number, description.isEmpty() ? standardDescription(number) : description, source);
}

// Rethrows the exception to learn its type. The handlers run from the most derived type to the
// least: Error and std::bad_alloc are both std::exception, so a handler for that placed first
// would lose the number. A null pointer gives an Error with number 0.
Error toError(std::exception_ptr caught)
{
    try {
        if (caught)
            std::rethrow_exception(caught);
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(err::OutOfMemory, standardDescription(err::OutOfMemory));
    } catch (const std::exception& e) {
        return Error(err::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Error(err::InvalidProcedureCall, standardDescription(err::InvalidProcedureCall));
    }
    return Error();
}

} // namespace vb
