// vCard 3.0 and 4.0 files in and out of the default contacts folder.
//
// Modelled: N (last and first name; a card without N is named by its FN),
// FN (FileAs), ORG (company), TEL by type
// (CELL mobile; FAX with HOME or WORK the faxes, a bare FAX the business
// fax; WORK business; otherwise home), the first EMAIL, the first ADR of each
// kind (HOME unless WORK), URL (WORK the business home page, otherwise the
// web page), CATEGORIES and KIND:group (a distribution list, class 69); of
// each only the first line fills the store's property. Every other line
// (further numbers and addresses, NOTE, BDAY, PHOTO, X- properties, the
// parts of a name or address the store has no property for) is kept as read
// with the card's UID and VERSION and written back on export. A card the
// program made is written as vCard 4.0.

#include "platform/outlook/session_p.h"
#include "platform/outlook/store.h"
#include "platform/outlook/textlines_p.h"

#include <QHash>

#include <algorithm>

namespace outlook {

namespace {

using detail::KeptLine;

void set(detail::ItemRow& row, Prop p, const QString& v) { row.values[static_cast<int>(p)] = v; }

struct TelSlot {
    const char* role;
    Prop prop;
    const char* head;
};
// The numbers the store holds, with their role and the head of the line they
// go out as.
constexpr TelSlot kTels[] = {
    {"TEL:HOME", Prop::HomeTelephoneNumber, "TEL;TYPE=home,voice"},
    {"TEL:WORK", Prop::BusinessTelephoneNumber, "TEL;TYPE=work,voice"},
    {"TEL:CELL", Prop::MobileTelephoneNumber, "TEL;TYPE=cell"},
    {"TEL:HOMEFAX", Prop::HomeFaxNumber, "TEL;TYPE=home,fax"},
    {"TEL:WORKFAX", Prop::BusinessFaxNumber, "TEL;TYPE=work,fax"},
};

constexpr Prop kHomeAddress[] = {Prop::HomeAddressStreet, Prop::HomeAddressCity, Prop::HomeAddressPostalCode,
                                 Prop::HomeAddressCountry};
constexpr Prop kWorkAddress[] = {Prop::BusinessAddressStreet, Prop::BusinessAddressCity,
                                 Prop::BusinessAddressPostalCode, Prop::BusinessAddressCountry};

const Prop* addressOf(bool work) { return work ? kWorkAddress : kHomeAddress; }

const QChar kSep(0x1F);

// A card's formatted name must not be empty: an entry without a filing name
// (one that came from a phone) is named by its first and last name, or else
// by its company.
QString formattedName(const detail::ItemRow& row)
{
    const QString fileAs = row.text(Prop::FileAs);
    if (!fileAs.trimmed().isEmpty())
        return fileAs;
    const QString name =
        QStringList{row.text(Prop::FirstName).trimmed(), row.text(Prop::LastName).trimmed()}.join(u' ').trimmed();
    return name.isEmpty() ? row.text(Prop::CompanyName).trimmed() : name;
}

// The name parts a formatted name gives, as desktop programs read one: the
// last word the last name, the words before it the first name, and "Last,
// First" the other way round. A company's formatted name (the same as its
// ORG) gives none.
std::pair<QString, QString> namesOf(const QString& fileAs, const QString& company)
{
    const QString formatted = fileAs.simplified();
    if (formatted.isEmpty() || formatted == company.simplified())
        return {};
    const qsizetype comma = formatted.indexOf(u',');
    if (comma > 0)
        return {formatted.left(comma).trimmed(), formatted.mid(comma + 1).trimmed()};
    const qsizetype blank = formatted.lastIndexOf(u' ');
    if (blank < 0)
        return {formatted, QString()};
    return {formatted.mid(blank + 1), formatted.left(blank)};
}

// A card with a formatted name and no N line (as phones and RFC 2426's own
// example write one) is named by its formatted name. A distribution list
// keeps having no name.
void nameFromFormattedName(detail::ItemRow& row)
{
    if (!row.text(Prop::LastName).isEmpty() || !row.text(Prop::FirstName).isEmpty() ||
        row.values[static_cast<int>(Prop::Class)].toInt() != olContact)
        return;
    const auto [last, first] = namesOf(row.text(Prop::FileAs), row.text(Prop::CompanyName));
    set(row, Prop::LastName, last);
    set(row, Prop::FirstName, first);
}

// Whether a card read from a file had no N line: its name, where it has
// one, came from its FN.
bool namedByFormattedName(const detail::Kept& kept)
{
    return std::none_of(kept.lines.begin(), kept.lines.end(), [](const KeptLine& l) { return l.role == u"N"; });
}

// The values a modelled role sets, as the row holds them.
QString cardRoleValues(const QString& role, const detail::ItemRow& row)
{
    if (role == u"N")
        return row.text(Prop::LastName) + kSep + row.text(Prop::FirstName);
    if (role == u"FN")
        return row.text(Prop::FileAs);
    if (role == u"ORG")
        return row.text(Prop::CompanyName);
    if (role == u"EMAIL")
        return row.text(Prop::Email1Address);
    if (role == u"CATEGORIES")
        return row.text(Prop::Categories);
    if (role == u"KIND")
        return row.text(Prop::Class);
    if (role == u"URL:WORK")
        return row.text(Prop::BusinessHomePage);
    if (role == u"URL:WEB")
        return row.text(Prop::WebPage);
    if (role == u"ADR:HOME" || role == u"ADR:WORK") {
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << row.text(addressOf(role == u"ADR:WORK")[i]);
        return parts.join(kSep);
    }
    for (const TelSlot& t : kTels)
        if (role == QLatin1String(t.role))
            return row.text(t.prop);
    return QString();
}

QString cardSignature(const QString& role, const detail::ItemRow& row)
{
    return role.isEmpty() ? QString() : detail::fingerprint(cardRoleValues(role, row));
}

// The role a line takes (filling the row), or none when the store has no
// empty property for it.
QString take(detail::ItemRow& row, const detail::ContentLine& line)
{
    const QStringList types = detail::typeParams(line.params);
    auto has = [&](const char* t) { return types.contains(QLatin1String(t)); };
    auto fill = [&](Prop p, const QString& v, const QString& role) {
        if (!row.text(p).isEmpty() || v.isEmpty())
            return QString();
        set(row, p, v);
        return role;
    };
    if (line.name == u"N") {
        if (!row.text(Prop::LastName).isEmpty() || !row.text(Prop::FirstName).isEmpty())
            return QString();
        const QStringList parts = detail::splitText(line.value, u';');
        set(row, Prop::LastName, parts.value(0));
        set(row, Prop::FirstName, parts.value(1));
        return QStringLiteral("N");
    }
    if (line.name == u"FN")
        return fill(Prop::FileAs, detail::unescapeText(line.value), QStringLiteral("FN"));
    if (line.name == u"ORG")
        return fill(Prop::CompanyName, detail::splitText(line.value, u';').value(0), QStringLiteral("ORG"));
    if (line.name == u"TEL") {
        QString number = detail::unescapeText(line.value).trimmed();
        if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
            number = number.mid(4);
        const TelSlot& slot = has("CELL")  ? kTels[2]
                              : has("FAX") ? (has("HOME") ? kTels[3] : kTels[4])
                              : has("WORK") ? kTels[1]
                                            : kTels[0];
        return fill(slot.prop, number, QLatin1String(slot.role));
    }
    if (line.name == u"EMAIL")
        return fill(Prop::Email1Address, detail::unescapeText(line.value).trimmed(), QStringLiteral("EMAIL"));
    if (line.name == u"ADR") {
        const bool work = has("WORK");
        const Prop* props = addressOf(work);
        for (int i = 0; i < 4; ++i)
            if (!row.text(props[i]).isEmpty())
                return QString();
        const QStringList a = detail::splitText(line.value, u';');
        const QString parts[] = {a.value(2), a.value(3), a.value(5), a.value(6)};
        for (int i = 0; i < 4; ++i)
            set(row, props[i], parts[i]);
        return work ? QStringLiteral("ADR:WORK") : QStringLiteral("ADR:HOME");
    }
    if (line.name == u"URL") {
        const bool work = has("WORK");
        return fill(work ? Prop::BusinessHomePage : Prop::WebPage, detail::unescapeText(line.value).trimmed(),
                    work ? QStringLiteral("URL:WORK") : QStringLiteral("URL:WEB"));
    }
    if (line.name == u"CATEGORIES") {
        const QString more = detail::splitText(line.value, u',').join(QStringLiteral(", "));
        const QString before = row.text(Prop::Categories);
        set(row, Prop::Categories, before.isEmpty() ? more : before + QStringLiteral(", ") + more);
        return QStringLiteral("CATEGORIES");
    }
    if ((line.name == u"KIND" || line.name == u"X-ADDRESSBOOKSERVER-KIND")
        && line.value.trimmed().compare(QLatin1String("group"), Qt::CaseInsensitive) == 0
        && row.values[static_cast<int>(Prop::Class)].toInt() == olContact) {
        row.values[static_cast<int>(Prop::Class)] = olDistributionList;
        return QStringLiteral("KIND");
    }
    return QString();
}

// The modelled parts of a card as the row holds them, and how each goes out;
// `made`: a card the program made, not one read from a file.
std::vector<detail::RoleNow> cardRoles(const detail::ItemRow& row, bool made, bool byFormattedName = false)
{
    using detail::escapeText;
    std::vector<detail::RoleNow> now;
    auto add = [&](const QString& role, std::function<QStringList()> write) {
        now.push_back({role, cardSignature(role, row), [write](const QString*) { return write(); }, {}});
    };
    using Line = std::optional<std::pair<QString, QString>>;
    auto single = [&](const QString& role, const QString& head, Prop p) {
        now.push_back(detail::oneLineRole(role, cardSignature(role, row), [&row, head, p]() -> Line {
            const QString v = row.text(p);
            if (v.isEmpty())
                return std::nullopt;
            return std::pair{head, escapeText(v)};
        }));
    };
    add(QStringLiteral("KIND"), [&row] {
        return row.values[static_cast<int>(Prop::Class)].toInt() == olDistributionList
                   ? QStringList{QStringLiteral("KIND:group")}
                   : QStringList();
    });
    // A card the program made always has N and FN; an imported one has
    // them as its file had them: a card named by its FN goes out without N
    // as long as its name is the one its FN gives.
    add(QStringLiteral("N"), [&row, made, byFormattedName] {
        const QString last = row.text(Prop::LastName), first = row.text(Prop::FirstName);
        if (!made && last.isEmpty() && first.isEmpty())
            return QStringList();
        if (!made && byFormattedName &&
            std::pair{last, first} == namesOf(row.text(Prop::FileAs), row.text(Prop::CompanyName)))
            return QStringList();
        return QStringList{QStringLiteral("N:%1;%2;;;").arg(escapeText(last), escapeText(first))};
    });
    now.push_back(
        detail::oneLineRole(QStringLiteral("FN"), cardSignature(QStringLiteral("FN"), row), [&row, made]() -> Line {
            const QString fileAs = row.text(Prop::FileAs);
            if (!made && fileAs.isEmpty())
                return std::nullopt;
            return std::pair{QStringLiteral("FN"), escapeText(formattedName(row))};
        }));
    single(QStringLiteral("ORG"), QStringLiteral("ORG"), Prop::CompanyName);
    for (const TelSlot& t : kTels)
        single(QLatin1String(t.role), QLatin1String(t.head), t.prop);
    single(QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), Prop::Email1Address);
    for (const bool work : {false, true}) {
        add(work ? QStringLiteral("ADR:WORK") : QStringLiteral("ADR:HOME"), [&row, work] {
            const Prop* props = addressOf(work);
            QString all;
            for (int i = 0; i < 4; ++i)
                all += row.text(props[i]);
            if (all.isEmpty())
                return QStringList();
            return QStringList{QStringLiteral("ADR;TYPE=%1:;;%2;%3;;%4;%5")
                                   .arg(work ? QStringLiteral("work") : QStringLiteral("home"),
                                        escapeText(row.text(props[0])), escapeText(row.text(props[1])),
                                        escapeText(row.text(props[2])), escapeText(row.text(props[3])))};
        });
    }
    single(QStringLiteral("URL:WORK"), QStringLiteral("URL;TYPE=work"), Prop::BusinessHomePage);
    single(QStringLiteral("URL:WEB"), QStringLiteral("URL"), Prop::WebPage);
    add(QStringLiteral("CATEGORIES"), [&row] {
        if (row.text(Prop::Categories).isEmpty())
            return QStringList();
        QStringList cats;
        for (const QString& c : row.text(Prop::Categories).split(QStringLiteral(", ")))
            cats << escapeText(c);
        return QStringList{QStringLiteral("CATEGORIES:") + cats.join(u',')};
    });
    return now;
}

// The lines of a card as it goes out.
QStringList cardLines(const detail::ItemRow& row, const detail::Kept& kept, const QString& uid)
{
    const auto version = std::find_if(kept.lines.begin(), kept.lines.end(),
                                      [](const KeptLine& l) { return l.role == u"VERSION"; });
    QStringList out{QStringLiteral("BEGIN:VCARD"),
                    version == kept.lines.end() ? QStringLiteral("VERSION:4.0") : version->text,
                    QStringLiteral("UID:") + uid};
    out << detail::mergeKept(kept.lines, cardRoles(row, kept.lines.empty(), namedByFormattedName(kept)));
    out << QStringLiteral("END:VCARD");
    return out;
}

} // namespace

