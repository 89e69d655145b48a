#pragma once
// Allgemein: the contact snapshot MobFile.txt in the folder HomeDir. One line
// per phone contact, 18 TAB-separated fields (the phone's file name, the
// Outlook id, the side flags and the fields the contact match compares); the
// whole text is written as one quoted item. Only the automatic sync reads it
// back (MobFileFields, MobFileValid).

#include "platform/adodb/recordset.h"

#include <QString>

namespace Allgemein {

// Appends one line for every row of the contact table whose Mobile is True
// and returns the table to its row. A TAB, CR or LF inside a text field is
// written as a blank: the reader could not tell it from a separator.
void setMobFileString(adodb::Recordset& table, QString& text);

// Writes the snapshot of the contact table as MobFile.txt, replacing the
// file in one step (a failure leaves the old file whole).
void WriteMobFileforall(adodb::Recordset& table);

// Replaces MobFile.txt by one empty line.
void DeleteMobFile();

// Loads MobFile.txt into MobFileFields; MobFileValid stays True only when the
// file exists, holds at least one line and every line has 18 fields.
void ReadMobFile();

} // namespace Allgemein
