// vCard: reading the phone's contact text into a contact row, and the line
// prefixes of the contact writer.

#include "pelmora/tables/vcard_phone.h"

#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/phonetext_lines.h"
#include "platform/errors/vberror.h"
#include "platform/msgbox/msgbox.h"
#include "platform/system/nocase.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

using adodb::Recordset;
using phoneText::is;

namespace vCard {

namespace {

namespace AppErrorCode = ErrorsCode::AppErrorCode;

// The fields the reader fills. Each value field is followed by its PIM twin.
enum ContactField {
    LastName,
    PIMLastName,
    FirstName,
    PIMFirstName,
    Company,
    PIMCompany,
    Street,
    PIMStreet,
    City,
    PIMCity,
    ZipCode,
    PIMZipCode,
    Country,
    PIMCountry,
    URL,
    PIMURL,
    EMail,
    PIMeMail,
    Phone,
    PIMPhone,
    PhoneWork,
    PIMPhoneWork,
    PhoneMobile,
    PIMPhoneMobile,
    Fax,
    PIMFax,
    UTF8Flag,
    CategoriesText,
    Categories,
    MobileCategoriesText,
    Mobile,
    EntryType,
    kContactFields
};

const rowaccess::FieldList<kContactFields> contactFields{{
    "LastName", "PIMLastName", "FirstName", "PIMFirstName",   "Company",     "PIMCompany",
    "Street",   "PIMStreet",   "City",      "PIMCity",        "ZipCode",     "PIMZipCode",
    "Country",  "PIMCountry",  "URL",       "PIMURL",         "eMail",       "PIMeMail",
    "Phone",    "PIMPhone",    "PhoneWork", "PIMPhoneWork",   "PhoneMobile", "PIMPhoneMobile",
    "Fax",      "PIMFax",      "UTF8Flag",  "CategoriesText", "Categories",  "MobileCategoriesText",
    "Mobile",   "EntryType",
}};
using Ordinals = rowaccess::FieldList<kContactFields>::Ordinals;

// The parameters of a line: the property name first.
using Parameters = QVarLengthArray<QStringView, 8>;

// The properties the reader knows, named as writers write them (upper case).
enum class Property { Other, Begin, End, Version, N, Org, Adr, Tel, EMail, Url, Categories };

// The property a line's name stands for, told once per line by its length
// and then one comparison.
Property propertyOf(QStringView name)
{
    switch (name.size()) {
    case 1: return is(name, u"N") ? Property::N : Property::Other;
    case 3:
        if (is(name, u"TEL"))
            return Property::Tel;
        if (is(name, u"END"))
            return Property::End;
        if (is(name, u"ORG"))
            return Property::Org;
        if (is(name, u"ADR"))
            return Property::Adr;
        if (is(name, u"URL"))
            return Property::Url;
        return Property::Other;
    case 5:
        if (is(name, u"BEGIN"))
            return Property::Begin;
        if (is(name, u"EMAIL"))
            return Property::EMail;
        return Property::Other;
    case 7: return is(name, u"VERSION") ? Property::Version : Property::Other;
    case 10: return is(name, u"CATEGORIES") ? Property::Categories : Property::Other;
    default: return Property::Other;
    }
}

// Begin or End for a whole line "BEGIN:VCARD" or "END:VCARD"; else Other.
Property boundOf(QStringView line)
{
    if (is(line, u"BEGIN:VCARD"))
        return Property::Begin;
    return is(line, u"END:VCARD") ? Property::End : Property::Other;
}

// Lines, parameters and components are counted in 16 bits: more is the
// overflow, told with what there was too much of ("lines", "parameters of
// a line", "components of a value").
void checkCount(qsizetype count, const char* what)
{
    if (count > 32767)
        vb::Raise(vb::err::Overflow, QStringLiteral("vCard"),
                  QStringLiteral("%1: the contact's text holds %2 %3, more than the 32767 that are read")
                      .arg(vb::standardDescription(vb::err::Overflow))
                      .arg(count)
                      .arg(QLatin1String(what)));
}

// The vCard versions told of in this run: the one the program declares
// from its start, and each that a phone text declared since. A phone book
// holding cards of two versions is told of each version once, not at every
// change from one card to the next.
QSet<QString>& toldVersions()
{
    static QSet<QString> told;
    static const ClearOnReset clear([] { told.clear(); });
    if (told.isEmpty())
        told.insert(QStringLiteral("1.0"));
    return told;
}

// The components of a structured value, as Allgemein::ESCElements splits
// them. A value without a backslash, as nearly every one is, has no escape
// to look for: it is split at each ";" and its components read as they stand.
class Components {
public:
    explicit Components(const QString& value) : m_value(value)
    {
        if (std::find(value.cbegin(), value.cend(), u'\\') != value.cend()) {
            m_escaped.emplace(value);
            return;
        }
        if (value.isEmpty())
            return;
        qsizetype begin = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u';') {
                m_bounds.append({begin, i});
                begin = i + 1;
            }
        }
        m_bounds.append({begin, value.size()});
    }

