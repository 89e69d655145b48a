// phone.ini: its lines and the phone description they hold.

#include "platform/rlx/settings_p.h"

#include "platform/system/cp1252.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace rlx::detail {

// Keeps one entry, the last bytes seen, so images read in turn with different contents are parsed
// each time. The mutex covers the comparison, the refill and the copy that is returned.
Settings Settings::parse(const QByteArray& bytes)
{
    // Every call of the server reads phone.ini, which hardly ever changes:
    // the same bytes as last time give a copy of the settings read then.
    static QMutex mutex;
    static QByteArray lastBytes;
    static std::optional<Settings> last;
    QMutexLocker guard(&mutex);
    if (!last || bytes != lastBytes) {
        last = read(bytes);
        // description() fills a mutable member without a lock of its own. Filling it here, under
        // the mutex, also spares each copy the work until set() is called on it.
        last->description(); // worked out here, so that the copies have it
        lastBytes = bytes;
    }
    return *last;
}

Settings Settings::read(const QByteArray& bytes)
{
    Settings s;
    const QString text = QString::fromUtf8(bytes);
    QStringList lines = text.split(u'\n');
    // Text ending in a line break splits into one empty piece too many: "a=1\nb=2\n" gives three.
    // Since serialize() ends each line with a break, keeping that piece would add a blank line at
    // every rewrite. Empty input ends up with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.raw = raw;
        const qsizetype eq = raw.indexOf(u'=');
        // The first "=" divides the line, so "port=a=b" has the key "port" and the value "a=b". A
        // line starting with "=" or "#" gets no key and is kept by its raw text alone.
        if (eq > 0 && !raw.trimmed().startsWith(u'#')) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        s.m_lines.push_back(std::move(line));
    }
    return s;
}

QByteArray Settings::serialize() const
{
    QString text;
    for (const Line& line : m_lines) {
        // Lines with a key are rebuilt from their trimmed parts, so "tone = 3" is written back as
        // "tone=3"; the others go out as read, apart from a carriage return at the end.
        text += line.key.isEmpty() ? line.raw : line.key + u'=' + line.value;
        text += u'\n';
    }
    return text.toUtf8();
}

// An empty key marks a raw line, so lookups and set() need a key that is not empty.
bool Settings::has(const QString& key) const
{
    for (const Line& line : m_lines)
        if (line.key == key)
            return true;
    return false;
}

// The first line with the key wins, here as in number() and set(), so a later duplicate is kept
// but has no effect. A key present with no value gives an empty text, not the fallback.
QString Settings::text(const QString& key, const QString& fallback) const
{
    for (const Line& line : m_lines)
        if (line.key == key)
            return line.value;
    return fallback;
}

std::optional<int32_t> Settings::number(const QString& key) const
{
    for (const Line& line : m_lines)
        if (line.key == key) {
            bool ok = false;
            const int32_t value = line.value.toInt(&ok);
            // An empty value, "12x" or 2147483648, which is too large for 32 bits, all give
            // nullopt; a later duplicate is not tried.
            return ok ? std::optional<int32_t>(value) : std::nullopt;
        }
    return std::nullopt;
}

void Settings::set(const QString& key, const QString& value)
{
    // The stored description was worked out from the old lines and would otherwise outlive them.
    m_description.reset();
    for (Line& line : m_lines)
        if (line.key == key) {
            line.value = value;
            return;
        }
    // A new key goes to the end. Its raw text can stay empty because serialize() uses that only
    // for lines without a key.
    m_lines.push_back(Line{key, value, {}});
}

std::vector<std::pair<QString, QString>> Settings::entries() const
{
    std::vector<std::pair<QString, QString>> out;
    for (const Line& line : m_lines)
        if (!line.key.isEmpty())
            out.emplace_back(line.key, line.value);
    return out;
}

