// Allgemein: writing and reading the calendar's pairs, MobCal.txt.

#include "pelmora/foundation/allgemein_calpairs.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/vberror.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QMap>

namespace Allgemein {

namespace {

// Keeps the pairing of phone calendar places with store appointments from one run to the next, as
// lines of index, TAB and id. The three functions share CalendarPairs and HeldStoreAppointments in
// the program state and must run in order: the read loads the pairs, holds pick single ones out of
// them, and the write compares its result with what was loaded. A hold before the read would be
// cleared by it.
enum PairField { pPIM, pMobile, pValid, pSubType, pUID, kPairFields };
// The names stand in the order of the enumerators, which index the looked-up fields; a new field
// needs its place in both.
const rowaccess::FieldList<kPairFields> pairFields{{"PIM", "Mobile", "ValidFlag", "SubType", "UID"}};

QString pairsPath()
{
    return platform::mapPath(prog().HomeDir + QStringLiteral("\\MobCal.txt"));
}

} // namespace

void ReadCalendarPairs()
{
    ProgramState& p = prog();
    // Cleared ahead of the trapped part, so a file that cannot be read leaves no pairs of an
    // earlier run.
    p.CalendarPairs.clear();
    p.HeldStoreAppointments.clear();
    trappedVoid("Allgemein", "ReadCalendarPairs", [&] {
        const QString path = pairsPath();
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        // One line per place: its index, a TAB, the store appointment's id.
        // The lines are read where they stand in the file's bytes.
        const QByteArray bytes = file.readAll();
        for (QByteArrayView rest(bytes);;) {
            const qsizetype end = rest.indexOf('\n');
            // Trimming takes off the CR of the written CRLF. It also takes a trailing TAB, so a
            // line with an index and no id has no TAB left and is skipped.
            const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
            const qsizetype tab = line.indexOf('\t');
            // Exactly one TAB is accepted; a line with two is skipped, not cut.
            if (tab >= 0 && line.lastIndexOf('\t') == tab) {
                bool ok = false;
                // Borrows the digits without copying them, which holds as long as `bytes` lives.
                const int32_t index = QByteArray::fromRawData(line.data(), tab).toInt(&ok);
                const QByteArrayView id = line.sliced(tab + 1);
                if (ok && index >= 0 && !id.isEmpty())
                    p.CalendarPairs.insert(index, QString::fromUtf8(id));
            }
            // Checked after the line is handled, so a last line without a newline still counts.
            if (end < 0)
                break;
            rest = rest.sliced(end + 1);
        }
    });
}

void holdCalendarPair(int32_t index)
{
    ProgramState& p = prog();
    // A place without a loaded pair is not held, as there is no id to keep.
    if (const auto pair = p.CalendarPairs.constFind(index); pair != p.CalendarPairs.cend())
        p.HeldStoreAppointments.insert(index, *pair);
}

void WriteCalendarPairs(adodb::Recordset& table)
{
    trappedVoid("Allgemein", "WriteCalendarPairs", [&] {
        ProgramState& p = prog();
        // By place, each once: a series stands in the table once per
        // occurrence.
        QMap<int32_t, QString> pairs;
        const auto f = pairFields.in(table);
        // A bookmark can be taken only on a row; at either end the 0 is a filler that is not used.
        const bool onRow = !table.isEOF() && !table.isBOF();
        const adodb::BookmarkValue mark = onRow ? table.Bookmark() : 0;
        if (table.RecordCount() > 0) {
            for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
                if (!rowaccess::flag(table, f[pPIM]) || !rowaccess::flag(table, f[pMobile]) ||
                    !rowaccess::flag(table, f[pValid]))
                    continue;
                const QString uid = rowaccess::text(table, f[pUID]);
                bool ok = false;
                const int32_t index = rowaccess::text(table, f[pSubType]).toInt(&ok);
                if (ok && index >= 0 && !uid.isEmpty())
                    pairs.insert(index, uid);
            }
        }
        if (onRow)
            table.setBookmark(mark);
        // Added after the table's rows, so for the same place the held id wins.
        for (auto held = p.HeldStoreAppointments.cbegin(); held != p.HeldStoreAppointments.cend(); ++held)
            pairs.insert(held.key(), held.value());
        // A run that changed no pair leaves the file as it is.
        bool same = pairs.size() == p.CalendarPairs.size();
        // A place missing from the loaded pairs gives an empty text, which never equals an id, as
        // empty ids are not taken in. So {1: A} against {2: A} has equal sizes but is written.
        for (auto pair = pairs.cbegin(); same && pair != pairs.cend(); ++pair)
            same = p.CalendarPairs.value(pair.key()) == pair.value();
        if (same)
            return;
        QByteArray bytes;
        // QMap runs by ascending key, so the lines stand in order of place, whatever the order of
        // the table.
        for (auto pair = pairs.cbegin(); pair != pairs.cend(); ++pair)
            bytes += QByteArray::number(pair.key()) + '\t' + pair.value().toUtf8() + "\r\n";
        QString error;
        const QString path = pairsPath();
        if (path.isEmpty() || !platform::writeFileAtomically(path, bytes, &error))
            vb::Raise(vb::err::PathFileAccessError, QStringLiteral("Allgemein"), error);
    });
}

} // namespace Allgemein
