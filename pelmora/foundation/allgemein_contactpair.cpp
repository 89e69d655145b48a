#include "pelmora/foundation/allgemein_contactpair.h"

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/contact_data_fields.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/vberror.h"
#include "platform/msgbox/msgbox.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace Allgemein {

namespace {

// The merged fields (the contact data fields, in schema order), then the
// fields the merge reads and writes besides them.
using enum ContactData::Field;
enum PairField {
    kMerged = ContactData::kCount,
    EntryType = kMerged,
    TransferNew,
    PIMCompany,
    PIMStreet,
    PIMCity,
    PIMZipCode,
    PIMCountry,
    PIMeMail,
    PIMURL,
    PIMPhone,
    PIMPhoneWork,
    PIMPhoneMobile,
    PIMFax,
    kPairFields
};

using PairFields = rowaccess::FieldList<kPairFields>;
constexpr std::array<const char*, kPairFields> kPairNames = ContactData::join(
    ContactData::kNames,
    std::array<const char*, kPairFields - kMerged>{"EntryType", "TransferNew", "PIMCompany", "PIMStreet", "PIMCity",
                                                   "PIMZipCode", "PIMCountry", "PIMeMail", "PIMURL", "PIMPhone",
                                                   "PIMPhoneWork", "PIMPhoneMobile", "PIMFax"});

// The Outlook copy fields in the order they are refreshed, with their sources.
constexpr std::pair<int, int> kCopies[] = {
    {PIMCompany, Company},
    {PIMStreet, Street},
    {PIMCity, City},
    {PIMZipCode, ZipCode},
    {PIMCountry, Country},
    {PIMeMail, EMail},
    {PIMURL, URL},
    {PIMPhone, Phone},
    {PIMPhoneWork, PhoneWork},
    {PIMPhoneMobile, PhoneMobile},
    {PIMFax, Fax},
};

// A merged field as the phone and the store know it; none for Categories,
// a boolean, which is never filled.
constexpr std::optional<CardField> cardFieldOf(ContactData::Field field)
{
    switch (field) {
    case FirstName: return CardField::FirstName;
    case Company: return CardField::Company;
    case Phone: return CardField::Phone;
    case Street: return CardField::Street;
    case ZipCode: return CardField::ZipCode;
    case City: return CardField::City;
    case PhoneWork: return CardField::PhoneWork;
    case PhoneMobile: return CardField::PhoneMobile;
    case Fax: return CardField::Fax;
    case EMail: return CardField::EMail;
    case Country: return CardField::Country;
    case URL: return CardField::URL;
    case Categories:
    case kCount: return std::nullopt;
    }
    // A number outside the enumeration names no field.
    return std::nullopt;
}

// cardFieldOf per merged field, made once.
constexpr std::array<std::optional<CardField>, kMerged> kCardFieldOf = [] {
    std::array<std::optional<CardField>, kMerged> fields{};
    for (int i = 0; i < kMerged; ++i)
        fields[size_t(i)] = cardFieldOf(ContactData::Field(i));
    return fields;
}();

// Whether a row of `side` (1 Outlook, 2 phone) holds anything of `value`
// once written. A value its side gives back empty (only blanks, or nothing
// the phone keeps) is no change to send: written, it would come back empty
// and be sent again at every sync.
bool sideKeeps(int64_t side, CardField f, const QString& value)
{
    return !(side == 2 ? vCardHeldValue(f, value) : vCardStoredValue(f, value)).isEmpty();
}

bool isEmptyText(const vb::Variant& v)
{
    return v.isText() && v.stringValue().isEmpty();
}

bool isFilledText(const vb::Variant& v)
{
    return v.isText() && !v.stringValue().isEmpty();
}

// Fills the empty field `i` of `to` with `value` and marks `to` for its
// side when its side keeps something of it.
void fill(adodb::Recordset& to, const PairFields::Ordinals& t, int i, CardField card, const vb::Variant& value)
{
    rowaccess::set(to, t[size_t(i)], value);
    const int64_t side = rowaccess::number(to, t[EntryType]);
    if ((side == 1 || side == 2) && sideKeeps(side, card, value.stringValue()))
        rowaccess::set(to, t[TransferNew], vb::Variant(int16_t(side)));
}

// The fields the fill looks at (the merged ones and EntryType) and the copy
// fields, each a run of the pair's fields.
constexpr size_t kFillFields = EntryType + 1;
constexpr size_t kCopyCount = std::size(kCopies);
static_assert(PIMCompany + kCopyCount == kPairFields);
static_assert([] {
    for (size_t k = 0; k < kCopyCount; ++k)
        if (kCopies[k].first != int(PIMCompany + k))
            return false;
    return true;
}(), "the copies are refreshed in the order of their fields");
using FillPeek = rowaccess::RowPeek<kFillFields>;

template <size_t N>
std::array<int, N> run(const PairFields::Ordinals& o, size_t first)
{
    std::array<int, N> out{};
    std::copy_n(o.begin() + std::ptrdiff_t(first), N, out.begin());
    return out;
}

// Fills the empty fields of each row from the other, each pair of values
// looked at once: `a` takes what `b` holds where `a` is empty, then `b` what
// `a` holds, as filling all of `a` first and then all of `b` would. Both
// rows' values are looked at in place (`inA`, `inB`), looked up again after
// a write; the one taken is copied before the write.
void fillBoth(adodb::Recordset& a, const PairFields::Ordinals& ao, FillPeek& inA, adodb::Recordset& b,
              const PairFields::Ordinals& bo, FillPeek& inB)
{
    for (int i = FirstName; i < kMerged; ++i) {
        const std::optional<CardField> card = kCardFieldOf[size_t(i)];
        if (!card)
            continue; // a boolean is never empty
        if (isEmptyText(inA[size_t(i)])) {
            if (isFilledText(inB[size_t(i)])) {
                fill(a, ao, i, *card, vb::Variant(inB[size_t(i)]));
                inA.refresh();
                inB.refresh();
            }
        } else if (isEmptyText(inB[size_t(i)]) && isFilledText(inA[size_t(i)])) {
            fill(b, bo, i, *card, vb::Variant(inA[size_t(i)]));
            inA.refresh();
            inB.refresh();
        }
    }
}

// Refreshes the copy fields of `rs` from its values `sources` looks at
// (looked up again after a write). True when it wrote.
bool refreshCopies(adodb::Recordset& rs, const PairFields::Ordinals& o, FillPeek& sources)
{
    const std::array<int, kCopyCount> copyOrdinals = run<kCopyCount>(o, PIMCompany);
    rowaccess::RowPeek<kCopyCount> copies(rs, copyOrdinals);
    bool wrote = false;
    for (size_t k = 0; k < kCopyCount; ++k) {
        const auto& [copy, source] = kCopies[k];
        const vb::Variant& value = sources[size_t(source)];
        if (!rowaccess::holds(copies[k], value)) {
            rowaccess::set(rs, o[size_t(copy)], value);
            sources.refresh();
            copies.refresh();
            wrote = true;
        }
    }
    return wrote;
}

// A row marked for a side goes to that side's writer; with no writers
// installed the change would be lost without a word, so it is an error
// (the row keeps its mark).
void handToWriter(adodb::Recordset& rs, const PairFields::Ordinals& o)
{
    const int64_t target = rowaccess::number(rs, o[TransferNew]);
    if (target != 1 && target != 2)
        return;
    ContactPairWriters* writers = prog().ContactWriters;
    if (!writers)
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("vCardMergePair"),
                  QStringLiteral("No writer for a contact merged for the %1")
                      .arg(target == 1 ? QStringLiteral("PIM store") : QStringLiteral("phone")));
    if (target == 1)
        writers->writeOutlookContact(rs);
    else
        writers->sendPhoneContact(rs);
    rowaccess::set(rs, o[TransferNew], vb::Variant(int16_t(0)));
}

