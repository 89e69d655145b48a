// Verwaltung: the calendar counterpart rule.

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/keyedsearch_p.h"
#include "pelmora/sync/verwaltung.h"

namespace Verwaltung {

namespace {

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
    kCalFields
};

using CalFields = rowaccess::FieldList<kCalFields>;
const std::array<const char*, kCalFields> kCalNames{
    "StartAsText", "IsRecurring",    "PimRecPattString", "StartDate", "StartTime", "Typ",
    "Mobile",      "RecurrenceType", "EntryType",        "Text",      "UID",       "EntryID"};

// The sought row's values, read once.
struct SoughtRow {
    QString typ, startTime, recurrenceType, patternStart, text, uid, entryId;
    bool mobile, recurring;
    int64_t entryType;
    // The text as the phone holds it: as any kind's and as a phone call's.
    QString heldText, heldCall;

    SoughtRow(const adodb::Recordset& rs, const CalFields::Ordinals& o)
        : typ(rowaccess::text(rs, o[Typ])), startTime(rowaccess::text(rs, o[StartTime])),
          recurrenceType(rowaccess::text(rs, o[RecurrenceType])),
          patternStart(rowaccess::text(rs, o[PimRecPattString])), text(rowaccess::text(rs, o[Text])),
          uid(rowaccess::text(rs, o[UID])), entryId(rowaccess::text(rs, o[EntryID])),
          mobile(rowaccess::flag(rs, o[Mobile])), recurring(rowaccess::flag(rs, o[IsRecurring])),
          entryType(rowaccess::number(rs, o[EntryType])), heldText(Allgemein::vcalHeldText(text, 32)),
          heldCall(Allgemein::vcalHeldText(text, Allgemein::Phonecall_Len(text)))
    {
    }
};

bool isMemoLike(const QString& typ)
{
    return typ.isEmpty() || typ == u"2" || typ == u"3";
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Texts as far as the phone keeps them: 32 characters, a phone call's number
// 40 (41 with a leading "+"), each in the form the phone gives back, so a
// text the phone cut just before a blank, or whose blanks at the ends and
// line breaks it dropped, still matches its full form.
bool textsMatch(const QString& ctyp, const QString& ctext, const SoughtRow& r)
{
    const qsizetype lr = r.text.size();
    const qsizetype lc = ctext.size();
    if (lr == 0 && lc == 0)
        return true;
    const bool rCall = r.typ == u"3";
    const bool cCall = ctyp == u"3";
    if (!rCall && !cCall)
        return sameIgnoringCase(r.heldText, Allgemein::vcalHeldText(ctext, 32));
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

} // namespace

bool vCalFindCompare(adodb::Recordset& table, adodb::Recordset& row)
{
    static const CalFields tableFields{kCalNames};
    static const CalFields rowFields{kCalNames};
    return trapped("Verwaltung", "vCalFindCompare", false, [&] {
        const auto t = tableFields.in(table);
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
        return detail::firstAccepted(
            table, [&](adodb::Recordset& rs, int skip) { detail::findForward(rs, field, key, skip); },
            [&] { return counterparts(table, t, r); });
    });
}

} // namespace Verwaltung