    qsizetype size() const { return m_escaped ? m_escaped->size() : m_bounds.size(); }

    // Component `index`; past the end, the empty text.
    QString at(qsizetype index) const
    {
        if (m_escaped)
            return m_escaped->at(index);
        if (index < 0 || index >= m_bounds.size())
            return QString();
        const auto [begin, end] = m_bounds[index];
        // The one component of a value without ";" is the value itself, shared.
        if (end - begin == m_value.size())
            return m_value;
        return QStringView(m_value).sliced(begin, end - begin).toString();
    }

private:
    const QString& m_value;
    std::optional<Allgemein::ESCElements> m_escaped;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> m_bounds; // begin, end
};

// A plain value with the writer's escape of ";" taken back, so that it
// reads as it was written: the value itself when it holds none, else the
// text made in `scratch`.
const QString& unescaped(const QString& value, QString& scratch)
{
    // Most values hold no backslash at all: found at once.
    if (std::find(value.cbegin(), value.cend(), u'\\') == value.cend() || !QStringView(value).contains(u"\\;"))
        return value;
    scratch = value;
    scratch.replace(QLatin1String("\\;"), QLatin1String(";"));
    return scratch;
}

// The values a card gives its row, gathered while it is read and written
// in one run (write()): the row ends as writing each at once left it, a
// field given twice holding the later value.
class CardValues {
public:
    CardValues(Recordset& rs, const Ordinals& f) : m_rs(rs), m_f(f) { m_slot.fill(-1); }

    template <class Value> void put(ContactField field, Value&& value)
    {
        const int8_t slot = m_slot[size_t(field)];
        if (slot >= 0) {
            m_values[slot] = vb::Variant(std::forward<Value>(value));
            return;
        }
        m_slot[size_t(field)] = int8_t(m_values.size());
        m_ordinals[size_t(m_values.size())] = m_f[field];
        m_values.emplace_back(std::forward<Value>(value));
    }

    // Whether the field's text is empty, as the row would tell it now.
    bool emptyText(ContactField field) const
    {
        const int8_t slot = m_slot[size_t(field)];
        return emptyText(slot < 0 ? m_rs.Fields(m_f[field]).peekValue() : m_values[slot]);
    }

    // Writes the values gathered into the row: the last step of a card's
    // read, which gathers nothing after it.
    void write()
    {
        if (!m_values.isEmpty())
            m_rs.takeValues(m_ordinals.data(), m_values.data(), size_t(m_values.size()));
    }

private:
    // rowaccess::text(...).isEmpty() of a field holding `v`, without a copy.
    static bool emptyText(const vb::Variant& v)
    {
        if (v.isNull() || v.isEmpty())
            return true;
        return v.isText() ? v.stringValue().isEmpty() : v.toString().isEmpty();
    }

    Recordset& m_rs;
    const Ordinals& m_f;
    // Each field's place in m_ordinals and m_values; -1 while not given.
    std::array<int8_t, kContactFields> m_slot;
    std::array<int, kContactFields> m_ordinals;
    QVarLengthArray<vb::Variant, kContactFields> m_values;
};

class Line {
public:
    explicit Line(CardValues& values) : m_values(values) {}

    // Whether a line of the text was one of the properties read.
    bool anyProperty() const { return m_anyProperty; }