static_assert(std::tuple_size_v<ContactPairValues> == kFillFields);

// Fills, refreshes the copies, saves and hands on the pair, both rows' fill
// fields looked at through `inA` and `inB`.
void mergePair(adodb::Recordset& table, const PairFields::Ordinals& a, FillPeek& inA, adodb::Recordset& row,
               const PairFields::Ordinals& b, FillPeek& inB)
{
    fillBoth(table, a, inA, row, b, inB);
    // Both Outlook-only rows keep copies of what Outlook holds after the write.
    if (inB.number(EntryType) == 1 && refreshCopies(row, b, inB))
        inA.refresh();
    if (inA.number(EntryType) == 1)
        refreshCopies(table, a, inA);

    row.Update();
    table.Update();
    row.UpdateBatch();
    table.UpdateBatch();

    handToWriter(table, a);
    handToWriter(row, b);
}

const PairFields& tableFields()
{
    static const PairFields fields{kPairNames};
    return fields;
}

const PairFields& rowFields()
{
    static const PairFields fields{kPairNames};
    return fields;
}

// The pair merged, each row's fill fields looked up once for the fill and
// the copies (or taken as `values` give them, read of the row as it is), and
// again only after a write (to either: the two may be one table).
void merge(adodb::Recordset& table, const ContactPairValues* tableValues, adodb::Recordset& row,
           const ContactPairValues* rowValues)
{
    const auto a = tableFields().in(table);
    const auto b = rowFields().in(row);
    const std::array<int, kFillFields> fillA = run<kFillFields>(a, 0);
    const std::array<int, kFillFields> fillB = run<kFillFields>(b, 0);
    FillPeek inA = tableValues ? FillPeek(table, fillA, *tableValues) : FillPeek(table, fillA);
    FillPeek inB = rowValues ? FillPeek(row, fillB, *rowValues) : FillPeek(row, fillB);
    mergePair(table, a, inA, row, b, inB);
}

} // namespace

