// Verwaltung: the contact counterpart rule.

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/keyedsearch_p.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/vcard_phone.h"

#include <vector>

namespace Verwaltung {

namespace {

// The tested fields in test order, then the rest the rule reads.
enum CardField {
    FirstName,
    Company,
    Phone,
    PhoneWork,
    PhoneMobile,
    Fax,
    City,
    Street,
    ZipCode,
    EMail,
    URL,
    Country,
    kTextFields,
    Categories = kTextFields,
    EntryType,
    UID,
    MobileID,
    LastName,
    kCardFields
};

using CardFields = rowaccess::FieldList<kCardFields>;
const std::array<const char*, kCardFields> kCardNames{
    "FirstName", "Company", "Phone",   "PhoneWork",  "PhoneMobile", "Fax", "City",     "Street",  "ZipCode",
    "eMail",     "URL",     "Country", "Categories", "EntryType",   "UID", "MobileID", "LastName"};

enum class Test { Text, Number, Web };

// The phone's fields, whose limits the values are cut to.
using PhoneField = Allgemein::CardField;

struct Rule {
    PhoneField field; // what the phone keeps of it
    Test test;
};

// Per tested field: the phone's field, whose limit the values are cut to,
// and how the values compare.
constexpr Rule kRules[kTextFields] = {
    {PhoneField::FirstName, Test::Text},   {PhoneField::Company, Test::Text},   {PhoneField::Phone, Test::Number},
    {PhoneField::PhoneWork, Test::Number}, {PhoneField::PhoneMobile, Test::Number}, {PhoneField::Fax, Test::Number},
    {PhoneField::City, Test::Text},        {PhoneField::Street, Test::Text},    {PhoneField::ZipCode, Test::Text},
    {PhoneField::EMail, Test::Text},       {PhoneField::URL, Test::Web},        {PhoneField::Country, Test::Text},
};

// A tested field's value; `emptyText` marks the empty text (not Null), the
// value a merge fills.
struct CardValue {
    QString text;
    bool emptyText = false;

    CardValue() = default;
    CardValue(const adodb::Recordset& rs, int ordinal)
    {
        const vb::Variant v = rowaccess::value(rs, ordinal);
        if (v.isText()) {
            text = v.stringValue();
            emptyText = text.isEmpty();
        } else if (!v.isNull() && !v.isEmpty()) {
            text = v.toString();
        }
    }

    // The value once merged with `other`: an empty text takes the other's text.
    const QString& merged(const CardValue& other) const { return emptyText ? other.text : text; }
};

// The sought row's values, read once.
struct SoughtRow {
    std::array<CardValue, kTextFields> values;
    bool vip;
    int64_t entryType;
    QString uid, mobileId;

