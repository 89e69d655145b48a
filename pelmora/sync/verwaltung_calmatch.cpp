// Verwaltung: the calendar counterpart rule.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/keyedsearch_p.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/adodb/field_names.h"
#include "platform/system/nocase.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Verwaltung {

namespace {

// The program's: a few rows are tested faster one by one than found by keys.
constexpr int kKeyedGroup = 8;

int& keyedGroupSetting()
{
    static int rows = kKeyedGroup;
    return rows;
}

enum CalField {
    StartAsText,
    IsRecurring,
    PimRecPattString,
    StartDate,
    StartTime,
    Typ,
    Mobile,
    RecurrenceType,
    EntryType,
    Text,
    UID,
    EntryID,
    PIM,
    kCalFields
};

using CalFields = rowaccess::FieldList<kCalFields>;
const std::array<const char*, kCalFields> kCalNames{
    "StartAsText", "IsRecurring",    "PimRecPattString", "StartDate", "StartTime", "Typ",
    "Mobile",      "RecurrenceType", "EntryType",        "Text",      "UID",       "EntryID",   "PIM"};

// A text as the phone holds it as a phone call's, given it as any kind's
// (`held`, cut at 32): a text no longer than that cut is held alike at both
// limits, as cleaning a text never makes it longer.
QString heldAsCall(const QString& text, const QString& held)
{
    return text.size() <= 32 ? held : Allgemein::vcalHeldText(text, Allgemein::Phonecall_Len(text));
}

// The sought row's kind and text, with the text as the phone holds it: as
// any kind's and as a phone call's.
struct SoughtText {
    QString typ, text, heldText, heldCall;

    SoughtText(QString kind, QString entryText)
        : typ(std::move(kind)), text(std::move(entryText)), heldText(Allgemein::vcalHeldText(text, 32)),
          heldCall(heldAsCall(text, heldText))
    {
    }
};

// The sought row's values, read once.
struct SoughtRow : SoughtText {
    QString startTime, recurrenceType, patternStart, uid, entryId;
    bool mobile, recurring;
    int64_t entryType;

    SoughtRow(const adodb::Recordset& rs, const CalFields::Ordinals& o)
        : SoughtText(rowaccess::text(rs, o[Typ]), rowaccess::text(rs, o[Text])),
          startTime(rowaccess::text(rs, o[StartTime])), recurrenceType(rowaccess::text(rs, o[RecurrenceType])),
          patternStart(rowaccess::text(rs, o[PimRecPattString])), uid(rowaccess::text(rs, o[UID])),
          entryId(rowaccess::text(rs, o[EntryID])), mobile(rowaccess::flag(rs, o[Mobile])),
          recurring(rowaccess::flag(rs, o[IsRecurring])), entryType(rowaccess::number(rs, o[EntryType]))
    {
    }

    // A row InsertEntry filled from an appointment that is no series: its
    // series fields stay empty.
    explicit SoughtRow(const CalendarSingle& e)
        : SoughtText(e.typ, e.text), startTime(e.startTime), uid(e.id), entryId(e.id), mobile(false),
          recurring(false), entryType(1)
    {
    }
};

bool isMemoLike(const QString& typ)
{
    return typ.isEmpty() || typ == u"2" || typ == u"3";
}

// One text shared by both is told at once.
bool sameIgnoringCase(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) ||
           platform::equalNoCase(QStringView(a), QStringView(b));
}

// Texts as far as the phone keeps them: 32 characters, a phone call's number
// 40 (41 with a leading "+"), each in the form the phone gives back, so a
// text the phone cut just before a blank, or whose blanks at the ends and
// line breaks it dropped, still matches its full form.
bool textsMatch(const QString& ctyp, const QString& ctext, const SoughtText& r)
{
    const qsizetype lr = r.text.size();
    const qsizetype lc = ctext.size();
    if (lr == 0 && lc == 0)
        return true;
    const bool rCall = r.typ == u"3";
    const bool cCall = ctyp == u"3";
    if (!rCall && !cCall)
        // The same text is held alike: only another one is cut and compared.
        return ctext == r.text || sameIgnoringCase(r.heldText, Allgemein::vcalHeldText(ctext, 32));
    const int pr = Allgemein::Phonecall_Len(r.text);
    const int pc = Allgemein::Phonecall_Len(ctext);
    const bool held = sameIgnoringCase(Allgemein::vcalHeldText(ctext, pc), r.heldCall);
    if (rCall || (cCall && lr >= pr && lc >= pc))
        return lr > 0 && lc > 0 && held;
    return held;
}

