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

enum PairField { pPIM, pMobile, pValid, pSubType, pUID, kPairFields };
const rowaccess::FieldList<kPairFields> pairFields{{"PIM", "Mobile", "ValidFlag", "SubType", "UID"}};

QString pairsPath()
{
    return platform::mapPath(prog().HomeDir + QStringLiteral("\\MobCal.txt"));
}

} // namespace

void ReadCalendarPairs()
{
    ProgramState& p = prog();
    p.CalendarPairs.clear();
    p.HeldStoreAppointments.clear();
    trappedVoid("Allgemein", "ReadCalendarPairs", [&] {
        const QString path = pairsPath();
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        // One line per place: its index, a TAB, the store appointment's id.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split('\t');
            bool ok = false;
            const int32_t index = fields.size() == 2 ? fields[0].toInt(&ok) : -1;
            if (ok && index >= 0 && !fields[1].isEmpty())
                p.CalendarPairs.insert(index, QString::fromUtf8(fields[1]));
        }
    });
}

void holdCalendarPair(int32_t index)
{
    ProgramState& p = prog();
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
        for (auto held = p.HeldStoreAppointments.cbegin(); held != p.HeldStoreAppointments.cend(); ++held)
            pairs.insert(held.key(), held.value());
        // A run that changed no pair leaves the file as it is.
        bool same = pairs.size() == p.CalendarPairs.size();
        for (auto pair = pairs.cbegin(); same && pair != pairs.cend(); ++pair)
            same = p.CalendarPairs.value(pair.key()) == pair.value();
        if (same)
            return;
        QByteArray bytes;
        for (auto pair = pairs.cbegin(); pair != pairs.cend(); ++pair)
            bytes += QByteArray::number(pair.key()) + '\t' + pair.value().toUtf8() + "\r\n";
        QString error;
        const QString path = pairsPath();
        if (path.isEmpty() || !platform::writeFileAtomically(path, bytes, &error))
            vb::Raise(vb::err::PathFileAccessError, QStringLiteral("Allgemein"), error);
    });
}

} // namespace Allgemein
