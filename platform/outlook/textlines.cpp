#include "platform/outlook/textlines_p.h"

#include <QFile>
#include <QStringConverter>

namespace outlook::detail {

bool readContentLines(const QString& file, std::vector<ContentLine>* out, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(file, f.errorString());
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
        QByteArray line = bytes.mid(pos, end - pos);
        pos = end + 1;
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (number == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        if ((line.startsWith(' ') || line.startsWith('\t')) && !logical.empty())
            logical.back().second += line.mid(1);
        else if (!line.trimmed().isEmpty())
            logical.emplace_back(number, line);
    }
    for (const auto& [first, raw] : logical) {
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(raw);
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
