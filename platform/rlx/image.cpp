// The phone image's files: the lock, phone.ini, info.log, the calendar and
// phone-book writes shared by the server objects and the tool.

#include "platform/rlx/image_p.h"
#include "platform/rlx/rlx.h"
#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rlx::detail {

namespace {

const QString kGeneration = QStringLiteral("generation");

// The largest file number the phone uses: info.log's numbers are read as
// 16-bit values by the phone's clients.
constexpr int32_t kLastFileNumber = 32767;

// Control characters the calendar refuses; CR, LF and TAB are text.
bool isRefusedControl(QChar c)
{
    if (c == u'\r' || c == u'\n' || c == u'\t')
        return false;
    return c.category() == QChar::Other_Control;
}

} // namespace

// ---- Settings ---------------------------------------------------------------

Settings Settings::parse(const QByteArray& bytes)
{
    Settings s;
    const QString text = QString::fromUtf8(bytes);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.raw = raw;
        const qsizetype eq = raw.indexOf(u'=');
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
        text += line.key.isEmpty() ? line.raw : line.key + u'=' + line.value;
        text += u'\n';
    }
    return text.toUtf8();
}

bool Settings::has(const QString& key) const
{
    for (const Line& line : m_lines)
        if (line.key == key)
            return true;
    return false;
}

QString Settings::text(const QString& key, const QString& fallback) const
{
    for (const Line& line : m_lines)
        if (line.key == key)
            return line.value;
    return fallback;
}

int32_t Settings::number(const QString& key, int32_t fallback) const
{
    bool ok = false;
    const int32_t value = text(key).toInt(&ok);
    return ok ? value : fallback;
}

void Settings::set(const QString& key, const QString& value)
{
    for (Line& line : m_lines)
        if (line.key == key) {
            line.value = value;
            return;
        }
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

// The description's keys with their members, in file order.
template <class T> struct Key {
    const char* key;
    T PhoneDescription::*member;
};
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
    s.set(kGeneration, 0);
    return s;
}

PhoneDescription descriptionFrom(const Settings& s)
{
    PhoneDescription d;
    for (const auto& k : kTextKeys)
        d.*k.member = s.text(QLatin1String(k.key), d.*k.member);
    for (const auto& k : kNumberKeys)
        d.*k.member = s.number(QLatin1String(k.key), d.*k.member);
    d.strict = s.number(QStringLiteral("strict"), 0) != 0;
    return d;
}

// ---- files ------------------------------------------------------------------

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    return platform::writeFileAtomically(path, bytes);
}