    // A line of the property `property`, its name parameters.front().
    void read(Property property, const Parameters& parameters, const QString& written)
    {
        // The structured values split at the escapes themselves.
        const bool structured = property == Property::N || property == Property::Org || property == Property::Adr;
        QString scratch;
        const QString& value = structured ? written : unescaped(written, scratch);
        const QStringView name = parameters.front();
        m_anyProperty = m_anyProperty || property != Property::Other;
        switch (property) {
        case Property::Begin:
            if (!is(value, u"VCARD"))
                unexpectedTag(AppErrorCode::BeginLineMismatch, " BEGIN", name, value);
            beginCard();
            break;
        case Property::End:
            if (!is(value, u"VCARD"))
                unexpectedTag(AppErrorCode::EndLineMismatch, " END", name, value);
            m_ended = true;
            break;
        case Property::Org: {
            if (value.isEmpty())
                return;
            const Components c = components(value);
            setTwin(Company, Allgemein::RemoveCTRLCharactersFromString(c.at(0)));
            break;
        }
        case Property::N: {
            if (value.isEmpty())
                return;
            const Components c = components(value);
            setTwin(LastName, Allgemein::RemoveCTRLCharactersFromString(c.at(0)));
            if (c.size() >= 2)
                setTwin(FirstName, Allgemein::RemoveCTRLCharactersFromString(c.at(1)));
            break;
        }
        case Property::Adr: readAddress(value); break;
        case Property::Url: setTwin(URL, value); break;
        case Property::EMail: setTwin(EMail, value); break;
        case Property::Version: readVersion(value); break;
        case Property::Categories:
            m_values.put(CategoriesText, value);
            m_values.put(Categories, !value.isEmpty());
            m_values.put(MobileCategoriesText, value);
            break;
        case Property::Tel: readPhone(parameters, value); break;
        case Property::Other: break;
        }
    }

    // A line "BEGIN:VCARD" or "END:VCARD" (`property` Begin or End), read
    // as read() reads it.
    void readBound(Property property)
    {
        m_anyProperty = true;
        if (property == Property::Begin)
            beginCard();
        else
            m_ended = true;
    }

    // A VERSION line of the version in force (isPlainVersion), read as
    // read() reads it.
    void readSameVersion() { m_anyProperty = true; }

private:
    void beginCard()
    {
        // A card after the end of one: a file of several cards is no entry
        // of the phone book, and never one merged contact.
        if (m_ended)
            vb::Raise(AppErrorCode::BeginLineMismatch, QStringLiteral("ParsEntryFromMobile"),
                      QStringLiteral("The text holds more than one card: a contact of the phone is one card "
                                     "a file. Put each card in a file of its own."));
    }

    void readVersion(const QString& value)
    {
        // The version goes into the VERSION line of every card written
        // after it: one line of it, without control characters.
        qsizetype end = 0;
        while (end < value.size() && value[end] != u'\r' && value[end] != u'\n')
            ++end;
        const QString version = Allgemein::RemoveCTRLCharactersFromString(value.left(end));
        QString& current = prog().CurrentVCardVersion;
        if (version != current) {
            // Through the box service: a silent run logs it and goes on.
            // The box names the card it read the version from.
            if (!toldVersions().contains(version)) {
                toldVersions().insert(version);
                const QString card = ErrorsCode::reportSubject();
                msgbox::MsgBox(QStringLiteral("Version conflict in vCard! Version: ") + version +
                                   (card.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(card)),
                               msgbox::vbInformation, prog().LanguageTexts[449]);
            }
            current = version;
        }
    }

    static Components components(const QString& value)
    {
        Components parts(value);
        checkCount(parts.size(), "components in one value");
        return parts;
    }

    static void unexpectedTag(int32_t number, const char* tag, QStringView name, const QString& value)
    {
        vb::Raise(number, QStringLiteral("ParsEntryFromMobile"),
                  prog().LanguageTexts[753] + QLatin1String(tag) + QStringLiteral("\r\n") + name.toString() +
                      u':' + value);
    }

    // The field and its PIM twin.
    void setTwin(ContactField field, const QString& value)
    {
        m_values.put(field, value);
        m_values.put(ContactField(field + 1), value);
    }

    void readAddress(const QString& value)
    {
        const Components c = components(value);
        const qsizetype n = c.size();
        auto put = [&](ContactField field, qsizetype index) {
            setTwin(field, Allgemein::RemoveCTRLCharactersFromString(c.at(index)));
        };
        if (n >= 3)
            put(Street, 2);
        if (n >= 4)
            put(City, 3);
        if (n >= 6)
            put(ZipCode, 5);
        if (n >= 7)
            put(Country, 6);
    }

