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

// One row's tested values; `emptyText` marks a field holding the empty text
// (not Null), the one a merge would fill.
struct CardRow {
    std::array<QString, kTextFields> values;
    std::array<bool, kTextFields> emptyText{};
    bool vip = false;
    int64_t entryType = 0;
    QString uid, mobileId;

    CardRow(const adodb::Recordset& rs, const CardFields::Ordinals& o)
        : vip(rowaccess::flag(rs, o[Categories])), entryType(rowaccess::number(rs, o[EntryType])),
          uid(rowaccess::text(rs, o[UID])), mobileId(rowaccess::text(rs, o[MobileID]))
    {
        for (size_t i = 0; i < kTextFields; ++i) {
            const vb::Variant v = rowaccess::value(rs, o[i]);
            if (v.isText()) {
                values[i] = v.stringValue();
                emptyText[i] = values[i].isEmpty();
            } else if (!v.isNull() && !v.isEmpty()) {
                values[i] = v.toString();
            }
        }
    }

    // The value after a merge with `other`: an empty text takes the other's
    // non-empty text.
    const QString& merged(size_t i, const CardRow& other) const
    {
        return emptyText[i] && !other.values[i].isEmpty() && !other.emptyText[i] ? other.values[i]
                                                                                 : values[i];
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
// an automatic sync, on the values the pair will hold once merged.
bool counterparts(const CardRow& c, const CardRow& r, bool merging)
{
    if (!fieldPasses(FirstName, c.values[FirstName], r.values[FirstName]))
        return false;
    for (size_t i = FirstName + 1; i < kTextFields; ++i) {
        const QString& cv = merging ? c.merged(i, r) : c.values[i];
        const QString& rv = merging ? r.merged(i, c) : r.values[i];
        if (!fieldPasses(i, cv, rv))
            return false;
    }
    if (c.vip != r.vip)
        return false;
    const bool bothOneSide = c.entryType != r.entryType && c.entryType != 3 && r.entryType != 3;
    return bothOneSide || sameNonEmpty(c.uid, r.uid) || sameNonEmpty(c.mobileId, r.mobileId);
}

} // namespace

void FindLastNameScan(adodb::Recordset& table, const QString& name)
{
    static const CardFields fields{kCardNames};
    const int lastName = fields.in(table)[LastName];
    const QString field = QStringLiteral("LastName");
    // The index finds the names equal without regard to case; of those the
    // exact ones count.
    for (detail::findForward(table, field, name, 0); !table.isEOF();
         detail::findForward(table, field, name, 1)) {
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
        const CardRow r(row, rowFields.in(row));
        const QString name = rowaccess::text(row, rowFields.in(row)[LastName]);
        const QString field = QStringLiteral("LastName");
        const bool exact = name.contains(u'\'');
        const bool merging = prog().AutoSyncRunning != 0;
        const bool found = detail::firstAccepted(
            table,
            [&](adodb::Recordset& rs, int skip) {
                if (!exact)
                    detail::findForward(rs, field, name, skip);
                else {
                    if (skip)
                        rs.MoveNext();
                    FindLastNameScan(rs, name);
                }
            },
            [&] { return counterparts(CardRow(table, t), r, merging); });
        if (found && merging)
            Allgemein::vCardMergePair(table, row);
        return found;
    });
}

} // namespace Verwaltung