int PimStore::importVcf(const QString& file, QString* error, ImportCounts* counts)
{
    std::vector<detail::ContentLine> lines;
    if (!detail::readContentLines(file, &lines, error, detail::SoftBreaks::Join))
        return -1;
    const int64_t folder = m_session->defaultFolder(olFolderContacts);
    std::vector<detail::ImportedItem> items;
    std::optional<detail::ImportedItem> card;
    // The line each of the card's kept lines was read from.
    std::vector<const detail::ContentLine*> from;
    QHash<QString, int> uidLine;
    QStringList refused;
    // Why the open card is left out, once it is known.
    QString cardWhy;
    int begin = 0, uidAt = 0;
    bool named = false, hasUid = false;
    auto fail = [&](int line, const QString& why) {
        *error = QStringLiteral("%1: line %2: %3").arg(file).arg(line).arg(why);
        return -1;
    };
    auto refuse = [&](int line, const QString& why) {
        if (cardWhy.isEmpty())
            cardWhy = QStringLiteral("%1: line %2: %3").arg(file).arg(line).arg(why);
    };
    for (const auto& line : lines) {
        // Only the lines whose value is a keyword: a long text is not copied.
        const bool keyword = line.name == u"BEGIN" || line.name == u"END" || line.name == u"VERSION";
        const QString upper = keyword ? line.value.trimmed().toUpper() : QString();
        if (line.name == u"BEGIN") {
            if (upper != u"VCARD")
                return fail(line.number, QStringLiteral("expected BEGIN:VCARD"));
            if (card)
                return fail(line.number, QStringLiteral("BEGIN:VCARD inside the card of line %1").arg(begin));
            card.emplace();
            card->row = detail::blankRow(folder, olContact);
            begin = line.number;
            named = hasUid = false;
            cardWhy.clear();
            from.clear();
            continue;
        }
        if (!card)
            return fail(line.number, QStringLiteral("%1 outside a card").arg(line.name));
        detail::ItemRow& row = card->row;
        detail::Kept& kept = card->kept;
        if (line.name == u"END") {
            if (upper != u"VCARD")
                return fail(line.number, QStringLiteral("expected END:VCARD"));
            if (!named)
                refuse(begin, QStringLiteral("a card without N or FN"));
            if (hasUid && uidLine.contains(kept.uid))
                refuse(uidAt, QStringLiteral("the UID %1 of the card of line %2 again")
                                  .arg(kept.uid.left(80))
                                  .arg(uidLine.value(kept.uid)));
            if (!cardWhy.isEmpty()) {
                refused << cardWhy;
                card.reset();
                continue;
            }
            if (hasUid)
                uidLine.insert(kept.uid, begin);
            if (namedByFormattedName(kept))
                nameFromFormattedName(row);
            detail::settleKept(&kept.lines, from, cardRoles(row, kept.lines.empty(), namedByFormattedName(kept)),
                               [&](const QString& role) { return cardSignature(role, row); });
            items.push_back(std::move(*card));
            card.reset();
        } else if (!cardWhy.isEmpty()) {
            // The rest of a card left out is not read.
        } else if (line.name == u"UID") {
            if (hasUid)
                refuse(line.number, QStringLiteral("a second UID in one card"));
            hasUid = true;
            uidAt = line.number;
            kept.uid = line.value;
        } else if (line.name == u"VERSION") {
            if (upper != u"3.0" && upper != u"4.0")
                refuse(line.number, QStringLiteral("vCard version %1 is not read (3.0 and 4.0 are)").arg(line.value.left(40)));
            kept.lines.push_back({QStringLiteral("VERSION"), QString(), QString()});
            from.push_back(&line);
        } else {
            named = named || line.name == u"N" || line.name == u"FN";
            kept.lines.push_back({take(row, line), QString(), QString()});
            from.push_back(&line);
        }
    }
    if (card)
        return fail(begin, QStringLiteral("BEGIN:VCARD is never closed"));
    // An empty file is an empty address book (the export of an empty
    // folder); a file with lines but no card is refused above.
    const detail::ImportTally done = m_session->importItems(items, [](const auto& stored, const auto& read) {
        return cardLines(stored.row, stored.kept, QString()) == cardLines(read.row, read.kept, QString());
    });
    if (counts)
        *counts = {done.added, done.updated, done.unchanged, {}, refused};
    return done.added + done.updated + done.unchanged;
}

bool PimStore::exportVcf(const QString& file, QString* error) const
{
    auto s = m_session->db.prepare("SELECT id FROM items WHERE folder = ? ORDER BY file_as_key, id");
    s.bind(1, m_session->defaultFolder(olFolderContacts));
    std::vector<int64_t> ids;
    while (s.step())
        ids.push_back(s.int64(0));
    QStringList out;
    for (int64_t id : ids) {
        const auto row = m_session->loadItem(id);
        detail::makeStorable(*row);
        const detail::Kept kept = m_session->loadKept(id);
        const QString uid = detail::uidOf(*row, kept);
        out << cardLines(*row, kept, uid);
    }
    return detail::writeExport(file, out, m_session->path(), error);
}

} // namespace outlook
