#include "pelmora/foundation/allgemein_textlimits.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/numbers.h"
#include "platform/system/controlchars.h"
#include "platform/system/cp1252.h"

#include <algorithm>
#include <array>

namespace Allgemein {

namespace {

const QString kHttp = QStringLiteral("http://");

using rowaccess::flag;
using rowaccess::text;
using rowaccess::value;

bool sameNonEmpty(const QString& a, const QString& b)
{
    return !a.isEmpty() && a == b;
}

} // namespace

void vcalTextCheck(adodb::Recordset& table)
{
    trappedVoid("Allgemein", "vcalTextCheck", [&] {
        const QString entryText = text(table, "Text");
        const int limit = vcalText_Len(text(table, "Typ"), entryText);
        if (entryText.size() > limit)
            table.Fields(QStringLiteral("Text")).setValue(entryText.left(limit));
    });
}

int16_t vcalText_Len(const QString& typ, const QString& text)
{
    return typ == QLatin1String("3") ? Phonecall_Len(text) : 32;
}

int16_t Phonecall_Len(const QString& text)
{
    return text.startsWith(u'+') ? 41 : 40;
}

int16_t vCardPhoneNumber_Len(const QString& number, int16_t withoutPlus, int16_t withPlus)
{
    return number.startsWith(u'+') ? withPlus : withoutPlus;
}

namespace {

// The first `limit` characters; half an emoji is no character the phone
// could show, so a cut never splits one.
QString cutAt(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    QString cut = text.left(limit);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// Whether the text has a blank at either end or a character `marked` is
// true of, in one look at each character.
template <class Marked>
bool edgeBlankOrMarked(const QString& text, const Marked& marked)
{
    const qsizetype n = text.size();
    if (n == 0)
        return false;
    const auto* c = reinterpret_cast<const char16_t*>(text.constData());
    if (c[0] == u' ' || c[n - 1] == u' ')
        return true;
    return std::any_of(c, c + n, marked);
}

} // namespace

QString vcalHeldText(const QString& text, int limit)
{
    // Without control characters and blanks at its ends (most texts) the
    // text is kept as it is, only cut.
    if (!edgeBlankOrMarked(text, [](char16_t c) { return c < 0x20 || c == 0x7F; }))
        return text.size() <= limit ? text : RemoveCTRLCharactersFromString(cutAt(text, limit));
    const QString kept = platform::withoutControlCharacters(text);
    return RemoveCTRLCharactersFromString(cutAt(RemoveCTRLCharactersFromString(kept), limit));
}

QString vcalHeldText(const QString& typ, const QString& text)
{
    return vcalHeldText(text, vcalText_Len(typ, text));
}

namespace {

// The longest value per field; 0 for a phone number, whose limit depends on
// its leading "+".
constexpr std::array<qsizetype, kCardFieldCount> kCardMaxLength = {16, 24, 16, 0, 0, 0, 0, 40, 16, 8, 40, 16, 64};

bool keptAsBytes(CardField field)
{
    switch (field) {
    case CardField::Phone:
    case CardField::PhoneWork:
    case CardField::PhoneMobile:
    case CardField::Fax:
    case CardField::EMail:
    case CardField::URL: return true;
    default: return false;
    }
}

} // namespace

qsizetype vCardMaxLength(CardField field)
{
    return kCardMaxLength[static_cast<size_t>(field)];
}

QString vCardLimited(CardField field, const QString& value)
{
    const auto max = vCardMaxLength(field);
    if (field == CardField::URL) {
        if (value.size() <= max)
            return value;
        // Only a leading scheme is dropped to make room.
        return cutAt(URLwithouthttp(value), max);
    }
    return cutAt(value, max > 0 ? max : vCardPhoneNumber_Len(value, 40, 41));
}

namespace {

// Whether the phone holds the value as it is: no control character, no
// blank at either end, within the field's length, and no character the
// phone's code page lacks (a value kept as bytes) or no "\" at its end
// (one kept as text). Most values are; they need none of the steps below.
bool heldAsItIs(CardField field, const QString& value)
{
    if (value.isEmpty())
        return true;
    if (value.front() == u' ' || value.back() == u' ')
        return false;
    const auto max = vCardMaxLength(field);
    if (value.size() > (max > 0 ? max : vCardPhoneNumber_Len(value, 40, 41)))
        return false;
    const bool bytes = keptAsBytes(field);
    if (!bytes && value.back() == u'\\')
        return false;
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c >= 0x80 && bytes && platform::cp1252Byte(ch) < 0)
            return false;
    }
    return true;
}

} // namespace

QString vCardHeldValue(CardField field, const QString& value)
{
    if (heldAsItIs(field, value))
        return value;
    const QString kept = platform::withoutControlCharacters(value);
    QString held = RemoveCTRLCharactersFromString(vCardLimited(field, RemoveCTRLCharactersFromString(kept)));
    if (keptAsBytes(field)) {
        for (QChar& c : held)
            if (platform::cp1252Byte(c) < 0)
                c = u'?';
        return held;
    }
    // In a line of parts a "\" at a part's end would escape the ";" after it.
    while (held.endsWith(u'\\')) {
        held.chop(1);
        held = RemoveCTRLCharactersFromString(held);
    }
    return held;
}

const QString& vCardStoredTextMade(CardField field, const QString& value, QString& scratch)
{
    scratch = vCardStoredValue(field, value);
    return scratch;
}