namespace {

const QString kGeneration = QStringLiteral("generation");

// The description's keys with their members, in file order.
template <class T> struct Key {
    const char* key;
    T PhoneDescription::*member;
};
// Reading in descriptionOf and writing in settingsFrom both walk these tables, so an entry added
// here is handled in both directions. The order here is the order of the lines in a newly written
// file.
constexpr Key<int32_t> kNumberKeys[] = {
    {"calendar-first", &PhoneDescription::calendarFirst},
    {"calendar-last", &PhoneDescription::calendarLast},
    {"calendar-text-limit", &PhoneDescription::calendarTextLimit},
    {"phonebook-capacity", &PhoneDescription::phonebookCapacity},
    {"picture-width", &PhoneDescription::pictureWidth},
    {"picture-height", &PhoneDescription::pictureHeight},
    {"picture-depth", &PhoneDescription::pictureDepth},
    {"tone-first", &PhoneDescription::toneFirst},
    {"tone-last", &PhoneDescription::toneLast},
    {"volume-first", &PhoneDescription::volumeFirst},
    {"volume-last", &PhoneDescription::volumeLast},
    {"melody-first", &PhoneDescription::melodyFirst},
    {"melody-last", &PhoneDescription::melodyLast},
    {"sound-mode", &PhoneDescription::soundMode},
    {"tone", &PhoneDescription::tone},
    {"volume", &PhoneDescription::volume},
    {"language", &PhoneDescription::language},
};
const Key<QString> kTextKeys[] = {
    {"manufacturer", &PhoneDescription::manufacturer},
    {"model", &PhoneDescription::model},
    {"port", &PhoneDescription::port},
    {"ports", &PhoneDescription::ports},
};

// A text is kept in one line of phone.ini and of info.log (Windows-1252):
// no control characters, only characters with a Windows-1252 form.
bool keepsAsLine(const QString& text)
{
    // A line break inside a value would make read() see two lines, the second no longer part of
    // the value.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || platform::cp1252Byte(c) < 0)
            return false;
    return true;
}

std::optional<PhoneDescription> descriptionOf(const Settings& s, QString* problem = nullptr)
{
    PhoneDescription d;
    // The member's present value is the fallback, so a missing key keeps the default of
    // PhoneDescription.
    for (const auto& k : kTextKeys)
        d.*k.member = s.text(QLatin1String(k.key), d.*k.member);
    for (const auto& k : kNumberKeys) {
        const QString key = QLatin1String(k.key);
        const auto value = s.number(key);
        if (value) {
            // A missing number keeps its default, but one that is present and unreadable rejects
            // the whole description: "tone=loud" gives the problem text: tone is "loud", not a
            // whole number.
            d.*k.member = *value;
        } else if (s.has(key)) {
            if (problem)
                *problem = QStringLiteral("%1 is \"%2\", not a whole number").arg(key, s.text(key));
            return std::nullopt;
        }
    }
    // The two switches are read more leniently than the table's numbers: a missing or unreadable
    // value counts as off, and any number but 0 as on.
    d.strict = s.number(QStringLiteral("strict"), 0) != 0;
    d.pictureInverted = s.number(QStringLiteral("picture-inverted"), 0) != 0;
    if (const QString fault = descriptionFault(d); !fault.isEmpty()) {
        if (problem)
            *problem = fault;
        return std::nullopt;
    }
    return d;
}

} // namespace

Settings settingsFrom(const PhoneDescription& d)
{
    Settings s;
    for (const auto& k : kTextKeys)
        s.set(QLatin1String(k.key), d.*k.member);
    for (const auto& k : kNumberKeys)
        s.set(QLatin1String(k.key), d.*k.member);
    s.set(QStringLiteral("sms-validity"), QString());
    s.set(QStringLiteral("sms-centre"), QString());
    s.set(QStringLiteral("strict"), d.strict ? 1 : 0);
    // Written only for such a phone, so other images stay as they were.
    if (d.pictureInverted)
        s.set(QStringLiteral("picture-inverted"), 1);
    s.set(kGeneration, 0);
    return s;
}

std::optional<PhoneDescription> descriptionFrom(const Settings& s)
{
    return s.description();
}

QString Settings::descriptionProblem() const
{
    QString problem;
    // Worked out anew, because the stored description keeps only the result and not the words for
    // what was wrong.
    descriptionOf(*this, &problem);
    return problem;
}

const std::optional<PhoneDescription>& Settings::description() const
{
    // The outer optional tells whether the work was done, the inner one whether it gave a
    // description, so a failure is remembered too. The returned reference goes stale once set()
    // clears the member.
    if (!m_description)
        m_description = descriptionOf(*this);
    return *m_description;
}

QString descriptionFault(const PhoneDescription& d)
{
    // Tone, volume and melody ranges may start below 0, as long as they are in order; the calendar
    // indexes, the capacity and the text limit may not.
    const bool rangesOk = d.calendarFirst >= 0 && d.calendarFirst <= d.calendarLast &&
                          d.toneFirst <= d.toneLast && d.volumeFirst <= d.volumeLast &&
                          d.melodyFirst <= d.melodyLast && d.phonebookCapacity >= 0 &&
                          d.calendarTextLimit >= 0;
    if (!rangesOk)
        return QStringLiteral("a range out of order or negative");
    if (d.phonebookCapacity > kLargestPhoneCount)
        return QStringLiteral("phonebook-capacity is %1, more than the %2 cards the phone can count")
            .arg(d.phonebookCapacity)
            .arg(kLargestPhoneCount);
    // The places are numbered by the indexes: one more than the last index
    // where they start at 0.
    const int64_t places = int64_t(d.calendarLast) + (d.calendarFirst == 0 ? 1 : 0);
    if (places > kLargestPhoneCount)
        return QStringLiteral("calendar-first %1 and calendar-last %2 make %3 calendar places, more than the %4 "
                              "the phone can count")
            .arg(d.calendarFirst)
            .arg(d.calendarLast)
            .arg(places)
            .arg(kLargestPhoneCount);
    // Checked here so that a text that could not be read back unchanged from its line makes the
    // description invalid.
    for (const auto& k : kTextKeys)
        if (!keepsAsLine(d.*k.member))
            return QStringLiteral("%1 holds a control character or a character without a Windows-1252 "
                                  "form")
                .arg(QLatin1String(k.key));
    return {};
}

} // namespace rlx::detail
