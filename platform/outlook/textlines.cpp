#include "platform/outlook/textlines_p.h"

#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringConverter>

namespace outlook::detail {

QString openProblem(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("cannot open %1: %2")
            .arg(file, info.absoluteDir().exists() ? QStringLiteral("no such file") : QStringLiteral("no such folder"));
    if (info.isDir())
        return QStringLiteral("cannot open %1: it is a folder").arg(file);
    if (!info.isReadable())
        return QStringLiteral("cannot open %1: permission denied").arg(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open %1: %2").arg(file, f.errorString());
    return QString();
}

bool readContentLines(const QString& file, std::vector<ContentLine>* out, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = openProblem(file);
        return false;
    }
    const QByteArray bytes = f.readAll();
    out->clear();
    // Physical lines, joined by folding.
    std::vector<std::pair<int, QByteArray>> logical;
    int number = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        qsizetype first = pos;
        qsizetype last = end;
        pos = end + 1;
        ++number;
        if (last > first && bytes[last - 1] == '\r')
            --last;
        if (number == 1 && bytes.mid(first, 3) == "\xEF\xBB\xBF")
            first += 3;
        for (qsizetype i = first; i < last; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                *error = QStringLiteral("%1: line %2: a control character (U+%3) is not allowed in a line")
                             .arg(file)
                             .arg(number)
                             .arg(int(c), 4, 16, QLatin1Char('0'));
                return false;
            }
        }
        const QByteArrayView line(bytes.constData() + first, last - first);
        if ((line.startsWith(' ') || line.startsWith('\t')) && !logical.empty())
            logical.back().second.append(line.sliced(1));
        else if (!line.trimmed().isEmpty())
            logical.emplace_back(number, line.toByteArray());
    }
    out->reserve(logical.size());
    for (const auto& [first, raw] : logical) {
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decode(raw);
        if (decode.hasError()) {
            *error = QStringLiteral("%1: line %2: not UTF-8 text").arg(file).arg(first);
            return false;
        }
        // The colon that ends the name and parameters lies outside quotes.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'"')
                quoted = !quoted;
            else if (text[i] == u':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon <= 0) {
            *error = QStringLiteral("%1: line %2: not a property line (\"%3\")").arg(file).arg(first).arg(text.left(40));
            return false;
        }
        ContentLine line;
        line.number = first;
        const QString head = text.left(colon);
        const qsizetype semi = head.indexOf(u';');
        QString name = semi < 0 ? head : head.left(semi);
        if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
            name = name.mid(dot + 1);
        line.name = name.trimmed().toUpper();
        line.params = semi < 0 ? QString() : head.mid(semi + 1);
        line.value = text.mid(colon + 1);
        line.text = std::move(text);
        out->push_back(std::move(line));
    }
    return true;
}

QStringList typeParams(const QString& params)
{
    QStringList out;
    for (const QString& part : params.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0) {
            out << part.trimmed().toUpper();
            continue;
        }
        if (part.left(eq).trimmed().compare(QLatin1String("TYPE"), Qt::CaseInsensitive) != 0)
            continue;
        QString values = part.mid(eq + 1);
        values.remove(u'"');
        for (const QString& v : values.split(u',', Qt::SkipEmptyParts))
            out << v.trimmed().toUpper();
    }
    return out;
}

QString paramValue(const QString& params, const QString& name)
{
    bool quoted = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= params.size(); ++i) {
        if (i < params.size() && params[i] == u'"')
            quoted = !quoted;
        if (i < params.size() && (quoted || params[i] != u';'))
            continue;
        const QString part = params.mid(from, i - from);
        from = i + 1;
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0 || part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

QStringList splitText(const QString& value, QChar separator)
{
    // Runs without an escape or a separator are appended whole: a long
    // value costs time in proportion to its length.
    QStringList out{QString()};
    qsizetype run = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            out.last() += QStringView(value).sliced(run, i - run);
            const QChar n = value[++i];
            out.last() += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
            run = i + 1;
        } else if (!separator.isNull() && c == separator) {
            out.last() += QStringView(value).sliced(run, i - run);
            out << QString();
            run = i + 1;
        }
    }
    if (run == 0 && out.size() == 1)
        out.last() = value;
    else
        out.last() += QStringView(value).sliced(run);
    return out;
}

QString unescapeText(const QString& value) { return splitText(value, QChar()).constFirst(); }

QString escapeText(const QString& text, bool separators)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\\' || (separators && (c == u';' || c == u',')))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out;
}

QString printable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return text;
}

QChar unwritableCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\t' || c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            continue;
        if (c < 0x20 || c == 0x7F)
            return text[i];
    }
    return QChar();
}

QByteArray foldLine(const QString& line)
{
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    qsizetype start = 0;
    int limit = 75;
    while (utf8.size() - start > limit) {
        qsizetype cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        out += utf8.mid(start, cut - start) + "\r\n ";
        start = cut;
        limit = 74; // the continuation's blank counts
    }
    out += utf8.mid(start) + "\r\n";
    return out;
}

} // namespace outlook::detail

namespace outlook::detail {

bool writeExport(const QString& file, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += foldLine(line);
    QString why;
    if (platform::writeFileAtomically(file, bytes, &why))
        return true;
    const QStorageInfo volume(QFileInfo(file).absolutePath());
    if (volume.isValid() && volume.bytesAvailable() < bytes.size() + 4096)
        *error = QStringLiteral("disk full while writing %1").arg(file);
    else
        *error = QStringLiteral("cannot write %1: %2").arg(file, why);
    return false;
}

} // namespace outlook::detail
