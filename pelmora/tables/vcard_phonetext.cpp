// vCard: reading the phone's contact text into a contact row, and the line
// prefixes of the contact writer.

#include "pelmora/tables/vcard_phone.h"

#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/unicode.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/vberror.h"
#include "platform/msgbox/msgbox.h"

#include <QStringList>

using adodb::Recordset;
using rowaccess::set;
using vb::Variant;

namespace vCard {

namespace {

constexpr int32_t kUnexpectedBegin = -1996;
constexpr int32_t kUnexpectedEnd = -1995;

// Lines, parameters and components are counted in 16 bits.
void checkCount(qsizetype count)
{
    if (count > 32767)
        vb::Raise(vb::err::Overflow);
}

QStringList components(const QString& value)
{
    QStringList parts = Allgemein::SplitESCStrings(value);
    checkCount(parts.size());
    return parts;
}

void setTwin(Recordset& rs, const char* field, const char* twin, const QString& value)
{
    set(rs, field, value);
    set(rs, twin, value);
}

void unexpectedTag(int32_t number, const char* tag, const QString& name, const QString& value)
{
    vb::Raise(number, QStringLiteral("ParsEntryFromMobile"),
              prog().LanguageTexts[753] + QLatin1String(tag) + QStringLiteral("\r\n") + name + u':' + value);
}

void readAddress(Recordset& rs, const QString& value)
{
    const QStringList c = components(value);
    const qsizetype n = c.size();
    auto put = [&](const char* field, const char* twin, int index) {
        setTwin(rs, field, twin, Allgemein::RemoveCTRLCharactersFromString(c[index]));
    };
    if (n >= 3)
        put("Street", "PIMStreet", 2);
    if (n >= 4)
        put("City", "PIMCity", 3);
    if (n >= 6)
        put("ZipCode", "PIMZipCode", 5);
    if (n >= 7)
        put("Country", "PIMCountry", 6);
}

void readPhone(Recordset& rs, const QStringList& parameters, const QString& value)
{
    auto fillWhenEmpty = [&](const char* field, const char* twin) {
        if (rowaccess::text(rs, field).isEmpty())
            setTwin(rs, field, twin, value);
    };
    for (const QString& p : parameters) {
        if (p == u"HOME") {
            fillWhenEmpty("Phone", "PIMPhone");
        } else if (p == u"WORK") {
            fillWhenEmpty("PhoneWork", "PIMPhoneWork");
        } else if (p == u"CELL") {
            fillWhenEmpty("PhoneMobile", "PIMPhoneMobile");
        } else if (p == u"FAX") {
            setTwin(rs, "Fax", "PIMFax", value);
        } else if (p == u"PREF") {
            for (const QString& q : parameters) {
                if (q == u"WORK")
                    setTwin(rs, "PhoneWork", "PIMPhoneWork", value);
                else if (q == u"HOME")
                    setTwin(rs, "Phone", "PIMPhone", value);
            }
        }
    }
}

void readLine(Recordset& rs, const QString& property, const QStringList& parameters, const QString& value)
{
    const QString& name = property;
    if (name == u"BEGIN") {
        if (value != u"VCARD")
            unexpectedTag(kUnexpectedBegin, " BEGIN", name, value);
    } else if (name == u"END") {
        if (value != u"VCARD")
            unexpectedTag(kUnexpectedEnd, " END", name, value);
    } else if (name == u"ORG") {
        if (value.isEmpty())
            return;
        const QStringList c = components(value);
        setTwin(rs, "Company", "PIMCompany", Allgemein::RemoveCTRLCharactersFromString(c.value(0)));
    } else if (name == u"N") {
        if (value.isEmpty())
            return;
        const QStringList c = components(value);
        setTwin(rs, "LastName", "PIMLastName", Allgemein::RemoveCTRLCharactersFromString(c.value(0)));
        if (c.size() >= 2)
            setTwin(rs, "FirstName", "PIMFirstName", Allgemein::RemoveCTRLCharactersFromString(c[1]));
    } else if (name == u"ADR") {
        readAddress(rs, value);
    } else if (name == u"URL") {
        setTwin(rs, "URL", "PIMURL", value);
    } else if (name == u"EMAIL") {
        setTwin(rs, "eMail", "PIMeMail", value);
    } else if (name == u"VERSION") {
        QString& current = prog().CurrentVCardVersion;
        if (value != current) {
            // Through the box service: a silent run logs it and goes on.
            msgbox::MsgBox(QStringLiteral("Version conflict in vCard! Version: ") + value,
                           msgbox::vbInformation, prog().LanguageTexts[449]);
            current = value;
        }
    } else if (name == u"CATEGORIES") {
        set(rs, "CategoriesText", value);
        set(rs, "Categories", !value.isEmpty());
        set(rs, "MobileCategoriesText", value);
    } else if (name == u"TEL") {
        readPhone(rs, parameters, value);
    }
}

} // namespace

bool vCardParsEntryFromMobile(Recordset& table, const QString& text)
{
    return trapped("vCard", "vCardParsEntryFromMobile", false, [&] {
        bool utf8 = false;
        if (prog().GlobalCommandDump)
            msgbox::MsgBox(text, msgbox::vbInformation, prog().AppTitle);

        const QStringList pieces = text.split(QStringLiteral("\r\n"));
        checkCount(pieces.size() - 1);
        // The piece after the last CR LF is never examined.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            const QString& piece = pieces[i];
            const qsizetype colon = piece.indexOf(u':');
            if (colon <= 0)
                continue;
            const QString name = piece.left(colon);
            QString value = piece.mid(colon + 1);
            unicode::encodeString(value, name, utf8);
            set(table, "UTF8Flag", utf8);
            const QStringList parameters = name.split(u';');
            checkCount(parameters.size());
            readLine(table, parameters.first(), parameters, value);
        }
        set(table, "Mobile", true);
        set(table, "EntryType", int16_t(2));
        return true;
    });
}

void vCardPreSetActEntryFields()
{
    trappedVoid("vCard", "vCardPreSetActEntryFields", [] {
        auto& p = prog().VCardLinePrefixes;
        p.VERSION = QStringLiteral("VERSION:") + prog().CurrentVCardVersion;
        p.BEGIN = QStringLiteral("BEGIN:VCARD");
        p.END = QStringLiteral("END:VCARD");
        p.TELHome = QStringLiteral("TEL;HOME:");
        p.TELWork = QStringLiteral("TEL;WORK:");
        p.TELFax = QStringLiteral("TEL;FAX:");
        p.TELCell = QStringLiteral("TEL;CELL:");
        p.CATEGORIES = QStringLiteral("CATEGORIES:");
        p.URL = QStringLiteral("URL:");
        p.EMAIL = QStringLiteral("EMAIL:");
    });
}

} // namespace vCard
