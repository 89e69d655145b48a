// vCal and vCard: merging the Outlook side of a staged row into its
// counterpart.

#include "pelmora/outlook/outlook_side_merge.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/row_writes.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/same_text.h"

#include <algorithm>
#include <array>
#include <tuple>

using adodb::Recordset;

namespace {

const rowaccess::FieldList<1> entryTypeField{{"EntryType"}};

// Whether a field holding `held` holds `v` as a write of it would leave it:
// Null, the same flag or integer of the field's kind, or the very same text
// (a text only equal is written: the row then shares the source's copy of it).
// Inline, a text told first: it runs for each field of the store's side of
// every contact compared, and most of them hold a text.
inline __attribute__((always_inline)) bool holdsAsWritten(const vb::Variant& held, const vb::Variant& v)
{
    const vb::VarType type = held.type();
    if (type != v.type())
        return false;
    if (type == vb::VarType::String) {
        const QString& a = held.stringValue();
        const QString& b = v.stringValue();
        return a.constData() == b.constData() && a.size() == b.size() && a.isNull() == b.isNull();
    }
    switch (type) {
    case vb::VarType::Null: return true;
    case vb::VarType::Boolean:
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::LongLong: return held.integerValue() == v.integerValue();
    default: return false;
    }
}

// Copies the listed fields in order; EntryType becomes 3 right after the
// field at `entryTypeAfter`. The writes go into the row in one run, made
// once every source field is read.
template <std::size_t N>
void copySide(Recordset& target, Recordset& source, const rowaccess::FieldList<N>& fields,
              std::size_t entryTypeAfter)
{
    const auto t = fields.in(target);
    const auto s = fields.in(source);
    const int entryType = entryTypeField.in(target)[0];
    // A field the target lacks raises where it is put, after the writes
    // before it: the source is read whole first, so that its failures still
    // come before anything is written.
    if (entryType < 0 || std::ranges::any_of(t, [](int ordinal) { return ordinal < 0; }))
        for (const int ordinal : s)
            rowaccess::detail::peek(source, ordinal);
    rowaccess::RowWrites<N + 1> run(target);
    for (std::size_t i = 0; i < N; ++i) {
        run.put(t[i], rowaccess::detail::peek(source, s[i]));
        if (i == entryTypeAfter)
            run.put(entryType, int32_t(3));
    }
    run.flush();
}

const rowaccess::FieldList<4> calendarSide{{"UID", "PIMText", "PIM", "PIMNew"}};
// The store's side of a contact, as the source holds it.
enum SourceField { sUID, sPIM, kFirstTwin, kSourceFields = 15 };
const rowaccess::FieldList<kSourceFields> contactSide{{"UID", "PIM", "PIMLastName", "PIMFirstName", "PIMCompany",
                                                       "PIMStreet", "PIMCity", "PIMZipCode", "PIMCountry",
                                                       "PIMPhone", "PIMPhoneWork", "PIMPhoneMobile", "PIMFax",
                                                       "PIMeMail", "PIMURL"}};
// The target's fields read by the merge: the store's side in the order
// above, EntryType, then the phone's twins of the store's fields from
// PIMLastName on.
constexpr std::size_t kEntryType = kSourceFields;
constexpr std::size_t kFirstPhone = kEntryType + 1;
constexpr std::size_t kTwins = kSourceFields - kFirstTwin;
const rowaccess::FieldList<kFirstPhone + kTwins> contactTarget{
    {"UID",       "PIM",          "PIMLastName", "PIMFirstName", "PIMCompany", "PIMStreet", "PIMCity",
     "PIMZipCode", "PIMCountry",  "PIMPhone",    "PIMPhoneWork", "PIMPhoneMobile", "PIMFax", "PIMeMail",
     "PIMURL",    "EntryType",    "LastName",    "FirstName",    "Company",    "Street",    "City",
     "ZipCode",   "Country",      "Phone",       "PhoneWork",    "PhoneMobile", "Fax",      "eMail",
     "URL"}};
using TargetPeek = rowaccess::RowPeek<kFirstPhone + kTwins>;

// Copies the store's side, EntryType 3 right after PIM; a field that holds
// its value as the write would leave it is not written: a pair compared
// again as it was starts no edit of its row. Then a phone field that holds
// the same text as its store twin takes the twin's text: a compared contact
// keeps each equal text once, not once per side. Both go into the row in
// one run; the twin each phone field is weighed against is the source's
// value, which the row's twin holds once the run is made (written, or held
// as written already).
void copyContactSide(Recordset& target, const std::array<int, kFirstPhone + kTwins>& t, Recordset& source)
{
    const TargetPeek to(target, t);
    const auto s = contactSide.in(source);
    const rowaccess::RowPeek<kSourceFields> from(source, s);
    const vb::Variant both(int32_t(3));
    rowaccess::RowWrites<kSourceFields + 1 + kTwins> run(target);
    // Each value is copied as it is put: the row's own values change with
    // the write.
    // Inline: every field of the store's side comes through it.
    const auto write = [&](std::size_t field, const vb::Variant& v) __attribute__((always_inline)) {
        if (!holdsAsWritten(to[field], v))
            run.put(t[field], v);
    };
    for (std::size_t i = 0; i < kSourceFields; ++i) {
        write(i, from[i]);
        if (i == sPIM)
            write(kEntryType, both);
    }
    for (std::size_t i = 0; i < kTwins; ++i) {
        if (t[kFirstPhone + i] < 0 || t[kFirstTwin + i] < 0)
            continue;
        const vb::Variant& held = to[kFirstPhone + i];
        const vb::Variant& twin = from[kFirstTwin + i];
        if (held.isText() && twin.isText() && held.stringValue().constData() != twin.stringValue().constData() &&
            textcompare::sameUnits(held.stringValue(), twin.stringValue())) {
            run.put(t[kFirstPhone + i], twin);
        }
    }
    run.flush();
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
        // Both rows are read once.
        copyContactSide(target, contactTarget.in(target), source);
    });
}
} // namespace vCard