// The candidate's fields are read as the tests reach them, so that a
// candidate is rejected at its first failing test.
bool counterparts(const adodb::Recordset& c, const CalFields::Ordinals& o, const SoughtRow& r)
{
    using rowaccess::flag;
    using rowaccess::text;
    const QString typ = text(c, o[Typ]);
    // A memo matches a phone entry of kind memo, anniversary or phone call.
    const bool kind = typ == r.typ || (r.typ.isEmpty() && isMemoLike(typ) && flag(c, o[Mobile])) ||
                      (typ.isEmpty() && r.mobile && isMemoLike(r.typ));
    if (!kind || flag(c, o[IsRecurring]) != r.recurring || text(c, o[RecurrenceType]) != r.recurrenceType)
        return false;
    const int64_t entryType = rowaccess::number(c, o[EntryType]);
    if (entryType == r.entryType && entryType != 3)
        return false;
    if (r.recurring && text(c, o[PimRecPattString]) != r.patternStart)
        return false;
    if (text(c, o[StartTime]) != r.startTime || !textsMatch(typ, text(c, o[Text]), r))
        return false;
    // Rows of two different sides need no common id; the ids are read only
    // when one is asked for.
    if (entryType != r.entryType && entryType != 3 && r.entryType != 3)
        return true;
    return Allgemein::vcalSidesMatch(entryType, r.entryType, text(c, o[UID]), r.uid, text(c, o[EntryID]),
                                     r.entryId);
}

// The keys of a calendar row that tell the rows of one start (or pattern
// start) apart, per key field ("S" StartAsText, "P" PimRecPattString): its
// text as the phone holds it, "A" as any kind's (a row that is no phone
// call), "B" as a phone call's, and "E" for an empty text. A row that the
// rules take as a counterpart holds one of the keys its sought row asks for
// (soughtKeys).
enum KeyedField { kStartAsText, kPatternStart, kTyp, kText, kKeyedFields };
const std::array<const char*, kKeyedFields> kKeyedNames{"StartAsText", "PimRecPattString", "Typ", "Text"};

QString valueText(const vb::Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

// A key: the key field's tag and folded value, the kind of text and the text,
// made in one piece.
QString rowKey(char field, QStringView value, char16_t kind, const QString& text = QString())
{
    QString key(value.size() + text.size() + 4, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    *out++ = char16_t(field);
    *out++ = u'\x1f';
    out = std::copy_n(value.utf16(), value.size(), out);
    *out++ = u'\x1f';
    *out++ = kind;
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), out);
    return key;
}

// Copies `size` characters from `in` to `out` with the ASCII capitals made
// small; gives the characters or-ed together, which tells whether any is
// beyond ASCII.
char16_t foldAsciiInto(const char16_t* in, qsizetype size, char16_t* out)
{
    char16_t seen = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters a step where the machine takes so many at once.
    if (size >= 8) {
        const __m128i capitalA = _mm_set1_epi16(short(u'A'));
        const __m128i lastCapital = _mm_set1_epi16(short(u'Z' - u'A'));
        const __m128i toSmall = _mm_set1_epi16(short(u'a' - u'A'));
        const __m128i zero = _mm_setzero_si128();
        __m128i any = zero;
        for (; size - i >= 8; i += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            any = _mm_or_si128(any, chars);
            // A capital's distance from 'A' (wrapped round below it) is at
            // most 25: taking 25 from it leaves nothing.
            const __m128i capital =
                _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chars, capitalA), lastCapital), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(chars, _mm_and_si128(capital, toSmall)));
        }
        any = _mm_or_si128(any, _mm_srli_si128(any, 8));
        any = _mm_or_si128(any, _mm_srli_si128(any, 4));
        any = _mm_or_si128(any, _mm_srli_si128(any, 2));
        seen = char16_t(_mm_cvtsi128_si32(any));
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = in[i];
        seen |= c;
        out[i] = char16_t(c + (char16_t(c - u'A') < 26 ? u'a' - u'A' : 0));
    }
    return seen;
}

// Writes into `key` the key rowKey makes of the text's case key
// (detail::caseKey), the text folded as it is copied into the key: no folded
// copy of it is made. The key's room serves again when no other text shares
// it.
void putFoldedRowKey(QString& key, char field, QStringView value, char16_t kind, const QString& text)
{
    key.resize(value.size() + text.size() + 4);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    *out++ = char16_t(field);
    *out++ = u'\x1f';
    out = std::copy_n(value.utf16(), value.size(), out);
    *out++ = u'\x1f';
    *out++ = kind;
    // Beyond ASCII a character folds as the full case folding has it.
    if (foldAsciiInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), out) >= 0x80)
        key = rowKey(field, value, kind, detail::caseKey(text));
}

