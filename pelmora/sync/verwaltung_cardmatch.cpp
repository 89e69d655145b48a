// Verwaltung: the contact counterpart rule.

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/same_text.h"
#include "pelmora/sync/keyedsearch_p.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/adodb/field_names.h"
#include "platform/system/nocase.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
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
constexpr std::array<const char*, kCardFields> kCardNames{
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

    explicit CardValue(const vb::Variant& v)
    {
        if (v.isText()) {
            text = v.stringValue();
            emptyText = text.isEmpty();
        } else if (!v.isNull() && !v.isEmpty()) {
            text = v.toString();
        }
    }
};

using CardPeeks = rowaccess::RowPeek<kCardFields>;

// The fields a merge looks at, in its order (ContactData's, then EntryType).
constexpr CardField kMergeOrder[] = {FirstName, Company,     Phone, Street, ZipCode, City, Categories,
                                     PhoneWork, PhoneMobile, Fax,   EMail,  Country, URL,  EntryType};
static_assert(std::size(kMergeOrder) == std::tuple_size_v<Allgemein::ContactPairValues>);
static_assert(
    [] {
        for (size_t i = 0; i < ContactData::kCount; ++i)
            if (std::string_view(kCardNames[kMergeOrder[i]]) != ContactData::kNames[i])
                return false;
        return std::string_view(kCardNames[kMergeOrder[ContactData::kCount]]) == "EntryType";
    }(),
    "the merge's fields in its order");

using PeekedValues = std::array<const vb::Variant*, kCardFields>;

template <size_t... I>
Allgemein::ContactPairValues inMergeOrder(const PeekedValues& peeked, std::index_sequence<I...>)
{
    return {peeked[size_t(kMergeOrder[I])]...};
}

// The values a merge looks at, of those a row's peek looked up.
Allgemein::ContactPairValues mergeValues(const PeekedValues& peeked)
{
    return inMergeOrder(peeked, std::make_index_sequence<std::size(kMergeOrder)>());
}

// A tested field read in place: its text without a copy, valid while its
// table stays on the row and the row unchanged.
class CardPeek {
public:
    explicit CardPeek(const vb::Variant& value) : m_value(value)
    {
        if (!m_value.isText() && !m_value.isNull() && !m_value.isEmpty())
            m_converted = m_value.toString();
    }
    const QString& text() const { return m_value.isText() ? m_value.stringValue() : m_converted; }
    bool emptyText() const { return m_value.isText() && m_value.stringValue().isEmpty(); }

private:
    const vb::Variant& m_value;
    QString m_converted;
};

// The sought row's values, read once and in place; the row stays as it is
// while it is sought.
struct SoughtRow {
    std::array<CardPeek, kTextFields> values;
    bool vip;
    int64_t entryType;
    CardPeek uid, mobileId;
    // The row's values as looked up, in place.
    PeekedValues peeked;

    SoughtRow(const adodb::Recordset& rs, const CardFields::Ordinals& o) : SoughtRow(CardPeeks(rs, o)) {}

private:
    explicit SoughtRow(const CardPeeks& p)
        : values(peekAll(p, std::make_index_sequence<kTextFields>())), vip(p.flag(Categories)),
          entryType(p.number(EntryType)), uid(p[UID]), mobileId(p[MobileID]), peeked(p.values())
    {
    }

    template <size_t... I>
    static std::array<CardPeek, kTextFields> peekAll(const CardPeeks& p, std::index_sequence<I...>)
    {
        return {CardPeek(p[I])...};
    }
};

// Whether a sought row's table lacks one of the fields (its ordinal is -1),
// told once per layout of the table, as its ordinals are found.
bool lacksField(const adodb::Recordset& rs, const CardFields::Ordinals& o)
{
    static uint64_t told = 0;
    static bool lacks = false;
    const uint64_t layout = rs.Fields().layoutId();
    if (layout != told) {
        lacks = std::any_of(o.begin(), o.end(), [](int ordinal) { return ordinal < 0; });
        told = layout;
    }
    return lacks;
}

// Equal texts; one text shared by both is told without reading it.
inline bool sameText(const QString& a, const QString& b)
{
    return textcompare::sameUnits(a, b);
}

// The values compare as the phone holds them: a value the phone cut, or
// whose blanks at the ends it dropped, passes against its full form.
// Unequal values only: equal ones are held alike and every test passes them.
bool heldPasses(size_t i, const QString& c, const QString& r)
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

// Equal values (most pairs) pass without the tests.
inline bool fieldPasses(size_t i, const QString& c, const QString& r)
{
    return sameText(c, r) || heldPasses(i, c, r);
}

