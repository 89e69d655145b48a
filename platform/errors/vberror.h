#pragma once
// The run-time error: a number, a description and a
// source, raised as a C++ exception. Procedures that trap their own errors
// catch vb::Error (and, at their trap, anything else, mapped by toError()).

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace vb {

// Error numbers that callers rely on.
namespace err {
inline constexpr int32_t InvalidProcedureCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccessError = 75;
inline constexpr int32_t PathNotFound = 76;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t CantCreateObject = 429;
inline constexpr int32_t NoSuchInterface = 430;
inline constexpr int32_t NotSupported = 438;
inline constexpr int32_t RemoteServerGone = 462;
} // namespace err

class Error : public std::exception {
public:
    Error() = default;
    Error(int32_t number, QString description, QString source = {});

    int32_t Number = 0;
    QString Description;
    QString Source;

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// The standard text of an error number ("Overflow" for 6); numbers without
// one give "Application-defined or object-defined error".
QString standardDescription(int32_t number);

// Raise error `number`; an empty description takes the standard text.
[[noreturn]] void Raise(int32_t number, const QString& source = {}, const QString& description = {});

// Turn whatever a trap caught into an error object (std::bad_alloc becomes
// error 7, any other exception error 5 with its message).
Error toError(std::exception_ptr caught);

} // namespace vb