namespace {

int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == u'0')
                ++i;
            while (j < b.size() && b[j] == u'0')
                ++j;
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            const int c = QStringView(a).mid(i, ei - i).compare(QStringView(b).mid(j, ej - j));
            if (c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

bool naturalLess(const QString& a, const QString& b)
{
    const int c = naturalCompare(a, b);
    return c != 0 ? c < 0 : a < b;
}

bool wildcardMatch(const QString& mask, const QString& name)
{
    // Greedy match with one backtracking point for the last "*".
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (star >= 0) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

QString matchFileName(const QString& folder, const QString& name)
{
    if (QFileInfo(folder + u'/' + name).isFile())
        return name;
    for (const QString& existing : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    return name;
}

// ---- the session ------------------------------------------------------------

ImageSession::ImageSession(QString dir) : m_dir(std::move(dir))
{
    if (!QFileInfo(m_dir).isDir())
        return;
    m_fd = ::open(QFile::encodeName(path(QStringLiteral(".lock"))).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  0644);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

ImageSession::~ImageSession()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

bool ImageSession::exists() const
{
    return QFileInfo(path(QStringLiteral("phone.ini"))).isFile();
}

Settings& ImageSession::settings()
{
    if (!m_settings)
        m_settings = Settings::parse(readFile(path(QStringLiteral("phone.ini"))).value_or(QByteArray()));
    return *m_settings;
}

bool ImageSession::saveSettings()
{
    return writeFile(path(QStringLiteral("phone.ini")), settings().serialize());
}

QString ImageSession::calendarPath(int32_t index) const
{
    return path(QStringLiteral("telecom/cal/%1.vcs").arg(index));
}

BookInfo ImageSession::readBookInfo()
{
    const PhoneDescription d = descriptionFrom(settings());
    BookInfo info{d.manufacturer, d.model, d.phonebookCapacity, 0, 0};
    const auto bytes = readFile(bookFolder() + QStringLiteral("/info.log"));
    if (!bytes) {
        // Without its info file the phone counts its files again.
        for (const QString& name : filesIn(bookFolder())) {
            if (!wildcardMatch(QStringLiteral("*.vcf"), name))
                continue;
            ++info.total;
            bool ok = false;
            const int32_t n = name.chopped(4).toInt(&ok);
            if (ok && n > info.lastUsed && n <= kLastFileNumber)
                info.lastUsed = n;
        }
        return info;
    }
    for (const QString& line : platform::fromCp1252(*bytes).split(QStringLiteral("\r\n"))) {
        const QStringList parts = line.split(u':');
        if (parts.size() < 2)
            continue;
        const QString key = parts[0].toUpper();
        const QString& value = parts[1];
        bool ok = true;
        if (key == u"MANU")
            info.manufacturer = value;
        else if (key == u"MOD")
            info.model = value;
        else if (key == u"MAXIMUM-RECORDS")
            info.maximum = value.toInt(&ok);
        else if (key == u"TOTAL-RECORDS")
            info.total = value.toInt(&ok);
        else if (key == u"LAST-USED-INDEX")
            info.lastUsed = value.toInt(&ok);
    }
    return info;
}

bool ImageSession::writeBookInfo(const BookInfo& info)
{
    const QString text = QStringLiteral("MANU:%1\r\nMOD:%2\r\nMAXIMUM-RECORDS:%3\r\nTOTAL-RECORDS:%4\r\n"
                                        "LAST-USED-INDEX:%5\r\n")
                             .arg(info.manufacturer, info.model)
                             .arg(info.maximum)
                             .arg(info.total)
                             .arg(info.lastUsed);
    return writeFile(bookFolder() + QStringLiteral("/info.log"), platform::toCp1252(text));
}

com::HRESULT ImageSession::writeCalendar(int32_t index, const QString& text)
{
    const PhoneDescription d = descriptionFrom(settings());
    if (index < d.calendarFirst || index > d.calendarLast)
        return code::INVALIDINDEX;
    if (text.size() > d.calendarTextLimit)
        return code::TEXTTOOLONG;
    for (const QChar c : text)
        if (platform::cp1252Byte(c) < 0 || isRefusedControl(c))
            return code::INVCHARINTEXT;
    const QString file = calendarPath(index);
    if (d.strict && QFileInfo(file).isFile())
        return code::MEMORYFAILURE;
    return writeFile(file, platform::toCp1252(text)) ? com::S_OK : code::PHONEFAILURE;
}

com::HRESULT ImageSession::writePicture(const std::optional<QByteArray>& bmp)
{
    const QString file = picturePath();
    if (!bmp)
        return !QFileInfo::exists(file) || QFile::remove(file) ? com::S_OK : code::PHONEFAILURE;
    if (!bmp->startsWith("BM"))
        return com::E_INVALIDARG;
    return writeFile(file, *bmp) ? com::S_OK : code::PHONEFAILURE;
}

com::HRESULT ImageSession::writeMelody(int32_t slot, const QByteArray& midi)
{
    const PhoneDescription d = descriptionFrom(settings());
    if (slot < d.melodyFirst || slot > d.melodyLast)
        return code::INVALIDINDEX;
    if (!midi.startsWith("MThd"))
        return com::E_INVALIDARG;
    return writeFile(path(QStringLiteral("melody/%1.mid").arg(slot)), midi) ? com::S_OK : code::PHONEFAILURE;
}

com::HRESULT ImageSession::storeNewCard(const QByteArray& bytes, QString* storedName)
{
    BookInfo info = readBookInfo();
    if (info.total >= info.maximum)
        return code::MEMORYFULL;
    QSet<QString> inUse;
    for (const QString& name : QDir(bookFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
        inUse.insert(name.toLower());
    // The next number after the last one used, skipping names in use; after
    // the largest number the phone starts again at 1.
    int32_t n = info.lastUsed;
    for (int32_t tries = 0;; ++tries) {
        if (tries >= kLastFileNumber)
            return code::MEMORYFULL;
        n = n >= kLastFileNumber || n < 0 ? 1 : n + 1;
        if (!inUse.contains(QStringLiteral("%1.vcf").arg(n)))
            break;
    }
    const QString name = QStringLiteral("%1.vcf").arg(n);
    if (!writeFile(bookFolder() + u'/' + name, bytes))
        return code::PHONEFAILURE;
    info.lastUsed = n;
    info.total += 1;
    if (!writeBookInfo(info))
        return code::PHONEFAILURE;
    if (storedName)
        *storedName = name;
    return com::S_OK;
}

} // namespace rlx::detail
