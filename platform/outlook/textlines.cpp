#include "platform/outlook/textlines_p.h"

#include "platform/system/paths.h"
#include "platform/system/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringConverter>

namespace outlook::detail {

namespace {

// Whether a logical line is a quoted-printable value that goes on after a
// soft line break.
bool continuesSoftly(const std::vector<QByteArrayView>& parts)
{
    if (!parts.back().endsWith('='))
        return false;
    const QByteArrayView first = parts.front();
    const qsizetype colon = first.indexOf(':');
    const QByteArrayView head = colon < 0 ? first : first.first(colon);
    return QByteArray(head.data(), head.size()).toUpper().contains("QUOTED-PRINTABLE");
}

} // namespace

bool readContentLines(const QString& file, std::vector<ContentLine>* out, QString* error, SoftBreaks softBreaks)
{
    QByteArray bytes;
    QString why;
    if (platform::readRegularFile(file, kMaxFileBytes, &bytes, &why) != platform::ReadStatus::Ok) {
        *error = QStringLiteral("cannot open %1: %2").arg(file, why);
        return false;
    }
    out->clear();
    // Physical lines, joined by folding: views into the file's bytes, a
    // folded line's parts copied once, when it is decoded.
    struct Logical {
        int number;
        std::vector<QByteArrayView> parts;
    };
    std::vector<Logical> logical;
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
        if (softBreaks == SoftBreaks::Join && !logical.empty() && continuesSoftly(logical.back().parts)) {
            QByteArrayView& last = logical.back().parts.back();
            last = last.chopped(1);
            logical.back().parts.push_back(line);
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !logical.empty())
            logical.back().parts.push_back(line.sliced(1));
        else if (!line.trimmed().isEmpty())
            logical.push_back({number, {line}});
    }
    out->reserve(logical.size());
    QByteArray joined;
    for (const Logical& l : logical) {
        QByteArrayView raw = l.parts.front();
        if (l.parts.size() > 1) {
            qsizetype size = 0;
            for (const QByteArrayView part : l.parts)
                size += part.size();
            joined.clear();
            joined.reserve(size);
            for (const QByteArrayView part : l.parts)
                joined.append(part);
            raw = joined;
        }
        // The colon that ends the name and parameters lies outside quotes;
        // both are ASCII, so the UTF-8 bytes can be searched as they are and
        // split there without cutting a character.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"')
                quoted = !quoted;
            else if (raw[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        ContentLine line;
        line.number = l.number;
        line.head = decode(colon < 0 ? raw : raw.first(colon));
        if (colon >= 0 && !decode.hasError())
            line.value = decode(raw.sliced(colon + 1));
        if (decode.hasError()) {
            *error = QStringLiteral("%1: line %2: not UTF-8 text").arg(file).arg(l.number);
            return false;
        }
        // A line needs a name before its colon (a byte order mark the decoder
        // leaves out is none).
        const qsizetype semi = line.head.indexOf(u';');
        QString name = semi < 0 ? line.head : line.head.left(semi);
        if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
            name = name.mid(dot + 1);
        name = name.trimmed();
        if (colon <= 0 || name.isEmpty()) {
            *error = QStringLiteral("%1: line %2: not a property line (\"%3\")")
                         .arg(file)
                         .arg(l.number)
                         .arg((colon < 0 ? line.head : line.text()).left(40));
            return false;
        }
        line.name = name.toUpper();
        line.params = semi < 0 ? QString() : line.head.mid(semi + 1);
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
    // Runs without a character to escape are appended whole, and a text
    // without any is answered as it is (no copy of a long value).
    QString out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n' && c != u'\\' && !(separators && (c == u';' || c == u',')))
            continue;
        if (out.isNull())
            out.reserve(text.size() + text.size() / 16);
        out += QStringView(text).sliced(run, i - run);
        run = i + 1;
        // A carriage return before a line feed is part of its line break;
        // one alone is a line break of its own.
        const bool lineBreak = c == u'\n' || !(i + 1 < text.size() && text[i + 1] == u'\n');
        if (c == u'\n' || c == u'\r') {
            if (lineBreak)
                out += QLatin1String("\\n");
        } else {
            out.append(QChar(u'\\')).append(QChar(c));
        }
    }
    if (run == 0)
        return text;
    out += QStringView(text).sliced(run);
    return out;
}

QString printable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return text;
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

bool writeExport(const QString& file, const QStringList& lines, const QString& store, QString* error)
{
    // The same file by any name: a link, a hard link, another spelling.
    const platform::FileIdentity target = platform::fileIdentity(file);
    const platform::FileIdentity read = platform::fileIdentity(store);
    if (target.exists && read.exists && target.device == read.device && target.inode == read.inode) {
        *error = QStringLiteral("cannot write %1: it is the PIM store %2 that the export reads; name another file")
                     .arg(file, store);
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += foldLine(line);
    QString why;
    if (platform::writeFileAtomically(file, bytes, &why, platform::AtLink::Follow))
        return true;
    // Only a file system that holds files can be full: one of the system's
    // own (/proc, /sys) has no space to speak of and tells its own reason.
    const QStorageInfo volume(QFileInfo(file).absolutePath());
    const QFileInfo written(file);
    if (volume.isValid() && volume.bytesTotal() > 0 && volume.bytesAvailable() < bytes.size() + 4096)
        *error = QStringLiteral("disk full while writing %1").arg(file);
    else if (!written.exists() && QFileInfo(written.absolutePath()).isDir())
        // The export is written beside its place first: the folder took no new file.
        *error = QStringLiteral("cannot write %1: no file can be made in the folder %2 (%3)")
                     .arg(file, written.absolutePath(), why);
    else
        *error = QStringLiteral("cannot write %1: %2").arg(file, why);
    return false;
}

} // namespace outlook::detail