QString vCardStoredValue(CardField field, const QString& value)
{
    // A text without control characters and blanks at its ends (most
    // values) is stored as it is.
    if (field != CardField::URL
        && !edgeBlankOrMarked(value, [](char16_t c) { return c < 0x20 || c == 0x7F; }))
        return value;
    const QString kept = platform::withoutControlCharacters(value);
    return field == CardField::URL ? URLwithouthttp(kept) : RemoveCTRLCharactersFromString(kept);
}

QString RemoveCTRLCharactersFromString(const QString& text)
{
    // Most values hold nothing to remove: they are returned as they are.
    if (!edgeBlankOrMarked(text, [](char16_t c) { return c == u'\r' || c == u'\t'; }))
        return text;
    return trapped("Allgemein", "RemoveCTRLCharactersFromString", QString(), [&] {
        QString out = text;
        out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        out.replace(u'\t', u' ');
        qsizetype first = 0;
        qsizetype last = out.size();
        while (first < last && out[first] == u' ')
            ++first;
        while (last > first && out[last - 1] == u' ')
            --last;
        return out.mid(first, last - first);
    });
}

QString URLwithouthttp(const QString& address)
{
    // Only a leading scheme is dropped; one found further in stays part of the address.
    return address.startsWith(kHttp) ? address.mid(kHttp.size()) : address;
}

bool CheckURL(const QString& first, const QString& second)
{
    if (first.compare(second, Qt::CaseInsensitive) == 0)
        return true;
    const bool firstHttp = first.startsWith(kHttp);
    const bool secondHttp = second.startsWith(kHttp);
    if (firstHttp && !secondHttp)
        return URLwithouthttp(first).compare(second, Qt::CaseInsensitive) == 0;
    if (secondHttp && !firstHttp)
        return URLwithouthttp(second).compare(first, Qt::CaseInsensitive) == 0;
    return false;
}

bool CheckvCardString(QString& first, QString& second)
{
    // Texts that end alike compare as they are; the same text (the common
    // case) is told at once.
    if (QStringView(first).right(1) == QStringView(second).right(1))
        return first == second || first.compare(second, Qt::CaseInsensitive) == 0;
    return trapped("Allgemein", "CheckvCardString", false, [&] {
        if (QStringView(first).right(1) != QStringView(second).right(1)) {
            if (first.endsWith(u' '))
                first.chop(1);
            else if (second.endsWith(u' '))
                second.chop(1);
        }
        return first.compare(second, Qt::CaseInsensitive) == 0;
    });
}

bool vcalCheckbeforecompare(const adodb::Recordset& a, const adodb::Recordset& b)
{
    return trapped("Allgemein", "vcalCheckbeforecompare", false, [&] {
        const auto typeA = value(a, "EntryType");
        const auto typeB = value(b, "EntryType");
        const int64_t ta = typeA.isNull() ? 0 : typeA.toInt64();
        const int64_t tb = typeB.isNull() ? 0 : typeB.toInt64();
        return vcalSidesMatch(ta, tb, text(a, "UID"), text(b, "UID"), text(a, "EntryID"), text(b, "EntryID"));
    });
}

bool vcalSidesMatch(int64_t typeA, int64_t typeB, const QString& uidA, const QString& uidB,
                    const QString& idA, const QString& idB)
{
    if (typeA != typeB && typeA != 3 && typeB != 3)
        return true;
    return sameNonEmpty(uidA, uidB) || sameNonEmpty(idA, idB);
}

int32_t CountPIMEntries(adodb::Recordset& table)
{
    if (table.RecordCount() == 0)
        return 0;
    const int16_t position = vb::checked16(table.AbsolutePosition());
    int32_t count = 0;
    static const rowaccess::FieldList<1> pimField{{"PIM"}};
    const int pim = pimField.in(table)[0];
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
        if (flag(table, pim))
            ++count;
    if (position >= 1)
        table.setAbsolutePosition(position);
    return count;
}

bool MustbeStand(adodb::Recordset& table)
{
    return trapped("Allgemein", "MustbeStand", false, [&] {
        if (!(flag(table, "Mobile") && flag(table, "ISRecurring")))
            return false;
        const QString type = text(table, "RecurrenceType");
        const QString unit = type == QLatin1String("W")   ? QStringLiteral("ww")
                             : type == QLatin1String("M") ? QStringLiteral("m")
                             : type == QLatin1String("Y") ? QStringLiteral("yyyy")
                                                          : QStringLiteral("d");
        const int16_t mask = value(table, "Weekdaymask").toInt16();
        const bool singleDay =
            mask == 1 || mask == 2 || mask == 4 || mask == 8 || mask == 16 || mask == 32 || mask == 64;
        if (unit == QLatin1String("ww") && !singleDay) {
            const QString id = text(table, "EntryID");
            if (!vb::IsNumeric(id))
                return false;
            const int16_t position = vb::checked16(table.AbsolutePosition());
            const adodb::Criterion wanted{table.Fields().indexOf(QLatin1StringView("EntryID")), vb::Variant(id)};
            int16_t hits = 0;
            table.Find(wanted, 0, adodb::adSearchForward);
            while (!table.isEOF()) {
                hits = vb::add16(hits, 1);
                table.Find(wanted, 1, adodb::adSearchForward);
            }
            table.setAbsolutePosition(position);
            return hits == 1;
        }
        const ProgramState& p = prog();
        const oledate::Date start = value(table, "StartDate").toDate();
        // One unit at a time from the start; the first date inside the window settles it.
        for (oledate::Date d = oledate::DateAdd(unit, 1, start);; d = oledate::DateAdd(unit, 1, d)) {
            if (d > p.SyncWindowEnd)
                return true;
            if (d >= p.SyncWindowStart)
                return false;
        }
    });
}

} // namespace Allgemein
