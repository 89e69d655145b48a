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
// The phone's fields of the store's fields above, from PIMLastName on.
constexpr std::size_t kFirstTwin = 2;
const rowaccess::FieldList<13> contactPhoneSide{{"LastName", "FirstName", "Company", "Street", "City", "ZipCode",
                                                 "Country", "Phone", "PhoneWork", "PhoneMobile", "Fax", "eMail",
                                                 "URL"}};

// A phone field that holds the same text as its store twin takes the twin's
// text: a compared contact keeps each equal text once, not once per side.
void shareEqualTexts(Recordset& target)
{
    const auto store = contactSide.in(target);
    const auto phone = contactPhoneSide.in(target);
    for (std::size_t i = 0; i < phone.size(); ++i) {
        if (phone[i] < 0 || store[kFirstTwin + i] < 0)
            continue;
        const vb::Variant& held = target.Fields(phone[i]).peekValue();
        const vb::Variant& twin = target.Fields(store[kFirstTwin + i]).peekValue();
        if (held.isText() && twin.isText() && held.stringValue().constData() != twin.stringValue().constData() &&
            held.stringValue() == twin.stringValue())
            rowaccess::set(target, phone[i], twin);
    }
}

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
    trappedVoid("vCard", "vCardSyncOutlookEntry", [&] {
        copySide(target, source, contactSide, 1);
        shareEqualTexts(target);
    });
}
} // namespace vCard