// A key as rowKey makes it of the text's case key, in room of its own size
// (the index keeps it).
QString foldedRowKey(char field, QStringView value, char16_t kind, const QString& text)
{
    QString key(value.size() + text.size() + 4, Qt::Uninitialized);
    putFoldedRowKey(key, field, value, kind, text);
    return key;
}

// Writes into `key` the key foldedRowKey makes of the value's case key
// (adodb::foldCase), the value folded as it is copied into the key too; false,
// the key left unmade, where the value is beyond ASCII (its case key is then
// foldCase's to make). The key's room serves again as putFoldedRowKey's does.
bool putFoldedValueRowKey(QString& key, char field, const QString& value, char16_t kind, const QString& text)
{
    key.resize(value.size() + text.size() + 4);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    *out++ = char16_t(field);
    *out++ = u'\x1f';
    if (foldAsciiInto(reinterpret_cast<const char16_t*>(value.constData()), value.size(), out) >= 0x80)
        return false;
    out += value.size();
    *out++ = u'\x1f';
    *out++ = kind;
    if (foldAsciiInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), out) >= 0x80)
        key = rowKey(field, QStringView(key).sliced(2, value.size()), kind, detail::caseKey(text));
    return true;
}

// Writes into `key` the first key of a value and text, as
// putFoldedValueRowKey writes it for an ASCII value and as foldedRowKey makes
// it of foldCase's fold of another; gives the size of the folded value, which
// the key holds after its first two characters.
qsizetype putFirstRowKey(QString& key, char field, const QString& value, char16_t kind, const QString& text)
{
    if (putFoldedValueRowKey(key, field, value, kind, text))
        return value.size();
    const QString folded = adodb::foldCase(value);
    putFoldedRowKey(key, field, folded, kind, text);
    return folded.size();
}

// Writes into `other` the key of another kind of text made from the same
// value and text: a copy of `key` (rowKey) with that kind.
void putWithKind(QString& other, const QString& key, qsizetype valueSize, char16_t kind)
{
    other.resize(key.size());
    char16_t* out = reinterpret_cast<char16_t*>(other.data());
    std::copy_n(reinterpret_cast<const char16_t*>(key.constData()), key.size(), out);
    out[valueSize + 3] = kind;
}

QString withKind(const QString& key, qsizetype valueSize, char16_t kind)
{
    QString other(key.size(), Qt::Uninitialized);
    putWithKind(other, key, valueSize, kind);
    return other;
}

void calendarRowKeys(const std::vector<const vb::Variant*>& values, std::vector<QString>* keys)
{
    const QString text = valueText(*values[kText]);
    const bool call = valueText(*values[kTyp]) == u"3";
    const QString held = call ? QString() : Allgemein::vcalHeldText(text, 32);
    // The texts whose case keys end the keys, folded into each key.
    const QString callText = call ? Allgemein::vcalHeldText(text, Allgemein::Phonecall_Len(text))
                                  : heldAsCall(text, held);
    const QString& anyText = text.size() <= 32 ? callText : held;
    keys->reserve(keys->size() + 6); // at most three keys for each of the two fields
    for (const auto& [field, tag] : {std::pair{kStartAsText, 'S'}, std::pair{kPatternStart, 'P'}}) {
        const vb::Variant& v = *values[field];
        // As the field's index keys it: rows without a value are not found.
        if (v.isNull() || v.isEmpty())
            continue;
        // An ASCII value is folded as it is copied into the first key; one
        // beyond ASCII is folded first.
        const QString raw = v.toString();
        QString first(raw.size() + callText.size() + 4, Qt::Uninitialized);
        const qsizetype valueSize = putFirstRowKey(first, tag, raw, u'B', callText);
        keys->push_back(std::move(first));
        // The folded value as the first key holds it (a key's characters stay
        // where they are as more keys are added).
        const QStringView value = QStringView(keys->back()).sliced(2, valueSize);
        if (!call)
            keys->push_back(text.size() <= 32 ? withKind(keys->back(), valueSize, u'A')
                                              : foldedRowKey(tag, value, u'A', anyText));
        if (text.isEmpty())
            keys->push_back(rowKey(tag, value, u'E'));
    }
}