    SoughtRow(const adodb::Recordset& rs, const CardFields::Ordinals& o)
        : vip(rowaccess::flag(rs, o[Categories])), entryType(rowaccess::number(rs, o[EntryType])),
          uid(rowaccess::text(rs, o[UID])), mobileId(rowaccess::text(rs, o[MobileID]))
    {
        for (size_t i = 0; i < kTextFields; ++i)
            values[i] = CardValue(rs, o[i]);
    }
};

// The values compare as the phone holds them: a value the phone cut, or
// whose blanks at the ends it dropped, passes against its full form.
bool fieldPasses(size_t i, const QString& c, const QString& r)
{
    const Rule rule = kRules[i];
    QString a = Allgemein::vCardHeldValue(rule.field, c);
    QString b = Allgemein::vCardHeldValue(rule.field, r);
    switch (rule.test) {
    case Test::Number: return vCard::ComparePhoneNumbers(a, b);
    case Test::Web: return Allgemein::CheckURL(a, b);
    case Test::Text: break;
    }
    return Allgemein::CheckvCardString(a, b);
}

bool sameNonEmpty(const QString& a, const QString& b)
{
    return !a.isEmpty() && a == b;
}

// The first name decides on the values as they are; the other fields, during
// an automatic sync, on the values the pair will hold once merged. The
// candidate's fields are read as the tests reach them.
bool counterparts(const adodb::Recordset& c, const CardFields::Ordinals& o, const SoughtRow& r, bool merging)
{
    if (!fieldPasses(FirstName, CardValue(c, o[FirstName]).text, r.values[FirstName].text))
        return false;
    for (size_t i = FirstName + 1; i < kTextFields; ++i) {
        const CardValue cv(c, o[i]);
        const CardValue& rv = r.values[i];
        if (!fieldPasses(i, merging ? cv.merged(rv) : cv.text, merging ? rv.merged(cv) : rv.text))
            return false;
    }
    if (rowaccess::flag(c, o[Categories]) != r.vip)
        return false;
    const int64_t entryType = rowaccess::number(c, o[EntryType]);
    if (entryType != r.entryType && entryType != 3 && r.entryType != 3)
        return true;
    return sameNonEmpty(rowaccess::text(c, o[UID]), r.uid) ||
           sameNonEmpty(rowaccess::text(c, o[MobileID]), r.mobileId);
}

// Moves forward from the current row, `skip` rows on, to the next row whose
// field at `ordinal` may hold `name` as the phone keeps it (`key`), without
// regard to case: the name itself, its kept form, or a longer name the phone
// cut to it (the key's letters, then blanks up to the cut). Past the last
// row when none.
void findHeldName(adodb::Recordset& table, int ordinal, const QString& name, const QString& key, int skip)
{
    const qsizetype cut = Allgemein::vCardMaxLength(PhoneField::LastName);
    std::vector<adodb::Criterion> wanted{{ordinal, vb::Variant(name)}};
    if (key.size() >= cut) {
        wanted.push_back({ordinal, vb::Variant(key), true});
    } else {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            wanted.push_back({ordinal, vb::Variant(key)});
        if (!key.isEmpty())
            wanted.push_back({ordinal, vb::Variant(key + QString(cut - key.size(), u' ')), true});
    }
    const int before = table.AbsolutePosition();
    if (wanted.size() == 1 || before < 1) {
        table.Find(wanted.front(), skip, adodb::adSearchForward);
        return;
    }
    // The nearest of the rows each criterion finds.
    int nearest = -1;
    for (const adodb::Criterion& c : wanted) {
        table.setAbsolutePosition(before);
        table.Find(c, skip, adodb::adSearchForward);
        if (!table.isEOF() && (nearest < 0 || table.AbsolutePosition() < nearest))
            nearest = table.AbsolutePosition();
    }
    // Without a row found the last search stands past the last row.
    if (nearest > 0)
        table.setAbsolutePosition(nearest);
}

} // namespace

void FindLastNameScan(adodb::Recordset& table, const QString& name)
{
    static const CardFields fields{kCardNames};
    const int lastName = fields.in(table)[LastName];
    // The index finds the names equal without regard to case; of those the
    // exact ones count.
    for (detail::findForward(table, lastName, name, 0); !table.isEOF();
         detail::findForward(table, lastName, name, 1)) {
        const vb::Variant v = rowaccess::value(table, lastName);
        if (v.isText() && v.stringValue() == name)
            return;
    }
}

bool vCardFindCompare(adodb::Recordset& table, adodb::Recordset& row)
{
    static const CardFields tableFields{kCardNames};
    static const CardFields rowFields{kCardNames};
    return trapped("Verwaltung", "vCardFindCompare", false, [&] {
        const auto t = tableFields.in(table);
        const SoughtRow r(row, rowFields.in(row));
        const QString name = rowaccess::text(row, rowFields.in(row)[LastName]);
        // The last name as the phone holds it is the key: a name the phone
        // cut finds its full form, and a full name the phone's cut one.
        const QString key = Allgemein::vCardHeldValue(PhoneField::LastName, name);
        // A name with an apostrophe matches only with the same letters and case.
        const Qt::CaseSensitivity keyCase = name.contains(u'\'') ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const bool merging = prog().AutoSyncRunning != 0;
        const bool found = detail::firstAccepted(
            table, [&](adodb::Recordset& rs, int skip) { findHeldName(rs, t[LastName], name, key, skip); },
            [&] {
                const QString held = Allgemein::vCardHeldValue(PhoneField::LastName,
                                                               rowaccess::text(table, t[LastName]));
                return held.compare(key, keyCase) == 0 && counterparts(table, t, r, merging);
            });
        if (found && merging)
            Allgemein::vCardMergePair(table, row);
        return found;
    });
}

} // namespace Verwaltung
