// vCal and vCard: merging the Outlook side of a staged row into its
// counterpart.

#include "pelmora/outlook/outlook_side_merge.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"

#include <array>

using adodb::Recordset;

namespace {

const rowaccess::FieldList<1> entryTypeField{{"EntryType"}};

// Copies the listed fields in order; EntryType becomes 3 right after the
// field at `entryTypeAfter`.
template <std::size_t N>
void copySide(Recordset& target, Recordset& source, const rowaccess::FieldList<N>& fields,
              std::size_t entryTypeAfter)
{
    const auto t = fields.in(target);
    const auto s = fields.in(source);
    const int entryType = entryTypeField.in(target)[0];
    for (std::size_t i = 0; i < N; ++i) {
        rowaccess::set(target, t[i], rowaccess::value(source, s[i]));
        if (i == entryTypeAfter)
            rowaccess::set(target, entryType, vb::Variant(int32_t(3)));
    }
}

const rowaccess::FieldList<4> calendarSide{{"UID", "PIMText", "PIM", "PIMNew"}};
const rowaccess::FieldList<15> contactSide{{"UID", "PIM", "PIMLastName", "PIMFirstName", "PIMCompany",
                                            "PIMStreet", "PIMCity", "PIMZipCode", "PIMCountry", "PIMPhone",
                                            "PIMPhoneWork", "PIMPhoneMobile", "PIMFax", "PIMeMail", "PIMURL"}};

} // namespace

namespace vCal {
void vCalSyncOutlookEntry(Recordset& target, Recordset& source)
{
    trappedVoid("vCal", "vCalSyncOutlookEntry", [&] { copySide(target, source, calendarSide, 2); });
}
} // namespace vCal

namespace vCard {
void vCardSyncOutlookEntry(Recordset& target, Recordset& source)
{
    trappedVoid("vCard", "vCardSyncOutlookEntry", [&] { copySide(target, source, contactSide, 1); });
}
} // namespace vCard