// The keys of the rows that may be counterparts of `r` among those whose
// field (tag) holds `value`.
// The keys are made from the tag, the value, the kind and the text alone;
// those of the last call are kept, as a candidate's quick test and its full
// search ask for the same. The keys stand until the next call.
const std::vector<QString>& soughtKeys(char tag, const QString& value, const SoughtText& r)
{
    struct Last {
        char tag = 0;
        QString value, typ, text;
        std::vector<QString> keys;
    };
    thread_local Last last;
    if (!last.keys.empty() && last.tag == tag && last.value == value && last.typ == r.typ && last.text == r.text)
        return last.keys;
    // The keys are written over the last ones, in their room; a failure
    // below leaves nothing kept (no call asks for tag 0).
    last.tag = 0;
    const bool call = r.typ == u"3";
    last.keys.resize(1 + (call ? 0 : 1) + (r.text.isEmpty() ? 1 : 0));
    auto key = last.keys.begin();
    // A text no longer than the cut is held alike as a phone call's.
    const qsizetype valueSize = putFirstRowKey(*key, tag, value, u'B', r.heldCall);
    // The folded value as the first key holds it; the other keys are each
    // in room of their own.
    const QStringView folded = QStringView(*key).sliced(2, valueSize);
    if (!call) {
        ++key;
        if (r.text.size() <= 32)
            putWithKind(*key, *(key - 1), valueSize, u'A');
        else
            putFoldedRowKey(*key, tag, folded, u'A', r.heldText);
    }
    if (r.text.isEmpty())
        *++key = rowKey(tag, folded, u'E');
    last.value = value;
    last.typ = r.typ;
    last.text = r.text;
    last.tag = tag;
    return last.keys;
}

// The key maker of a table, kept for the fields' positions last asked for
// (the calendar tables of a run share them). It stands until the next call.
const adodb::RowKeys& calendarKeys(const adodb::Recordset& table)
{
    static const rowaccess::FieldList<kKeyedFields> fields{kKeyedNames};
    const auto o = fields.in(table);
    thread_local adodb::RowKeys last;
    if (last.make != calendarRowKeys || !std::equal(o.begin(), o.end(), last.fields.begin(), last.fields.end())) {
        last.make = nullptr; // a failure below leaves nothing kept
        last.fields.assign(o.begin(), o.end());
        last.make = calendarRowKeys;
    }
    return last;
}

// The search of vCalFindCompare: the first counterpart of `r` among the rows
// of `table` whose field (ordinal `field`) holds `key`.
bool findCounterpart(adodb::Recordset& table, const CalFields::Ordinals& t, int field, const QString& key,
                     const SoughtRow& r, std::vector<adodb::KeyWatch>* watches, const CalendarKeyRows* keyRows)
{
    const auto accept = [&] { return counterparts(table, t, r); };
    // A count of the key made since the table last changed stands (a
    // pending edit is left for the count to commit).
    const bool counted = keyRows && keyRows->counted && table.EditMode() == adodb::adEditNone &&
                         keyRows->changes == table.ChangeCount() && keyRows->field == field && keyRows->key == key;
    const int count = counted ? keyRows->count : table.MatchCount(adodb::Criterion{field, vb::Variant(key)});
    if (count <= detail::keyedGroup())
        return detail::firstAccepted(
            table, [&](adodb::Recordset& rs, int skip) { detail::findForward(rs, field, key, skip); }, accept);
    // Many rows of this start: only those that hold the text asked for.
    const adodb::RowKeys& index = calendarKeys(table);
    const std::vector<QString>& keys = soughtKeys(field == t[PimRecPattString] ? 'P' : 'S', key, r);
    const bool found = detail::firstAccepted(
        table, [&](adodb::Recordset& rs, int skip) { detail::findNearestKey(rs, index, keys, skip); }, accept);
    // A row found without PIM is linked by the look-up that asked, which
    // keeps no watches then: none are made for it.
    if (watches && (!found || rowaccess::flag(table, t[PIM])))
        for (const QString& k : keys)
            watches->push_back(table.WatchKey(index, k));
    return found;
}

const CalFields& calendarTableFields()
{
    static const CalFields fields{kCalNames};
    return fields;
}

} // namespace

bool vCalFindCompare(adodb::Recordset& table, adodb::Recordset& row, std::vector<adodb::KeyWatch>* watches,
                     const CalendarKeyRows* keyRows)
{
    static const CalFields rowFields{kCalNames};
    return trapped("Verwaltung", "vCalFindCompare", false, [&] {
        const auto t = calendarTableFields().in(table);
        const auto o = rowFields.in(row);
        int field = -1;
        QString key;
        if (rowaccess::flag(row, o[IsRecurring])) {
            field = t[PimRecPattString];
            key = rowaccess::text(row, o[PimRecPattString]);
            if (key.isEmpty()) {
                const QString date = rowaccess::text(row, o[StartDate]);
                const qsizetype blank = date.indexOf(u' ');
                key = blank < 0 ? date : date.left(blank);
                rowaccess::set(row, o[PimRecPattString], key);
            }
        } else {
            field = t[StartAsText];
            key = rowaccess::text(row, o[StartAsText]);
        }
        const SoughtRow r(row, o);
        return findCounterpart(table, t, field, key, r, watches, keyRows);
    });
}