void vCardMergePair(adodb::Recordset& table, adodb::Recordset& row)
{
    merge(table, nullptr, row, nullptr);
}

void vCardMergePair(adodb::Recordset& table, const ContactPairValues& tableValues, adodb::Recordset& row,
                    const ContactPairValues& rowValues)
{
    // With one recordset for both, a write to one moves the other's values;
    // an edit's values are not those read of the row before it.
    if (&table == &row || table.EditMode() != adodb::adEditNone || row.EditMode() != adodb::adEditNone)
        merge(table, nullptr, row, nullptr);
    else
        merge(table, &tableValues, row, &rowValues);
}

void ConfirmEntryDelete(adodb::Recordset& table, int16_t kind, int16_t staysInPIM, int16_t staysOnMobile)
{
    ProgramState& p = prog();
    p.DeleteCancelFlag = 0;
    try {
        const auto& t = p.LanguageTexts;
        const QString crlf = QStringLiteral("\r\n");
        const bool calendar = kind == 1;
        QString line = t[477] + QStringLiteral(": ");
        if (calendar) {
            QString entryText = rowaccess::text(table, "Text");
            qsizetype lead = 0;
            while (lead < entryText.size() && entryText[lead] == u' ')
                ++lead;
            line += rowaccess::text(table, "StartDate") + u' ' + rowaccess::text(table, "StartTime") +
                    QStringLiteral("  ") + entryText.mid(lead);
        } else {
            line += rowaccess::text(table, "LastName") + u' ' + rowaccess::text(table, "FirstName") +
                    QStringLiteral("  ") + rowaccess::text(table, "Phone");
        }
        line += crlf + crlf;

        const bool series = calendar && rowaccess::flag(table, "IsRecurring");
        // The warning for: both sides, Outlook, the phone.
        const int bothText = series ? 543 : 546;
        const int outlookText = series ? 544 : 547;
        const int mobileText = series ? 545 : 457;
        int warning = 0;
        switch (rowaccess::number(table, "EntryType")) {
        case 1: warning = outlookText; break;
        case 2: warning = mobileText; break;
        case 3:
            if (!staysInPIM)
                warning = staysOnMobile ? outlookText : bothText;
            else if (!staysOnMobile)
                warning = mobileText;
            break;
        default: break;
        }
        const QString prompt = line + (warning ? t[warning] : QString()) + crlf + t[478];
        if (msgbox::MsgBox(prompt, msgbox::vbOKCancel + msgbox::vbExclamation, p.AppTitle) != msgbox::vbOK)
            p.DeleteCancelFlag = -1;
    } catch (...) {
        // A question that could not be asked was not answered with OK.
        p.DeleteCancelFlag = -1;
        throw;
    }
}

} // namespace Allgemein
