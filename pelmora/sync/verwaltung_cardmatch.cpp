// Verwaltung: the contact counterpart rule.

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/keyedsearch_p.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/vcard_phone.h"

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

struct Rule {
    int cut;
    Test test;
};

// Per tested field: the length the phone keeps and how the values compare.
constexpr Rule kRules[kTextFields] = {
    {16, Test::Text},   {16, Test::Text},   {40, Test::Number}, {40, Test::Number},
    {40, Test::Number}, {40, Test::Number}, {16, Test::Text},   {40, Test::Text},
    {8, Test::Text},    {40, Test::Text},   {64, Test::Web},    {16, Test::Text},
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

bool fieldPasses(size_t i, const QString& c, const QString& r)
{
    const Rule rule = kRules[i];
    QString a = c.left(rule.cut);
    QString b = r.left(rule.cut);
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
        const bool exact = name.contains(u'\'');
        const bool merging = prog().AutoSyncRunning != 0;
        const bool found = detail::firstAccepted(
            table,
            [&](adodb::Recordset& rs, int skip) {
                if (!exact)
                    detail::findForward(rs, t[LastName], name, skip);
                else {
                    if (skip)
                        rs.MoveNext();
                    FindLastNameScan(rs, name);
                }
            },
            [&] { return counterparts(table, t, r, merging); });
        if (found && merging)
            Allgemein::vCardMergePair(table, row);
        return found;
    });
}

} // namespace Verwaltung
