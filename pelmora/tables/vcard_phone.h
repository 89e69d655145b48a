#pragma once
// vCard: the phone's contact text (one vCard per phone-book file), its reader
// into a contact row, the writer's line prefixes and the phone-number
// comparison of the contact matching.

#include "platform/adodb/recordset.h"

#include <QString>

namespace vCard {

// Reads one phone vCard into the current row of a contact table (a row with
// the contact defaults). True when every line was examined; False after an
// error, which went to the error handler ("vCard", "vCardParsEntryFromMobile").
// The row is not committed.
bool vCardParsEntryFromMobile(adodb::Recordset& table, const QString& text);

// Sets the ten line prefixes the writer does not choose per contact; the
// VERSION prefix carries CurrentVCardVersion as it is now.
void vCardPreSetActEntryFields();

// Whether two phone numbers stand for the same number: equal without regard
// to case, or the same digits in the same order. Two texts without any digit
// are the same number only when they are the same text; the empty text
// equals any text without a digit.
bool ComparePhoneNumbers(const QString& first, const QString& second);
// The digits of a phone number in order: equal for any two numbers that
// ComparePhoneNumbers takes as the same.
QString PhoneNumberDigits(const QString& text);

} // namespace vCard
