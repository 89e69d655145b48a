// vCard 3.0 and 4.0 files in and out of the default contacts folder.
//
// Read: N (last and first name), FN (FileAs), ORG (company), TEL by type
// (CELL mobile; FAX with HOME or WORK the faxes, a bare FAX the business
// fax; WORK business; otherwise home), the first EMAIL, ADR by type (HOME
// unless WORK), URL (WORK the business home page, otherwise the web page),
// CATEGORIES and KIND:group (a distribution list, class 69). Every other
// property is dropped. Written as vCard 4.0.

#include "platform/outlook/session_p.h"
#include "platform/outlook/store.h"
#include "platform/outlook/textlines_p.h"
#include "platform/system/paths.h"

namespace outlook {

namespace {

// Splits a structured value at unescaped ';' and undoes the escapes.
QStringList components(const QString& value, QChar separator = u';')
{
    QStringList out{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            out.last() += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
        } else if (c == separator) {
            out << QString();
        } else {
            out.last() += c;
        }
    }
    return out;
}

QString unescape(const QString& value) { return components(value, QChar()).join(QString()); }

QString escape(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\\' || c == u';' || c == u',')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c != u'\r')
            out += c;
    }
    return out;
}

void put(detail::ItemRow& row, Prop p, const QString& v)
{
    QVariant& slot = row.values[static_cast<int>(p)];
    if (slot.toString().isEmpty())
        slot = v;
}

} // namespace

int PimStore::importVcf(const QString& file, QString* error)
{
    std::vector<detail::ContentLine> lines;
    if (!detail::readContentLines(file, &lines, error))
        return -1;
    const int64_t folder = m_session->defaultFolder(olFolderContacts);
    std::vector<detail::ItemRow> rows;
    std::optional<detail::ItemRow> card;
    int begin = 0;
    bool named = false;
    auto fail = [&](int line, const QString& why) {
        *error = QStringLiteral("%1: line %2: %3").arg(file).arg(line).arg(why);
        return -1;
    };
    for (const auto& line : lines) {
        const QString upper = line.value.trimmed().toUpper();
        if (line.name == u"BEGIN") {
            if (upper != u"VCARD")
                return fail(line.number, QStringLiteral("expected BEGIN:VCARD"));
            if (card)
                return fail(line.number, QStringLiteral("BEGIN:VCARD inside the card of line %1").arg(begin));
            card.emplace();
            card->folder = folder;
            card->patternLoaded = true;
            for (int k = 0; k < PropCount; ++k)
                card->values[k] = propInfo(static_cast<Prop>(k)).kind == PropKind::Text ? QVariant(QString()) : QVariant(0);
            card->values[static_cast<int>(Prop::Class)] = olContact;
            begin = line.number;
            named = false;
            continue;
        }
        if (!card)
            return fail(line.number, QStringLiteral("%1 outside a card").arg(line.name));
        detail::ItemRow& row = *card;
        const QStringList types = detail::typeParams(line.params);
        auto has = [&](const char* t) { return types.contains(QLatin1String(t)); };
        if (line.name == u"END") {
            if (upper != u"VCARD")
                return fail(line.number, QStringLiteral("expected END:VCARD"));
            if (!named)
                return fail(begin, QStringLiteral("a card without N or FN"));
            rows.push_back(std::move(row));
            card.reset();
        } else if (line.name == u"VERSION") {
            if (upper != u"3.0" && upper != u"4.0")
                return fail(line.number, QStringLiteral("vCard version %1 is not read (3.0 and 4.0 are)").arg(line.value));
        } else if (line.name == u"N") {
            const QStringList parts = components(line.value);
            put(row, Prop::LastName, parts.value(0));
            put(row, Prop::FirstName, parts.value(1));
            named = true;
        } else if (line.name == u"FN") {
            put(row, Prop::FileAs, unescape(line.value));
            named = true;
        } else if (line.name == u"ORG") {
            put(row, Prop::CompanyName, components(line.value).value(0));
        } else if (line.name == u"TEL") {
            QString number = unescape(line.value).trimmed();
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            if (has("CELL"))
                put(row, Prop::MobileTelephoneNumber, number);
            else if (has("FAX"))
                put(row, has("HOME") ? Prop::HomeFaxNumber : Prop::BusinessFaxNumber, number);
            else
                put(row, has("WORK") ? Prop::BusinessTelephoneNumber : Prop::HomeTelephoneNumber, number);
        } else if (line.name == u"EMAIL") {
            put(row, Prop::Email1Address, unescape(line.value).trimmed());
        } else if (line.name == u"ADR") {
            const QStringList a = components(line.value);
            const bool work = has("WORK");
            put(row, work ? Prop::BusinessAddressStreet : Prop::HomeAddressStreet, a.value(2));
            put(row, work ? Prop::BusinessAddressCity : Prop::HomeAddressCity, a.value(3));
            put(row, work ? Prop::BusinessAddressPostalCode : Prop::HomeAddressPostalCode, a.value(5));
            put(row, work ? Prop::BusinessAddressCountry : Prop::HomeAddressCountry, a.value(6));
        } else if (line.name == u"URL") {
            put(row, has("WORK") ? Prop::BusinessHomePage : Prop::WebPage, unescape(line.value).trimmed());
        } else if (line.name == u"CATEGORIES") {
            put(row, Prop::Categories, components(line.value, u',').join(QStringLiteral(", ")));
        } else if (line.name == u"KIND" || line.name == u"X-ADDRESSBOOKSERVER-KIND") {
            if (upper == u"GROUP")
                row.values[static_cast<int>(Prop::Class)] = olDistributionList;
        }
    }
    if (card)
        return fail(begin, QStringLiteral("BEGIN:VCARD is never closed"));
    if (rows.empty())
        return fail(1, QStringLiteral("no vCard in the file"));
    m_session->saveItems(rows);
    return static_cast<int>(rows.size());
}