bool sameNonEmpty(const QString& a, const QString& b)
{
    return !a.isEmpty() && sameText(a, b);
}

// Equal without regard to case; one text shared by both is told at once.
bool sameIgnoringCase(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) ||
           platform::equalNoCase(QStringView(a), QStringView(b));
}

// The first name decides on the values as they are; the other fields, during
// an automatic sync, on the values the pair will hold once merged. The
// candidate's fields are read as the tests reach them.
bool counterparts(const CardPeeks& c, const SoughtRow& r, bool merging)
{
    if (!fieldPasses(FirstName, CardPeek(c[FirstName]).text(), r.values[FirstName].text()))
        return false;
    for (size_t i = FirstName + 1; i < kTextFields; ++i) {
        const CardPeek cv(c[i]);
        const CardPeek& rv = r.values[i];
        // Merged, an empty text takes the other's text.
        const QString& mine = merging && cv.emptyText() ? rv.text() : cv.text();
        const QString& theirs = merging && rv.emptyText() ? cv.text() : rv.text();
        if (!fieldPasses(i, mine, theirs))
            return false;
    }
    if (c.flag(Categories) != r.vip)
        return false;
    const int64_t entryType = c.number(EntryType);
    if (entryType != r.entryType && entryType != 3 && r.entryType != 3)
        return true;
    return sameNonEmpty(CardPeek(c[UID]).text(), r.uid.text()) ||
           sameNonEmpty(CardPeek(c[MobileID]).text(), r.mobileId.text());
}

// What a row's field may hold to be one of `name` as the phone keeps it
// (`key`), without regard to case: the name itself, its kept form, or a
// longer name the phone cut to it (the key's letters, then blanks up to the
// cut). `prefix`: the field begins with `value`.
struct HeldNameRule {
    QString value;
    bool prefix = false;
};

// At most three rules: the name, its kept form, and the kept form up to the cut.
struct HeldNameRules {
    std::array<HeldNameRule, 3> rules;
    size_t count = 0;

    void add(const QString& value, bool prefix) { rules[count++] = {value, prefix}; }
    const HeldNameRule* begin() const { return rules.data(); }
    const HeldNameRule* end() const { return rules.data() + count; }
};

HeldNameRules heldNameRules(const QString& name, const QString& key)
{
    const qsizetype cut = Allgemein::vCardMaxLength(PhoneField::LastName);
    HeldNameRules rules;
    rules.add(name, false);
    if (key.size() >= cut) {
        rules.add(key, true);
    } else {
        if (!sameIgnoringCase(key, name))
            rules.add(key, false);
        if (!key.isEmpty()) {
            // Made at its full length at once: the key is shorter than the
            // cut. The buffer of the last call's text serves again once its
            // copies are gone (while one is held, writing to it makes a new
            // one with the same letters); it holds the last key and blanks,
            // so only the letters of that key past this one are blanked.
            thread_local QString padded;
            thread_local qsizetype lastKey = 0;
            if (padded.size() != cut) {
                padded.fill(u' ', cut);
                lastKey = 0;
            }
            QChar* at = padded.data();
            std::copy(key.cbegin(), key.cend(), at);
            if (lastKey > key.size())
                std::fill(at + key.size(), at + lastKey, QChar(u' '));
            lastKey = key.size();
            rules.add(padded, true);
        }
    }
    return rules;
}

// The criteria of heldNameRules for the field at `ordinal`, made once for
// every step of a search.
struct HeldNameCriteria {
    std::array<adodb::Criterion, 3> wanted;
    size_t count = 0;

    HeldNameCriteria(int ordinal, const QString& name, const QString& key)
    {
        for (const HeldNameRule& rule : heldNameRules(name, key))
            wanted[count++] = {ordinal, vb::Variant(rule.value), rule.prefix};
    }

    // Without the first criterion (the name itself), when another stays.
    void dropName()
    {
        if (count < 2)
            return;
        std::move(wanted.begin() + 1, wanted.begin() + count, wanted.begin());
        --count;
    }
};