    void readPhone(const Parameters& parameters, const QString& value)
    {
        auto fillWhenEmpty = [&](ContactField field) {
            if (m_values.emptyText(field))
                setTwin(field, value);
        };
        // Parameter words are read in any letter case; a type list as later
        // card versions write it ("TYPE=CELL", "type=home,voice",
        // TYPE="work,pref") stands for the words it lists.
        // Words of another length are told apart at once, as most are.
        auto word = [](QStringView p, QStringView w) {
            return p.size() == w.size() && platform::equalNoCase(p, w);
        };
        static constexpr QStringView kHome = u"HOME", kWork = u"WORK", kCell = u"CELL", kFax = u"FAX",
                                     kPref = u"PREF", kType = u"TYPE=";
        Parameters words;
        for (const QStringView p : parameters) {
            if (!platform::startsWithNoCase(p, kType)) {
                words.append(p);
                continue;
            }
            QStringView list = p.mid(kType.size());
            if (list.size() >= 2 && list.front() == u'"' && list.back() == u'"')
                list = list.mid(1, list.size() - 2);
            for (const QStringView w : list.tokenize(u','))
                words.append(w);
        }
        for (const QStringView p : words) {
            if (word(p, kHome)) {
                fillWhenEmpty(Phone);
            } else if (word(p, kWork)) {
                fillWhenEmpty(PhoneWork);
            } else if (word(p, kCell)) {
                fillWhenEmpty(PhoneMobile);
            } else if (word(p, kFax)) {
                setTwin(Fax, value);
            } else if (word(p, kPref)) {
                for (const QStringView q : words) {
                    if (word(q, kWork))
                        setTwin(PhoneWork, value);
                    else if (word(q, kHome))
                        setTwin(Phone, value);
                }
            }
        }
    }

    CardValues& m_values;
    bool m_anyProperty = false;
    bool m_ended = false;
};

// Whether a VERSION line's value is the version in force as it stands: no
// control character to drop, no blank at its ends, no coding (the line has
// no parameter), so that reading it leaves the version as it is.
bool isPlainVersion(QStringView value)
{
    if (value.isEmpty() || value.front() == u' ' || value.back() == u' ')
        return false;
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return value == prog().CurrentVCardVersion;
}

// Whether a line reads as a property line of a card ("TEL;CELL:+49...",
// "EMAIL:..."): a name as writers write it, upper case, then ";" or ":".
// The coded text that a soft line break carries on rarely does.
bool readsAsPropertyLine(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && ((line[i] >= u'A' && line[i] <= u'Z') || (i > 0 && (line[i].isDigit() || line[i] == u'-'))))
        ++i;
    return i > 0 && i < line.size() && (line[i] == u';' || line[i] == u':');
}

// The run's log names a card whose coded value took in a line after it that
// reads as one of the card's own (the line before ended in "=", a soft line
// break): a "=" meant as text takes the card's next line, a number say, into
// a name. A notice, not a failure: the card reads as its coding says.
void noteTakenLines(Recordset& table, const Ordinals& f, const QString& property, const QStringList& taken)
{
    const QString name =
        (rowaccess::text(table, f[FirstName]) + u' ' + rowaccess::text(table, f[LastName])).trimmed();
    QStringList quoted;
    for (const QString& line : taken.mid(0, 3))
        quoted << QStringLiteral("\"%1\"").arg(line.left(60));
    if (taken.size() > 3)
        quoted << QStringLiteral("%1 more").arg(taken.size() - 3);
    const QString note = QStringLiteral("The contact \"%1\" on the phone: its %2 line ends in \"=\" (a soft line "
                                        "break of its coding) and takes the %3 after it into its value: %4. Check "
                                        "the contact on the phone.")
                             .arg(name.left(80), property.left(40),
                                  taken.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                                  quoted.join(QStringLiteral(", ")));
    int16_t notCounted = 0;
    logModul::LogErrorRecord(vb::Error(0, note, QStringLiteral("vCard")), QString(), notCounted,
                             QStringLiteral("vCard"), QStringLiteral("vCardParsEntryFromMobile"));
}

} // namespace

