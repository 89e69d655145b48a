#pragma once
// A phone's whole contents as texts: vCards and vCalendars shaped like the
// ones a phone sends, with the field values each one must read into, and the
// check that a table holds them.

#include "platform/adodb/recordset.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace corpus {

struct Contact {
    QString lastName, firstName, street, city, zipCode, country;
    QString phone, mobile, eMail, url;
    QString text;
};

struct Appointment {
    const char* typ;
    const char* statusField;
    double start, end, alarm;
    QString description;
    bool coded;
    // The rule: type, interval, week-day mask, day of month, mode key.
    const char* ruleType;
    int64_t interval, weekDays, dayOfMonth;
    const char* modKey;
    QString text;
};

std::vector<Contact> contacts(int count);
std::vector<Appointment> appointments(int count);

// Reads a text into a new row of the table as the phone read does: new row,
// reader, Update.
void readContact(adodb::Recordset& table, const QString& text);
void readAppointment(adodb::Recordset& table, const QString& text);

// The first row that differs from its entry, as "row N: Field is X, not Y";
// the empty text when every row holds its entry and the table has no more rows.
// Moves the table.
QString mismatch(adodb::Recordset& table, const std::vector<Contact>& expected);
QString mismatch(adodb::Recordset& table, const std::vector<Appointment>& expected);

} // namespace corpus