// Moves forward from the current row, `skip` rows on, to the next row whose
// field follows one of the rules. Past the last row when none. `named`: for a
// search from the first row on, the position of the first row that holds the
// name itself (the first criterion), when its count told it; 0 otherwise.
void findHeldName(adodb::Recordset& table, const HeldNameCriteria& criteria, int skip, int named = 0)
{
    const int before = table.AbsolutePosition();
    if (criteria.count == 1 || before < 1) {
        table.Find(criteria.wanted.front(), skip, adodb::adSearchForward);
        return;
    }
    // The nearest of the rows each criterion finds; the first (mostly the
    // name itself, which finds most rows) is searched last, so that the
    // table stays on its row when that is the nearest.
    int nearest = -1;
    for (size_t i = 1; i < criteria.count; ++i) {
        table.setAbsolutePosition(before);
        table.Find(criteria.wanted[i], skip, adodb::adSearchForward);
        if (!table.isEOF() && (nearest < 0 || table.AbsolutePosition() < nearest))
            nearest = table.AbsolutePosition();
    }
    if (named > 0 && before == 1 && skip == 0) {
        // Where the name's search would stop is known: no search for it.
        table.setAbsolutePosition(nearest < 0 || named < nearest ? named : nearest);
        return;
    }
    table.setAbsolutePosition(before);
    table.Find(criteria.wanted.front(), skip, adodb::adSearchForward);
    if (!table.isEOF() && (nearest < 0 || table.AbsolutePosition() < nearest))
        return;
    // Without a row found the last search stands past the last row.
    if (nearest > 0)
        table.setAbsolutePosition(nearest);
}

// The rows a search by `name` reaches (findHeldName), compared as the
// field's index compares them.
bool reachedByName(const vb::Variant& lastName, const QString& name, const QString& key)
{
    if (lastName.isNull() || lastName.isEmpty())
        return false;
    const QString held = adodb::foldCase(lastName.toString());
    const HeldNameRules rules = heldNameRules(name, key);
    return std::any_of(rules.begin(), rules.end(), [&](const HeldNameRule& rule) {
        const QString value = adodb::foldCase(rule.value);
        return rule.prefix ? held.startsWith(value) : held == value;
    });
}

// The keys of a contact row that tell the rows of one name apart: its names
// as the rules compare them and, per number and e-mail field, its value as
// the rules compare it ("=") and "*" for an empty text, which a merge fills
// with the other's value. A row that the rules take as a counterpart holds
// the keys its sought row asks for in one field (soughtCardKeys).
enum KeyedCardField { kLast, kFirst, kKeyedPhone, kKeyedPhoneWork, kKeyedMobile, kKeyedFax, kKeyedMail, kKeyedCardFields };
const std::array<const char*, kKeyedCardFields> kKeyedCardNames{"LastName", "FirstName", "Phone", "PhoneWork",
                                                                "PhoneMobile", "Fax", "eMail"};
// The tested field of each keyed field from kKeyedPhone on.
constexpr CardField kKeyedTests[] = {Phone, PhoneWork, PhoneMobile, Fax, EMail};

// A held value as its test compares it: a number by its digits, a text
// without regard to case and to one blank at its end.
QString compareKey(size_t test, const QString& value)
{
    const QString held = Allgemein::vCardHeldValue(kRules[test].field, value);
    if (kRules[test].test == Test::Number)
        return vCard::PhoneNumberDigits(held);
    return detail::caseKey(held.endsWith(u' ') ? held.chopped(1) : held);
}

QString namesKey(const QString& heldLast, const QString& first)
{
    return detail::caseKey(heldLast) + u'\x1f' + compareKey(FirstName, first) + u'\x1f';
}

void contactRowKeys(const std::vector<const vb::Variant*>& values, std::vector<QString>* keys)
{
    const QString names = namesKey(Allgemein::vCardHeldValue(PhoneField::LastName, CardValue(*values[kLast]).text),
                                   CardValue(*values[kFirst]).text);
    keys->push_back(names + u'#');
    for (int k = kKeyedPhone; k < kKeyedCardFields; ++k) {
        const CardValue v(*values[size_t(k)]);
        const QString field = names + QChar(u'a' + k);
        keys->push_back(field + u'=' + compareKey(kKeyedTests[k - kKeyedPhone], v.text));
        if (v.emptyText)
            keys->push_back(field + u'*');
    }
}

adodb::RowKeys contactKeys(const adodb::Recordset& table)
{
    static const rowaccess::FieldList<kKeyedCardFields> fields{kKeyedCardNames};
    const auto o = fields.in(table);
    return adodb::RowKeys{contactRowKeys, std::vector<int>(o.begin(), o.end())};
}

