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
//
// A role's only line that the export would write alike from the store's
// values is kept without its text (an empty text): a long value is stored
// once, in its property, and the line keeps only its place.

#include "platform/outlook/textlines_p.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace outlook::detail {

struct KeptLine {
    QString role;
    QString signature;
    // One logical line, or a whole component (its lines joined by '\n');
    // empty for a line written from the store's values.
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
    // For a role that goes out as one line "<head>:<value>": its head and
    // (escaped) value, none when it goes out without a line. A line read is
    // then compared with them without making the line. Unset: with `write`.
    std::function<std::optional<std::pair<QString, QString>>()> line;
};

// A role that goes out as at most one line, made by `line`.
RoleNow oneLineRole(const QString& role, const QString& signature,
                    std::function<std::optional<std::pair<QString, QString>>()> line);

// Finishes the kept lines of an entry read from a file: each role's line gets
// the signature `now` gives it (else `signatureOf` its role) and the text of
// the line it was read from (`read`, by index; null where the text is set),
// unless it is its role's only line and the role's writer gives it back as
// read.
void settleKept(std::vector<KeptLine>* lines, const std::vector<const ContentLine*>& read,
                const std::vector<RoleNow>& now, const std::function<QString(const QString& role)>& signatureOf);

// The logical lines of an entry: the kept lines in their order, each role's
// lines as read while its signature is unchanged and otherwise written anew
// at its first line's place; then the roles that had no kept line, in the
// order given.
QStringList mergeKept(const std::vector<KeptLine>& kept, const std::vector<RoleNow>& now);

} // namespace outlook::detail
