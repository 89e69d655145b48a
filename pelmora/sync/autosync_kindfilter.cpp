// AutoSync: the entry-kind filter.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/autosync.h"

namespace AutoSync {

namespace {

int maskBits(int16_t mask)
{
    return mask == 0 ? 64 : mask;
}

bool kindPasses(int bits, QStringView typ)
{
    // The kinds of bits 0 to 5, in bit order.
    static const char16_t* const kinds[] = {u"", u"1", u"2", u"3", u"5", u"4"};
    for (int bit = 0; bit < 6; ++bit)
        if (typ == QStringView(kinds[bit]))
            return (bits >> bit & 1) != 0;
    return false;
}

} // namespace

bool EntryTypeCheck(int16_t mask, const adodb::Recordset& table)
{
    static const rowaccess::FieldList<1> fields{{"Typ"}};
    return trapped("AutoSync", "EntryTypeCheck", false, [&] {
        const int bits = maskBits(mask);
        // The row's Typ is read only when a kind is left out.
        return (bits & 64) != 0 || kindPasses(bits, rowaccess::text(table, fields.in(table)[0]));
    });
}

bool EntryTypeCheck(int16_t mask, QStringView typ)
{
    const int bits = maskBits(mask);
    return (bits & 64) != 0 || kindPasses(bits, typ);
}

} // namespace AutoSync