// The keys of the rows that may be counterparts of `r`, whose last name the
// phone holds as `key`: those of the field that names the fewest rows, or
// every row of the names where no field tells them apart.
std::vector<QString> soughtCardKeys(adodb::Recordset& table, const adodb::RowKeys& index, const QString& key,
                                    const SoughtRow& r, bool merging)
{
    const QString names = namesKey(key, r.values[FirstName].text());
    std::vector<QString> best{names + u'#'};
    int fewest = table.KeyCount(index, best.front());
    for (int k = kKeyedPhone; k < kKeyedCardFields; ++k) {
        const size_t test = kKeyedTests[k - kKeyedPhone];
        const CardPeek& v = r.values[test];
        // Merged, an empty text takes any value.
        if (merging && v.emptyText())
            continue;
        const QString field = names + QChar(u'a' + k);
        std::vector<QString> keys{field + u'=' + compareKey(test, v.text())};
        if (merging)
            keys.push_back(field + u'*');
        int rows = 0;
        for (const QString& k2 : keys)
            rows += table.KeyCount(index, k2);
        if (rows < fewest) {
            fewest = rows;
            best = std::move(keys);
        }
    }
    return best;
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

bool vCardFindCompare(adodb::Recordset& table, adodb::Recordset& row, std::vector<adodb::KeyWatch>* watches)
{
    static const CardFields tableFields{kCardNames};
    static const CardFields rowFields{kCardNames};
    return trapped("Verwaltung", "vCardFindCompare", false, [&] {
        const auto t = tableFields.in(table);
        const auto o = rowFields.in(row);
        // The sought row's values are read once a candidate needs them: the
        // row stays as it is during the search. A field the row lacks raises
        // at once, and a table that is the row itself moves it: both read
        // them first.
        std::optional<SoughtRow> sought;
        const auto r = [&]() -> const SoughtRow& {
            if (!sought)
                sought.emplace(row, o);
            return *sought;
        };
        if (&table == &row || lacksField(row, o))
            r();
        const QString name = rowaccess::text(row, o[LastName]);
        // The last name as the phone holds it is the key: a name the phone
        // cut finds its full form, and a full name the phone's cut one.
        const QString key = Allgemein::vCardHeldValue(PhoneField::LastName, name);
        const bool merging = prog().AutoSyncRunning != 0;
        // The accepted row's values as the test read them, for the merge
        // (set only while merging).
        PeekedValues accepted;
        const auto accept = [&] {
            const CardPeeks c(table, t);
            // The name itself is held as the key: its held form need not be made.
            const vb::Variant& last = c[LastName];
            const bool sameName = last.isText() && sameText(last.stringValue(), name);
            const auto sameKey = [&] {
                const QString held = Allgemein::vCardHeldValue(PhoneField::LastName, c.text(LastName));
                // A name with an apostrophe matches only with the same
                // letters and case. Asked only here: most rows hold the name.
                const bool exactCase = QStringView(name).contains(u'\'');
                return exactCase ? held == key : sameIgnoringCase(held, key);
            };
            if (!(sameName || sameKey()) || !counterparts(c, r(), merging))
                return false;
            if (merging)
                accepted = c.values();
            return true;
        };
        bool found = false;
        HeldNameCriteria criteria(t[LastName], name, key);
        // The first criterion is the name itself (not a prefix).
        int firstNamed = 0;
        const int named = table.MatchCount(criteria.wanted.front(), firstNamed);
        if (named <= detail::keyedGroup()) {
            // A name no row holds is not searched for; its other forms are.
            if (named == 0)
                criteria.dropName();
            // The search starts at the first row (skip 0), where the count's
            // first position stands for the name's search.
            found = detail::firstAccepted(
                table,
                [&](adodb::Recordset& rs, int skip) { findHeldName(rs, criteria, skip, skip == 0 ? firstNamed : 0); },
                accept);
        } else {
            // Many rows of this name: only those that may hold its numbers.
            const adodb::RowKeys index = contactKeys(table);
            const std::vector<QString> keys = soughtCardKeys(table, index, key, r(), merging);
            found = detail::firstAccepted(
                table, [&](adodb::Recordset& rs, int skip) { detail::findNearestKey(rs, index, keys, skip); },
                [&] { return reachedByName(rowaccess::value(table, t[LastName]), name, key) && accept(); });
            if (watches)
                for (const QString& k : keys)
                    watches->push_back(table.WatchKey(index, k));
        }
        // The table stays on the accepted row and neither row changed since
        // the test read them.
        if (found && merging)
            Allgemein::vCardMergePair(table, mergeValues(accepted), row, mergeValues(r().peeked));
        return found;
    });
}

bool vCardFindCompare(adodb::Recordset& table, adodb::Recordset& row)
{
    return vCardFindCompare(table, row, nullptr);
}

} // namespace Verwaltung
