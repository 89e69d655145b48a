#pragma once
// Error numbers the record set raises, and the one place that raises them
// with their standard texts.

#include <QString>

#include <cstdint>

namespace adodb {

// Error numbers raised (as vb::Error, source "ADODB.Recordset" or "ADODB.Fields").
namespace err {
inline constexpr int32_t InvalidArgument = 3001;    // "Arguments are of the wrong type, ..."
inline constexpr int32_t NoCurrentRecord = 3021;    // "Either BOF or EOF is True, ..."
inline constexpr int32_t OperationNotAllowed = 3219;
inline constexpr int32_t ItemNotFound = 3265;
inline constexpr int32_t AlreadyInCollection = 3367;
inline constexpr int32_t WrongType = 3421;
inline constexpr int32_t ObjectClosed = 3704;
inline constexpr int32_t ObjectOpen = 3705;
} // namespace err

// Raises error `number` with its text, from the record set.
[[noreturn]] void raise(int32_t number);
// The same from the field list ("ADODB.Fields").
[[noreturn]] void raiseFromFields(int32_t number);

} // namespace adodb
