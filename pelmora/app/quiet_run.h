#pragma once
// A silent sync that finds everything as a clean sync left it.
//
// A sync that ended without an error leaves both sides in step: a second
// run over the same phone and store writes nothing (the sync's own rule).
// What a run reads lives in the state folder (the store, the phone image,
// the settings, the snapshot and logs), plus the day, the time zone, the
// command line and the program itself. A clean silent run leaves a mark of
// all of these; a later silent run of the same kind that finds the same
// mark knows its walks would carry nothing, and goes straight to its
// summary. Any byte changed anywhere in the folder, another day or another
// build of the program makes the run a full one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Main_Modul {

// The mark of what a silent run of this command line reads now: a hash of
// every file under `home` (by name, kind and contents; the mark itself, the
// lock files of running programs and the run's `logs` aside, links not
// followed), the day,
// the time zone, the command line, the environment the program reads and
// the files the program runs from. Empty when a part could not be read.
// A file that had not changed for a while `since` (nanoseconds since 1970;
// by default now) counts by its identity, size and times, which any change
// of it moves on; the mark names that time, and is tested by it.
QByteArray quietRunMark(const QString& home, const QStringList& logs, std::optional<qint64> since = std::nullopt);
// The time a mark was taken by.
std::optional<qint64> quietRunMarkSince(const QByteArray& mark);

// The mark file in `home`.
QString quietRunMarkFile(const QString& home);

// Whether a silent run may take the mark: the product's own runs do, runs
// a test put in their place do not. Cleared by prog().reset().
void setQuietRunMarks(bool used);
bool quietRunMarksUsed();

// At a silent run's start: whether the mark left by the last clean run is
// the mark of what this run would read. Remembers the answer for the end.
bool quietRunProven();
// Whether this run took the mark (it carried nothing).
bool quietRunTaken();
// At a clean silent run's end: leaves the mark of what the next run would
// find (nothing when this run took the mark: it is there already). Any
// other end removes the mark, so that a run after a failed one is full.
void leaveQuietRunMark(bool clean);

} // namespace Main_Modul
