#pragma once
// What an imported entry brings that the store's properties don't hold: the
// UID its file gave it and its lines as read. The phone and the sync see only
// the properties; an export writes the lines back, so that a round trip
// through the store loses nothing the file held.
//
// Each kept line has a role: empty for a line the store doesn't model (it is
// written back as it was), or the name of what the line set (its values at
// the import are its signature). On export a line whose values are still as
// they were is written as read, with its parameters and spelling; a changed
// one is written anew in its place, a cleared one is left out.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace outlook::detail {

struct KeptLine {
    QString role;
    QString signature;
    // One logical line, or a whole component (its lines joined by '\n').
    QString text;
    bool operator==(const KeptLine&) const = default;
};

struct Kept {
    QString uid; // as the file gave it; empty: the item's EntryID serves
    std::vector<KeptLine> lines;
    bool operator==(const Kept&) const = default;
};

// The signature of a role's values: a digest, so that a long value is not
// kept twice.
QString fingerprint(const QString& values);

// A modelled part of an entry as it is now: its signature and how to write
// it (given the kept text of its first line, null when none was kept; no
// lines when the entry has no such value).
struct RoleNow {
    QString role;
    QString signature;
    std::function<QStringList(const QString* kept)> write;
};

// The logical lines of an entry: the kept lines in their order, each role's
// lines as read while its signature is unchanged and otherwise written anew
// at its first line's place; then the roles that had no kept line, in the
// order given.
QStringList mergeKept(const std::vector<KeptLine>& kept, const std::vector<RoleNow>& now);

} // namespace outlook::detail