bool vCardParsEntryFromMobile(Recordset& table, const QString& text)
{
    return trapped("vCard", "vCardParsEntryFromMobile", false, [&] {
        bool utf8 = false;
        if (prog().GlobalCommandDump)
            msgbox::MsgBox(text, msgbox::vbInformation, prog().AppTitle);

        // Lines end as the text's first line does, and where another break
        // begins a line of a card (a text of mixed line ends).
        const phoneText::LineEnds ends(phoneText::lineEndOf(text), phoneText::Format::Card);
        // A text shorter than a line break per line cannot overflow the count.
        if (text.size() > 32767) {
            qsizetype lines = 0;
            qsizetype length = 0;
            for (qsizetype at = ends.find(text, 0, length); at >= 0; at = ends.find(text, at + length, length))
                ++lines;
            checkCount(lines, "lines");
        }
        const Ordinals f = contactFields.in(table);
        CardValues values(table, f);
        Line line(values);
        QStringView rest(text);
        // The first value a soft line break went on in lines that read as
        // the card's own: its property's name and those lines.
        QString takenBy;
        QStringList taken;
        // vCard 3.0 and later fold lines anywhere: the fold's blank goes.
        bool foldsAnywhere = false;
        // The flag as last given to the row (-1: not yet).
        int utf8Written = -1;
        try {
            // The piece after the last line end is never examined, unless a
            // coded or folded value goes on into it.
            for (qsizetype length = 0, end = ends.find(rest, 0, length); end >= 0;
                 end = ends.find(rest, 0, length)) {
                const QStringView piece = rest.first(end);
                rest = rest.sliced(end + length);
                qsizetype colon = 0;
                while (colon < piece.size() && piece[colon] != u':')
                    ++colon;
                if (colon == 0 || colon == piece.size())
                    continue;
                // A card's bounds as writers write them, with no line folded
                // onto them, read without a copy of their value: it has nothing
                // to join or decode.
                if (const Property bound = boundOf(piece);
                    bound != Property::Other &&
                    (rest.isEmpty() || (rest.front() != u' ' && rest.front() != u'\t'))) {
                    if (utf8Written != int(utf8)) {
                        values.put(UTF8Flag, utf8);
                        utf8Written = int(utf8);
                    }
                    line.readBound(bound);
                    continue;
                }
                const QStringView name = piece.first(colon);
                // The VERSION line of the version in force, as nearly every card
                // has, unfolded and plain, changes nothing: read without a copy.
                if (is(name, u"VERSION") &&
                    (rest.isEmpty() || (rest.front() != u' ' && rest.front() != u'\t')) &&
                    isPlainVersion(piece.sliced(colon + 1))) {
                    if (utf8Written != int(utf8)) {
                        values.put(UTF8Flag, utf8);
                        utf8Written = int(utf8);
                    }
                    line.readSameVersion();
                    foldsAnywhere = piece[colon + 1] >= u'3' && piece[colon + 1] <= u'9';
                    continue;
                }
                QString value = piece.sliced(colon + 1).toString();
                if (phoneText::mayContinue(value, rest)) {
                    QStringList joined;
                    phoneText::joinContinuations(name, value, rest, ends, foldsAnywhere, &joined);
                    if (taken.isEmpty() && std::any_of(joined.cbegin(), joined.cend(), readsAsPropertyLine)) {
                        takenBy = name.left(name.indexOf(u';')).toString();
                        taken = joined;
                    }
                }
                phoneText::decodeValue(value, name, utf8);
                // Written at the first value and when it turns, as the values say.
                if (utf8Written != int(utf8)) {
                    values.put(UTF8Flag, utf8);
                    utf8Written = int(utf8);
                }
                // Fresh each line: emptying one costs more than making it.
                Parameters parameters;
                // Split at each ";" by hand: a property name holds a few.
                for (qsizetype from = 0, at = 0;; ++at) {
                    if (at == name.size() || name[at] == u';') {
                        parameters.append(name.sliced(from, at - from));
                        if (at == name.size())
                            break;
                        from = at + 1;
                    }
                }
                checkCount(parameters.size(), "parameters on one line");
                const Property property = propertyOf(parameters.front());
                line.read(property, parameters, value);
                if (property == Property::Version)
                    foldsAnywhere = !value.isEmpty() && value.front() >= u'3' && value.front() <= u'9';
            }
            if (!line.anyProperty())
                phoneText::refuseText(text, "vCard", "BEGIN:VCARD, N:, TEL:");
        } catch (...) {
            // A card read partway leaves the row as far as it was read.
            values.write();
            throw;
        }
        values.put(Mobile, true);
        values.put(EntryType, int16_t(2));
        values.write();
        if (!taken.isEmpty())
            noteTakenLines(table, f, takenBy, taken);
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
