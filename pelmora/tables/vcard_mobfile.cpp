/*
 * Turns one line of a contact snapshot into column values of the table's current row, driven by a
 * fixed list pairing field index with column name.
 */
#include "pelmora/tables/vcard_mobfile.h"

#include "platform/errors/vberror.h"

using vb::Variant;

namespace vCard {

void vCardFromMobFileLine(adodb::Recordset& table, const Allgemein::ContactSnapshot& mobFileFields, int16_t& line)
{
    table.Fields(QStringLiteral("Mobile")).setValue(true);
    table.Fields(QStringLiteral("EntryType")).setValue(int16_t(3));

    static const struct {
        int index;
        const char* field;
    } kFields[] = {{0, "MobileID"},   {1, "UID"},     {4, "LastName"},   {5, "FirstName"},
                   {6, "Company"},    {7, "Phone"},   {8, "Street"},     {9, "ZipCode"},
                   {10, "City"},      {11, "Categories"}, {12, "PhoneWork"}, {13, "PhoneMobile"},
                   {14, "Fax"},       {15, "eMail"},  {16, "Country"},   {17, "URL"}};
    for (const auto& f : kFields) {
        // Tested before the cast, which would turn -1 into a huge index; Mobile and EntryType are
        // already set when this raises.
        if (line < 0)
            vb::Raise(vb::err::SubscriptOutOfRange);
        const QString text = mobFileFields.field(f.index, size_t(line));
        // An empty field leaves the column's earlier value standing.
        if (text.isEmpty())
            continue;
        // Stored as a Boolean: "0" gives False, any other non-empty text True.
        if (f.index == 11)
            table.Fields(QStringLiteral("Categories")).setValue(text != QLatin1String("0"));
        else
            table.Fields(QString::fromLatin1(f.field)).setValue(text);
    }
}

} // namespace vCard
