// Verwaltung: the free phone index.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/keyedsearch_p.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/errors/numbers.h"
#include "platform/rlx/rlx.h"

#include <cmath>
#include <vector>

namespace Verwaltung {

namespace {

// The number of a contact's phone book file ("7.vcf"): a contact read from
// the phone holds that index without carrying it in its EntryID.
bool fileIndex(const QString& file, double& number)
{
    static const QLatin1String suffix(".vcf");
    if (!file.endsWith(suffix, Qt::CaseInsensitive))
        return false;
    bool ok = false;
    number = file.chopped(suffix.size()).toInt(&ok);
    return ok;
}

} // namespace

bool GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>* alsoUsed)
{
    static const rowaccess::FieldList<1> fields{{"EntryID"}};
    index = -1;
    bool chosen = false;
    trappedVoid("Verwaltung", "GetFreeMobileEntryID", [&] {
        const int first = prog().MobileIndexRange.First;
        const int last = prog().MobileIndexRange.Last;
        if (last < first)
            return;
        // One pass marks the indexes of the range in use (by a row's EntryID
        // or its phone book file); the lowest unmarked one is free. An empty
        // table leaves the whole range free.
        std::vector<bool> used(size_t(last - first + 1), false);
        auto use = [&](double number) {
            if (number >= first && number <= last && number == std::floor(number))
                used[size_t(number - first)] = true;
        };
        if (table.RecordCount() > 0) {
            const int entryId = fields.in(table)[0];
            // Only contact rows have a phone book file.
            const int file = table.Fields().indexOf(QStringLiteral("MobileID"));
            const int position = table.AbsolutePosition();
            for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
                double number = 0;
                if (vb::parseNumber(rowaccess::text(table, entryId), number))
                    use(number);
                if (file >= 0 && fileIndex(rowaccess::text(table, file), number))
                    use(number);
            }
            detail::restorePosition(table, position);
        }
        if (alsoUsed) {
            for (const int i : *alsoUsed)
                if (i >= first && i <= last)
                    used[size_t(i - first)] = true;
        }
        for (int i = first; i <= last; ++i) {
            if (!used[size_t(i - first)]) {
                index = int16_t(i);
                chosen = true;
                return;
            }
        }
    });
    return chosen;
}

int16_t TakeFreeMobileEntryID(adodb::Recordset& table)
{
    int16_t index = -1;
    if (!GetFreeMobileEntryID(table, index))
        vb::Raise(rlx::code::MEMORYFULL, QStringLiteral("Verwaltung"));
    return index;
}

} // namespace Verwaltung