namespace {

// A card's formatted name must not be empty: an entry without a filing name
// (one that came from a phone) is named by its first and last name, or else
// by its company.
QString formattedName(const QString& fileAs, const QString& first, const QString& last, const QString& company)
{
    if (!fileAs.trimmed().isEmpty())
        return fileAs;
    const QString name = QStringList{first.trimmed(), last.trimmed()}.join(u' ').trimmed();
    return name.isEmpty() ? company.trimmed() : name;
}

} // namespace

bool PimStore::exportVcf(const QString& file, QString* error) const
{
    auto s = m_session->db.prepare("SELECT id FROM items WHERE folder = ? ORDER BY file_as_key, id");
    s.bind(1, m_session->defaultFolder(olFolderContacts));
    std::vector<int64_t> ids;
    while (s.step())
        ids.push_back(s.int64(0));
    QByteArray out;
    for (int64_t id : ids) {
        const auto row = m_session->loadItem(id);
        auto v = [&](Prop p) { return row->values[static_cast<int>(p)].toString(); };
        auto line = [&](const QString& text) { out += detail::foldLine(text); };
        auto optional = [&](const QString& head, Prop p) {
            if (!v(p).isEmpty())
                line(head + escape(v(p)));
        };
        line(QStringLiteral("BEGIN:VCARD"));
        line(QStringLiteral("VERSION:4.0"));
        if (row->values[static_cast<int>(Prop::Class)].toInt() == olDistributionList)
            line(QStringLiteral("KIND:group"));
        line(QStringLiteral("UID:") + v(Prop::EntryID));
        line(QStringLiteral("N:%1;%2;;;").arg(escape(v(Prop::LastName)), escape(v(Prop::FirstName))));
        line(QStringLiteral("FN:") + escape(formattedName(v(Prop::FileAs), v(Prop::FirstName), v(Prop::LastName),
                                                          v(Prop::CompanyName))));
        optional(QStringLiteral("ORG:"), Prop::CompanyName);
        optional(QStringLiteral("TEL;TYPE=home,voice:"), Prop::HomeTelephoneNumber);
        optional(QStringLiteral("TEL;TYPE=work,voice:"), Prop::BusinessTelephoneNumber);
        optional(QStringLiteral("TEL;TYPE=cell:"), Prop::MobileTelephoneNumber);
        optional(QStringLiteral("TEL;TYPE=home,fax:"), Prop::HomeFaxNumber);
        optional(QStringLiteral("TEL;TYPE=work,fax:"), Prop::BusinessFaxNumber);
        optional(QStringLiteral("EMAIL:"), Prop::Email1Address);
        for (const bool work : {false, true}) {
            const QString street = v(work ? Prop::BusinessAddressStreet : Prop::HomeAddressStreet);
            const QString city = v(work ? Prop::BusinessAddressCity : Prop::HomeAddressCity);
            const QString code = v(work ? Prop::BusinessAddressPostalCode : Prop::HomeAddressPostalCode);
            const QString country = v(work ? Prop::BusinessAddressCountry : Prop::HomeAddressCountry);
            if (!(street + city + code + country).isEmpty())
                line(QStringLiteral("ADR;TYPE=%1:;;%2;%3;;%4;%5")
                         .arg(work ? QStringLiteral("work") : QStringLiteral("home"), escape(street), escape(city),
                              escape(code), escape(country)));
        }
        optional(QStringLiteral("URL;TYPE=work:"), Prop::BusinessHomePage);
        optional(QStringLiteral("URL:"), Prop::WebPage);
        if (!v(Prop::Categories).isEmpty()) {
            QStringList cats;
            for (const QString& c : v(Prop::Categories).split(QStringLiteral(", ")))
                cats << escape(c);
            line(QStringLiteral("CATEGORIES:") + cats.join(u','));
        }
        line(QStringLiteral("END:VCARD"));
    }
    return platform::writeFileAtomically(file, out, error);
}

} // namespace outlook
