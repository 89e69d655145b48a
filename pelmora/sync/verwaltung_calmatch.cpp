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
    kCalFields
};

using CalFields = rowaccess::FieldList<kCalFields>;
const std::array<const char*, kCalFields> kCalNames{
    "StartAsText", "IsRecurring", "PimRecPattString", "StartDate", "StartTime",
    "Typ",         "Mobile",      "RecurrenceType",   "EntryType", "Text"};

// The fields of one row that the tests read.
struct CalRow {
    QString typ, startTime, recurrenceType, patternStart, text;
    bool mobile = false;
    bool recurring = false;
    int64_t entryType = 0;

    CalRow(const adodb::Recordset& rs, const CalFields::Ordinals& o)
        : typ(rowaccess::text(rs, o[Typ])), startTime(rowaccess::text(rs, o[StartTime])),
          recurrenceType(rowaccess::text(rs, o[RecurrenceType])),
          patternStart(rowaccess::text(rs, o[PimRecPattString])), text(rowaccess::text(rs, o[Text])),
          mobile(rowaccess::flag(rs, o[Mobile])), recurring(rowaccess::flag(rs, o[IsRecurring])),
          entryType(rowaccess::number(rs, o[EntryType]))
    {
    }
};

bool isMemoLike(const QString& typ)
{
    return typ.isEmpty() || typ == u"2" || typ == u"3";
}

// A memo matches a phone entry of kind memo, anniversary or phone call.
bool kindsMatch(const CalRow& c, const CalRow& r)
{
    return c.typ == r.typ || (r.typ.isEmpty() && c.mobile && isMemoLike(c.typ)) ||
           (c.typ.isEmpty() && r.mobile && isMemoLike(r.typ));
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Texts as far as the phone keeps them: 32 characters, a phone call's number
// 40 (41 with a leading "+").
bool textsMatch(const CalRow& c, const CalRow& r)
{
    const qsizetype lr = r.text.size();
    const qsizetype lc = c.text.size();
    if (lr == 0 && lc == 0)
        return true;
    const bool rCall = r.typ == u"3";
    const bool cCall = c.typ == u"3";
    if (!rCall && !cCall && lr >= 32 && lc >= 32)
        return sameIgnoringCase(r.text.left(32), c.text.left(32));
    const int pr = Allgemein::Phonecall_Len(r.text);
    const int pc = Allgemein::Phonecall_Len(c.text);
    if (rCall || (cCall && lr >= pr && lc >= pc))
        return lr > 0 && lc > 0 && sameIgnoringCase(c.text.left(pc), r.text.left(pr));
    return sameIgnoringCase(r.text, c.text);
}

bool counterparts(const adodb::Recordset& table, const CalRow& c, const adodb::Recordset& row,
                  const CalRow& r)
{
    return kindsMatch(c, r) && c.recurring == r.recurring && c.recurrenceType == r.recurrenceType &&
           (c.entryType != r.entryType || (c.entryType == 3 && r.entryType == 3)) &&
           (!r.recurring || c.patternStart == r.patternStart) && c.startTime == r.startTime &&
           textsMatch(c, r) && Allgemein::vcalCheckbeforecompare(table, row);
}

} // namespace

bool vCalFindCompare(adodb::Recordset& table, adodb::Recordset& row)
{
    static const CalFields tableFields{kCalNames};
    static const CalFields rowFields{kCalNames};
    return trapped("Verwaltung", "vCalFindCompare", false, [&] {
        const auto t = tableFields.in(table);
        const auto o = rowFields.in(row);
        QString field;
        QString key;
        if (rowaccess::flag(row, o[IsRecurring])) {
            field = QStringLiteral("PimRecPattString");
            key = rowaccess::text(row, o[PimRecPattString]);
            if (key.isEmpty()) {
                const QString date = rowaccess::text(row, o[StartDate]);
                const qsizetype blank = date.indexOf(u' ');
                key = blank < 0 ? date : date.left(blank);
                rowaccess::set(row, o[PimRecPattString], key);
            }
        } else {
            field = QStringLiteral("StartAsText");
            key = rowaccess::text(row, o[StartAsText]);
        }
        const CalRow r(row, o);
        return detail::firstAccepted(
            table, [&](adodb::Recordset& rs, int skip) { detail::findForward(rs, field, key, skip); },
            [&] { return counterparts(table, CalRow(table, t), row, r); });
    });
}

} // namespace Verwaltung
