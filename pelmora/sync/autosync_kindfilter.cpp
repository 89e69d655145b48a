// AutoSync: the entry-kind filter.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/autosync.h"

namespace AutoSync {

bool EntryTypeCheck(int16_t mask, const adodb::Recordset& table)
{
    static const rowaccess::FieldList<1> fields{{"Typ"}};
    return trapped("AutoSync", "EntryTypeCheck", false, [&] {
        const int bits = mask == 0 ? 64 : mask;
        if (bits & 64)
            return true;
        // The kinds of bits 0 to 5, in bit order.
        static const char16_t* const kinds[] = {u"", u"1", u"2", u"3", u"5", u"4"};
        const QString typ = rowaccess::text(table, fields.in(table)[0]);
        for (int bit = 0; bit < 6; ++bit)
            if (typ == QStringView(kinds[bit]))
                return (bits >> bit & 1) != 0;
        return false;
    });
}

} // namespace AutoSync