bool vCalFindCompare(adodb::Recordset& table, const CalendarSingle& entry, CalendarKeyRows* keyRows)
{
    return trapped("Verwaltung", "vCalFindCompare", false, [&] {
        const auto t = calendarTableFields().in(table);
        const SoughtRow r(entry);
        const int field = t[StartAsText];
        // The start's rows are counted as the search would count them, unless
        // their count stands (a pending edit is left for the count to commit).
        if (keyRows && !(keyRows->counted && table.EditMode() == adodb::adEditNone &&
                         keyRows->changes == table.ChangeCount() && keyRows->field == field &&
                         keyRows->key == entry.startText)) {
            const int count = table.MatchCount(adodb::Criterion{field, vb::Variant(entry.startText)});
            *keyRows = CalendarKeyRows{true, false, table.ChangeCount(), field, entry.startText, count, {}};
        }
        return findCounterpart(table, t, field, entry.startText, r, nullptr, keyRows);
    });
}

bool vCalMayFindUnlinked(adodb::Recordset& table, const CalendarSought& sought, std::vector<adodb::KeyWatch>* watches,
                         CalendarKeyRows* keyRows)
{
    static const CalFields tableFields{kCalNames};
    // A series without a pattern start takes its key from the row.
    if (sought.key.isEmpty())
        return true;
    const int position = table.AbsolutePosition();
    try {
        const auto t = tableFields.in(table);
        const int field = sought.series ? t[PimRecPattString] : t[StartAsText];
        const SoughtText r(sought.typ, sought.text);
        const auto unlinked = [&] { return !rowaccess::flag(table, t[PIM]); };
        bool found = false;
        // The rows of the key are counted, and the few read, once while the
        // table stays as it was (a pending edit is committed by the count).
        CalendarKeyRows local;
        CalendarKeyRows& rows = keyRows ? *keyRows : local;
        if (!rows.counted || table.EditMode() != adodb::adEditNone || rows.changes != table.ChangeCount() ||
            rows.field != field || rows.key != sought.key) {
            const int count = table.MatchCount(adodb::Criterion{field, vb::Variant(sought.key)});
            rows = CalendarKeyRows{true, false, table.ChangeCount(), field, sought.key, count, {}};
        }
        if (rows.count <= detail::keyedGroup()) {
            // Every counterpart holds a text that matches.
            if (!rows.read) {
                rows.unlinked.clear();
                detail::firstAccepted(
                    table, [&](adodb::Recordset& rs, int skip) { detail::findForward(rs, field, sought.key, skip); },
                    [&] {
                        if (unlinked())
                            rows.unlinked.emplace_back(rowaccess::text(table, t[Typ]), rowaccess::text(table, t[Text]));
                        return false;
                    });
                rows.read = true; // whole: a failure midway leaves it to be read again
            }
            found = std::any_of(rows.unlinked.begin(), rows.unlinked.end(),
                                [&](const auto& row) { return textsMatch(row.first, row.second, r); });
        } else {
            // Every counterpart holds one of the keys.
            const adodb::RowKeys& index = calendarKeys(table);
            const std::vector<QString>& keys = soughtKeys(sought.series ? 'P' : 'S', sought.key, r);
            found = detail::firstAccepted(
                table, [&](adodb::Recordset& rs, int skip) { detail::findNearestKey(rs, index, keys, skip); },
                unlinked);
            if (!found && watches)
                for (const QString& k : keys)
                    watches->push_back(table.WatchKey(index, k));
        }
        detail::restorePosition(table, position);
        return found;
    } catch (...) {
        // The full search meets the same fault and reports it.
        try {
            detail::restorePosition(table, position);
        } catch (...) {
        }
        return true;
    }
}

bool vCalFindCompare(adodb::Recordset& table, adodb::Recordset& row)
{
    return vCalFindCompare(table, row, nullptr);
}

void setKeyedSearchFrom(int rows)
{
    static const ClearOnReset clear([] { keyedGroupSetting() = kKeyedGroup; });
    keyedGroupSetting() = std::max(rows, 1) - 1;
}

namespace detail {

int keyedGroup()
{
    return keyedGroupSetting();
}

} // namespace detail

} // namespace Verwaltung
