/*
 * Reads the registry file's text into keys with their values, and writes them as text again.
 * Parser::add cuts the incoming pieces into lines, line() sorts them by the version found in the
 * header and by their first field, and a key waits in m_key until the next key line or finish()
 * passes it to the callback. The first broken line sets m_problem, after which add() parses
 * nothing more. Writing is a run of calls in file order: begin, appendKey with its appendValue
 * calls, then end.
 */
#include "platform/registry/registry_format.h"

#include <QByteArrayView>

#include <cstring>

namespace registry::format {

namespace {

const QByteArray kHeader1 = "CORVINA-REGISTRY 1";
const QByteArray kHeader2 = "CORVINA-REGISTRY 2";
const QByteArray kEnd = "END";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes the percent-encoding; false for a broken escape or a byte the
// writer never leaves raw.
bool decodeBytes(QByteArrayView field, QByteArray& out)
{
    out.clear();
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '%') {
            // An escape needs two more characters: for "%4" both i + 2 and the size are 2, so it
            // is refused before field[i + 2] reads past the end.
            if (i + 2 >= field.size())
                return false;
            const int high = hexDigit(field[i + 1]);
            const int low = hexDigit(field[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c < 0x20 || c > 0x7E) {
            // Taken for bytes above 0x7E whether char is signed or not: 0xE9 is -23, below 0x20,
            // or 233, above 0x7E.
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// A name keeps its bytes: only valid UTF-8 is taken.
bool decodeText(QByteArrayView field, QString& out)
{
    QByteArray bytes;
    if (!decodeBytes(field, bytes))
        return false;
    out = QString::fromUtf8(bytes);
    // fromUtf8 puts a replacement character where bytes are invalid, so encoding the text again
    // gives other bytes: a lone E9 comes back as EF BF BD and is refused.
    return out.toUtf8() == bytes;
}

// A decimal number of at most ten digits that fits 32 bits.
bool decodeNumber(QByteArrayView field, uint32_t& out)
{
    if (field.isEmpty() || field.size() > 10)
        return false;
    // Ten digits reach 9999999999, which overflows 32 bits but not 64, so the range can be checked
    // after the loop: 4294967295 passes, 4294967296 does not.
    uint64_t n = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX)
        return false;
    out = static_cast<uint32_t>(n);
    return true;
}

bool decodeAccess(QByteArrayView word, Access& out)
{
    if (word == "full")
        out = Access::Full;
    else if (word == "read-only")
        out = Access::ReadOnly;
    else if (word == "unreadable")
        out = Access::Unreadable;
    else
        return false;
    return true;
}

const char* accessWord(Access a)
{
    return a == Access::ReadOnly ? "read-only" : a == Access::Unreadable ? "unreadable" : "full";
}

QByteArray encodeBytes(const QByteArray& bytes)
{
    // Printable ASCII stays readable; "%", TAB, line ends and all other
    // bytes are escaped.
    static const QByteArray keep = " !\"#$&'()*+,/:;<=>?@[\\]^`{|}";
    // toPercentEncoding leaves letters, digits and "-._~" raw by itself; the list adds the other
    // printable characters except "%". A tab inside a name becomes %09, so fields() can split at
    // raw tabs.
    return bytes.toPercentEncoding(keep);
}

// Splits a line at its tabs.
std::vector<QByteArrayView> fields(QByteArrayView line)
{
    // The views point into the line and live no longer than it. Even an empty line gives one
    // field, so line() may read f[0] unchecked.
    std::vector<QByteArrayView> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t', from);
        if (tab < 0) {
            out.push_back(line.sliced(from));
            return out;
        }
        out.push_back(line.sliced(from, tab - from));
        from = tab + 1;
    }
}

bool parseValue(const std::vector<QByteArrayView>& f, bool withLength, FileValue& value, QString& why)
{
    const size_t count = withLength ? 5 : 4;
    uint32_t length = 0;
    // The field count is tested first, since f[1] to f[3] are read after it. The data is the last
    // field in both layouts, hence f.back().
    if (f.size() != count || !decodeText(f[1], value.name) || !decodeNumber(f[2], value.type) ||
        (withLength && !decodeNumber(f[3], length)) || !decodeBytes(f.back(), value.data)) {
        why = QStringLiteral("a value line is broken");
        return false;
    }
    // The length counts decoded bytes: "hello world%00" has 14 characters but length 12. Data cut
    // to "hello w" decodes to 7 bytes and is refused.
    if (withLength && static_cast<qsizetype>(length) != value.data.size()) {
        why = QStringLiteral("value \"%1\" holds %2 of its %3 bytes")
                  .arg(value.name)
                  .arg(value.data.size())
                  .arg(length);
        return false;
    }
    return true;
}

} // namespace

QByteArray encodeText(const QString& text)
{
    return encodeBytes(text.toUtf8());
}

bool storable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

bool validKeyName(const QString& name)
{
    // The size counts UTF-16 units, so a character written as a surrogate pair counts as two. A
    // backslash would split the name in two when the path is read.
    return !name.isEmpty() && name.size() <= kMaxKeyNameChars && !name.contains(u'\\') && storable(name);
}

void Parser::add(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    m_any = true;
    // Kept up to date even after a problem, because finish() needs the file's true last byte to
    // tell a cut file from a broken one.
    m_lastByte = piece.back();
    qsizetype from = 0;
    for (;;) {
        const qsizetype nl = piece.indexOf('\n', from);
        if (nl < 0) {
            if (m_problem.isEmpty())
                m_partial += piece.sliced(from);
            return;
        }
        if (m_problem.isEmpty()) {
            if (m_partial.isEmpty()) {
                line(piece.sliced(from, nl - from));
            } else {
                m_partial += piece.sliced(from, nl - from);
                // line() gets a view into m_partial, so the buffer is emptied only after it
                // returns.
                line(m_partial);
                m_partial.truncate(0);
            }
        }
        from = nl + 1;
    }
}

bool Parser::finish()
{
    // A file cut short is told as such, whatever line broke before its end.
    if (!m_any)
        m_problem = QStringLiteral("the file is empty");
    else if (m_lastByte != '\n')
        m_problem = QStringLiteral("the file ends inside a line (cut short?)");
    else if (m_problem.isEmpty() && m_version == 2 && !m_ended)
        m_problem = QStringLiteral("the END line is missing (cut short?)");
    if (!m_problem.isEmpty())
        return false;
    // No key line follows the last key, so it is handed over here, and not at all when the file is
    // refused.
    flushKey();
    return true;
}

void Parser::flushKey()
{
    if (m_key) {
        // The callback gets a changeable reference and may move the contents out, since the key is
        // dropped right after.
        m_take(*m_key);
        m_key.reset();
    }
}

void Parser::line(QByteArrayView text)
{
    ++m_lineNo;
    // Line ends of CR LF are accepted too. Nothing is lost by it, as the writer escapes a carriage
    // return in a field as %0D.
    if (text.endsWith('\r'))
        text.chop(1);
    QString why;
    if (m_lineNo == 1) {
        m_version = text == kHeader2 ? 2 : text == kHeader1 ? 1 : 0;
        if (!m_version)
            why = QStringLiteral("the first line is not a registry file's header");
    } else if (m_ended) {
        why = QStringLiteral("text follows the END line");
    } else if (m_version == 2 && text == kEnd) {
        m_ended = true;
    } else {
        const std::vector<QByteArrayView> f = fields(text);
        if (f[0] == "K") {
            keyLine(f, why);
        } else if (f[0] == "V" && m_key) {
            FileValue value;
            if (parseValue(f, m_version == 2, value, why))
                m_key->values.push_back(std::move(value));
        } else {
            why = QStringLiteral("the line is neither a key nor a value of one");
        }
    }
    if (!why.isEmpty())
        m_problem = QStringLiteral("line %1: %2").arg(m_lineNo).arg(why);
}

bool Parser::keyLine(const std::vector<QByteArrayView>& f, QString& why)
{
    // A new key line completes the key before it, so that one goes out first, even if this line
    // then proves broken.
    flushKey();
    FileKey key;
    // Below the key read before: its path, a backslash, then the names that follow.
    const qsizetype shared = m_previousPath.size();
    // Compares the encoded bytes, so the shared part need not be decoded again. The backslash test
    // keeps "Ab" from passing as a key below "A", and the size test guards the index.
    key.belowPrevious = f.size() == 4 && shared > 0 && f[1].size() > shared && f[1][shared] == '\\' &&
                        f[1].startsWith(m_previousPath);
    QString path;
    if (f.size() != 4 || !decodeText(key.belowPrevious ? f[1].sliced(shared + 1) : f[1], path) ||
        !decodeText(f[2], key.className) || !decodeAccess(f[3], key.access)) {
        why = QStringLiteral("a key line is broken");
        return false;
    }
    key.segments = path.split(u'\\');
    qsizetype depth = key.segments.size();
    if (key.belowPrevious) {
        key.root = m_previousRoot;
        // Both ways count levels below the root: after A\B, the line for A\B\C adds 1 to the
        // previous 2, while the full path splits into 4 parts and loses the root, again 3.
        depth += m_previousDepth;
    } else {
        key.root = rootFromName(key.segments.takeFirst());
        --depth;
        if (!key.root) {
            why = QStringLiteral("a key lies under no known root");
            return false;
        }
    }
    if (depth > kMaxDepth) {
        why = QStringLiteral("a key lies deeper than %1 levels").arg(kMaxDepth);
        return false;
    }
    // Just the newly read names are checked; those of the previous path passed when it was read. A
    // path ending in a backslash splits off an empty name and fails here.
    for (const QString& s : std::as_const(key.segments))
        if (!validKeyName(s)) {
            why = QStringLiteral("a key name is empty or longer than %1 characters").arg(kMaxKeyNameChars);
            return false;
        }
    // Copied because f[1] is a view into a line that may be gone by the next call. The previous
    // path, depth and root change together, after the checks have passed.
    m_previousPath.resize(f[1].size());
    std::memcpy(m_previousPath.data(), f[1].data(), size_t(f[1].size()));
    m_previousDepth = depth;
    m_previousRoot = key.root;
    m_key = std::move(key);
    return true;
}

QByteArray begin()
{
    return kHeader2 + '\n';
}

void appendKey(QByteArray& out, QByteArrayView encodedPath, const QString& className, Access access)
{
    out += "K\t";
    out += encodedPath;
    out += '\t' + encodeText(className) + '\t' + accessWord(access) + '\n';
}

void appendValue(QByteArray& out, const QString& name, uint32_t type, const QByteArray& data)
{
    // The number 123456 named N with type 4 becomes V, N, 4, 4, @%E2%01%00 between tabs; the
    // second 4 is the unescaped byte count that parseValue compares.
    out += "V\t" + encodeText(name) + '\t' + QByteArray::number(type) + '\t' +
           QByteArray::number(data.size()) + '\t' + encodeBytes(data) + '\n';
}

void end(QByteArray& out)
{
    out += kEnd + '\n';
}

} // namespace registry::format
