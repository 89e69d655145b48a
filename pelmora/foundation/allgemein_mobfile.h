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
// and returns the table to its row. A TAB, CR, LF or backslash inside a text
// field is written as \t, \r, \n or \\, so that a line keeps its fields.
void setMobFileString(adodb::Recordset& table, QString& text);

// The text of the snapshot file's bytes. This version writes UTF-8 with the
// escapes above and marks its files with a UTF-8 byte order mark (left out
// of the text); a file without the mark was written by an older version in
// Windows-1252, with every field as it was.
struct SnapshotText {
    QString text;
    bool escaped = false;
};
SnapshotText snapshotText(const QByteArray& bytes);

// Writes the snapshot of the contact table as MobFile.txt, replacing the
// file in one step (a failure leaves the old file whole).
void WriteMobFileforall(adodb::Recordset& table);

// Replaces MobFile.txt by one empty line.
void DeleteMobFile();

// Loads MobFile.txt into MobFileFields; MobFileValid stays True only when the
// file exists, holds at least one line and every line has 18 fields.
void ReadMobFile();

} // namespace Allgemein
