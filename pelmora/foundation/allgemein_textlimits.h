#pragma once
// Field limits and the checks made before two entries are compared as
// counterparts or an entry is written to the phone (module Allgemein).

#include "platform/adodb/recordset.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace Allgemein {

// Cuts the current calendar row's Text to what the phone holds
// (vcalText_Len); Description keeps its own value. Not committed.
void vcalTextCheck(adodb::Recordset& table);
// How much of a calendar entry's text the phone holds: the phone-call limit
// for Typ "3", else 32.
int16_t vcalText_Len(const QString& typ, const QString& text);
// 41 when the text begins with "+", else 40.
int16_t Phonecall_Len(const QString& text);
// A calendar entry's text as the phone holds it and gives it back: no
// control character the PIM store leaves out, line breaks and tabs as
// blanks, no blanks at either end, at most `limit`
// characters (an emoji is not split). The calendar writer sends this form
// and the counterpart rule compares texts in it, so a text the phone
// shortened, or whose blanks it dropped, is still the same entry's; the form
// of a text already in it is the text itself.
QString vcalHeldText(const QString& text, int limit);
// The same with the limit of the entry's kind (vcalText_Len).
QString vcalHeldText(const QString& typ, const QString& text);

// The contact fields the phone keeps, in the order the writer examines them.
enum class CardField {
    FirstName,
    LastName,
    Company,
    Phone,
    PhoneWork,
    PhoneMobile,
    Fax,
    Street,
    City,
    ZipCode,
    EMail,
    Country,
    URL,
};
inline constexpr int kCardFieldCount = 13;
// The longest value the phone keeps in the field; 0 for a phone number,
// whose limit depends on its leading "+".
qsizetype vCardMaxLength(CardField field);
// The value cut to the phone's limit for the field: 16, 24, 16, a phone
// number 40 (41 with a leading "+"), 40, 16, 8, 40, 16; a web address
// longer than 64 loses a leading "http://" and is then cut to 64.
QString vCardLimited(CardField field, const QString& value);
// A contact field's value as the phone holds it and gives it back: no
// control character the PIM store leaves out (platform/system/controlchars.h,
// which the phone texts' readers keep to as well), line breaks and tabs as
// blanks, no blanks at either end, limited; in the fields
// the phone keeps as plain bytes (numbers, e-mail, web address) "?" for a
// character without a Windows-1252 form, in the others no "\" at the end.
// The contact writer sends this form and the counterpart rule compares values
// in it; the form of a value already in it is the value itself.
QString vCardHeldValue(CardField field, const QString& value);
// A contact field's value as the PIM store gives it back once written: no
// control character the store leaves out, line breaks and tabs as blanks, no
// blanks at either end; the web address as it is but for a leading "http://". The store's contact reader reads values in
// this form.
QString vCardStoredValue(CardField field, const QString& value);
// The same, read in place when the value is already in that form (most
// are), else made in `scratch`. Inline: a contact's conversion asks it for
// each of its texts.
const QString& vCardStoredText(CardField field, const QString& value, QString& scratch);
// The limit of a phone number: `withPlus` when it begins with "+", else `withoutPlus`.
int16_t vCardPhoneNumber_Len(const QString& number, int16_t withoutPlus, int16_t withPlus);
// Every CR LF pair, then every TAB, becomes one blank; the blanks at both
// ends go. A lone CR or LF and other control characters stay.
QString RemoveCTRLCharactersFromString(const QString& text);
// The address without a leading "http://" (exact case).
QString URLwithouthttp(const QString& address);
// Equal ignoring case, or equal once one of them loses its leading "http://".
bool CheckURL(const QString& first, const QString& second);
// Drops one trailing blank from one text when their last characters differ,
// then compares ignoring case.
bool CheckvCardString(QString& first, QString& second);
// Whether the two current calendar rows may be counterparts.
bool vcalCheckbeforecompare(const adodb::Recordset& a, const adodb::Recordset& b);
// The same test on values already read: rows of two different sides, or rows
// sharing a non-empty UID or EntryID.
bool vcalSidesMatch(int64_t typeA, int64_t typeB, const QString& uidA, const QString& uidB,
                    const QString& idA, const QString& idB);
// Rows whose PIM is True; the table keeps its row. Traps nothing.
int32_t CountPIMEntries(adodb::Recordset& table);
// Whether a phone series row has no further occurrence in the sync window.
bool MustbeStand(adodb::Recordset& table);

namespace detail {

// Whether any of the `n` characters at `c` is a control character (below
// U+0020, or U+007F). Four at a time: a lane below 0x20 borrows into its top
// bit, one equal to 0x7F does after the XOR; a borrow passed on to the next
// lane only follows a lane that counts already.
inline bool anyControl(const char16_t* c, qsizetype n)
{
    constexpr uint64_t kOnes = 0x0001000100010001;
    constexpr uint64_t kTops = 0x8000800080008000;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, c + i, sizeof w);
        const uint64_t del = w ^ (0x7F * kOnes);
        if ((((w - 0x20 * kOnes) & ~w) | ((del - kOnes) & ~del)) & kTops)
            return true;
    }
    for (; i < n; ++i)
        if (c[i] < 0x20 || c[i] == 0x7F)
            return true;
    return false;
}

} // namespace detail

// vCardStoredText for a value not in its stored form.
const QString& vCardStoredTextMade(CardField field, const QString& value, QString& scratch);

inline const QString& vCardStoredText(CardField field, const QString& value, QString& scratch)
{
    // A text without control characters and blanks at its ends (most
    // values) is stored as it is; a web address only loses a leading scheme.
    const qsizetype n = value.size();
    const auto* c = reinterpret_cast<const char16_t*>(value.constData());
    if (n == 0)
        return value;
    if (!detail::anyControl(c, n)) {
        if (field == CardField::URL) {
            if (!value.startsWith(QLatin1StringView("http://")))
                return value;
        } else if (c[0] != u' ' && c[n - 1] != u' ') {
            return value;
        }
    }
    return vCardStoredTextMade(field, value, scratch);
}

} // namespace Allgemein
