// vCal and vCard: merging the Outlook side of a staged row into its
// counterpart.

#include "pelmora/outlook/outlook_side_merge.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"

#include <array>
#include <tuple>

using adodb::Recordset;

namespace {

const rowaccess::FieldList<1> entryTypeField{{"EntryType"}};

// Whether the field holds `v` as a write of it would leave it: Null, the
// same flag or integer of the field's kind, or the very same text (a text
// only equal is written: the row then shares the source's copy of it).
bool holdsAsWritten(const Recordset& rs, int ordinal, const vb::Variant& v)
{
    const vb::Variant& held = rowaccess::detail::peek(rs, ordinal);
    if (held.type() != v.type())
        return false;
    switch (held.type()) {
    case vb::VarType::Null: return true;
    case vb::VarType::String: {
        const QString& a = held.stringValue();
        const QString& b = v.stringValue();
        return a.constData() == b.constData() && a.size() == b.size() && a.isNull() == b.isNull();
    }
    case vb::VarType::Boolean:
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::LongLong: return held.integerValue() == v.integerValue();
    default: return false;
    }
}

// Copies the listed fields in order; EntryType becomes 3 right after the
// field at `entryTypeAfter`. With `onlyChanges`, a field that holds its value
// as the write would leave it is not written: a pair compared again as it
// was starts no edit of its row. The writes go into the row in one run.
template <std::size_t N>
void copySide(Recordset& target, Recordset& source, const rowaccess::FieldList<N>& fields,
              std::size_t entryTypeAfter, bool onlyChanges = false)
{
    const auto t = fields.in(target);
    const auto s = fields.in(source);
    const int entryType = entryTypeField.in(target)[0];
    const vb::Variant both(int32_t(3));
    // The values to write are named first and copied only when there are
    // any (a pair compared again as it was has none).
    std::array<int, N + 1> ordinals{};
    std::array<const vb::Variant*, N + 1> written{};
    std::size_t n = 0;
    const auto write = [&](int ordinal, const vb::Variant& v) {
        if (!onlyChanges || !holdsAsWritten(target, ordinal, v)) {
            ordinals[n] = ordinal;
            written[n] = &v;
            ++n;
        }
    };
    for (std::size_t i = 0; i < N; ++i) {
        write(t[i], rowaccess::detail::peek(source, s[i]));
        if (i == entryTypeAfter)
            write(entryType, both);
    }
    if (n == 0)
        return;
    std::array<vb::Variant, N + 1> values;
    for (std::size_t i = 0; i < n; ++i)
        values[i] = *written[i];
    target.setValues(ordinals.data(), values.data(), n);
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
    constexpr std::size_t kTwins = std::tuple_size_v<decltype(phone)>;
    std::array<int, kTwins> ordinals{};
    std::array<const vb::Variant*, kTwins> twins{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < phone.size(); ++i) {
        if (phone[i] < 0 || store[kFirstTwin + i] < 0)
            continue;
        const vb::Variant& held = target.Fields(phone[i]).peekValue();
        const vb::Variant& twin = target.Fields(store[kFirstTwin + i]).peekValue();
        if (held.isText() && twin.isText() && held.stringValue().constData() != twin.stringValue().constData() &&
            held.stringValue() == twin.stringValue()) {
            ordinals[n] = phone[i];
            twins[n] = &twin;
            ++n;
        }
    }
    if (n == 0)
        return;
    // Copied before the write: the row's own values change with it.
    std::array<vb::Variant, kTwins> values;
    for (std::size_t i = 0; i < n; ++i)
        values[i] = *twins[i];
    target.setValues(ordinals.data(), values.data(), n);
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
        copySide(target, source, contactSide, 1, true);
        shareEqualTexts(target);
    });
}
} // namespace vCard
