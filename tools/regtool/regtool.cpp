// regtool: lists, reads and sets values of the stand-in registry.
//   regtool list
//   regtool get KEY VALUE
//   regtool set KEY VALUE TYPE DATA
// KEY is a root and a path ("HKLM\Software\Orvanta\Corvina 5.0\PLM\Settings").
// TYPE is REG_SZ, REG_EXPAND_SZ (DATA a text, stored in Windows-1252 with a
// closing NUL, an empty text without one; a text Windows-1252 cannot hold is
// refused), REG_DWORD (a signed 32-bit decimal number, shown the same way, or
// 0x and one to eight hexadecimal digits) or REG_BINARY (hexadecimal bytes).
// In what list and get print, control characters and "%" inside names and
// texts appear as "%" and two hexadecimal digits, so that every printed line
// is one line with its fields apart.

#include "platform/registry/registry.h"
#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace registry;

namespace {

struct TypeName {
    uint32_t type;
    const char* name;
};
const TypeName kTypes[] = {{REG_NONE, "REG_NONE"},
                           {REG_SZ, "REG_SZ"},
                           {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
                           {REG_BINARY, "REG_BINARY"},
                           {REG_DWORD, "REG_DWORD"}};

QString typeName(uint32_t type)
{
    for (const auto& t : kTypes)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QString::number(type);
}

bool typeFromName(const QString& name, uint32_t& type)
{
    for (const auto& t : kTypes)
        if (name.compare(QLatin1StringView(t.name), Qt::CaseInsensitive) == 0) {
            type = t.type;
            return true;
        }
    return false;
}

// Control characters and "%" as "%XX".
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'%')
            out += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString showData(uint32_t type, const QByteArray& data)
{
    if ((type == REG_SZ || type == REG_EXPAND_SZ)) {
        const qsizetype nul = data.indexOf('\0');
        return escaped(platform::fromCp1252(nul < 0 ? data : data.left(nul)));
    }
    if (type == REG_DWORD && data.size() == 4) {
        int32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = static_cast<int32_t>((static_cast<uint32_t>(v) << 8) | static_cast<uint8_t>(data[i]));
        return QString::number(v);
    }
    return QString::fromLatin1(data.toHex());
}

bool encodeData(uint32_t type, const QString& text, QByteArray& out)
{
    bool ok = true;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return platform::cp1252Byte(c) >= 0; }))
            return false;
        out = text.isEmpty() ? QByteArray() : platform::toCp1252(text) + '\0';
        return true;
    case REG_DWORD: {
        // A decimal number reads back as typed; hexadecimal gives the bits.
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,10}$"));
        static const QRegularExpression hex(QStringLiteral("^0[xX][0-9a-fA-F]{1,8}$"));
        qlonglong v = 0;
        if (decimal.match(text).hasMatch()) {
            v = text.toLongLong(&ok, 10);
            ok = ok && v >= INT32_MIN && v <= INT32_MAX;
        } else if (hex.match(text).hasMatch()) {
            v = text.mid(2).toLongLong(&ok, 16);
        } else {
            ok = false;
        }
        if (!ok)
            return false;
        const auto u = static_cast<uint32_t>(v);
        out = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        return true;
    }
    default: out = QByteArray::fromHex(text.toLatin1()); return out.toHex() == text.toLatin1().toLower();
    }
}

bool splitKey(const QString& full, HKEY& root, QString& path)
{
    const qsizetype slash = full.indexOf(u'\\');
    root = rootFromName(slash < 0 ? full : full.left(slash));
    path = slash < 0 ? QString() : full.mid(slash + 1);
    return root != 0;
}

int usage(QTextStream& err)
{
    err << "usage: regtool list | get KEY VALUE | set KEY VALUE TYPE DATA\n";
    return 2;
}

// A failed call, with the reason the registry gives for its file.
int failure(QTextStream& err, const QString& what, int32_t rc)
{
    constexpr qsizetype kShown = 200;
    err << "regtool: " << escaped(what.size() > kShown ? what.left(kShown) + QStringLiteral("...") : what)
        << ": error " << rc;
    QString problem = lastProblem();
    if (problem.isEmpty() && rc == ERROR_INVALID_PARAMETER)
        problem = QStringLiteral("a key name has 1 to 255 characters, a key lies at most 512 levels deep");
    if (!problem.isEmpty())
        err << " (" << problem << ')';
    err << '\n';
    return 1;
}

// Names keep their bytes: an argument that is not valid text in the
// system's encoding is refused rather than read with replacements.
bool argumentsAreText(int argc, char** argv, QTextStream& err)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QString::fromLocal8Bit(raw).toLocal8Bit() != raw) {
            err << "regtool: argument " << i << " is not valid text in the system's encoding\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty())
        return usage(err);
    if (!argumentsAreText(argc, argv, err))
        return 2;
    // The registry lives in the state folder: without one it is nowhere.
    if (const QString why = platform::stateHomeProblem(); !why.isEmpty()) {
        err << "regtool: " << why << '\n';
        return 1;
    }

    if (args[0] == u"list" && args.size() == 1) {
        const QList<KeyInfo> keys = dump();
        if (!lastProblem().isEmpty()) {
            err << "regtool: " << lastProblem() << '\n';
            return 1;
        }
        for (const KeyInfo& k : keys) {
            const QString path = escaped(k.path);
            out << path << '\n';
            for (const ValueInfo& v : k.values)
                out << path << '\t' << escaped(v.name) << '\t' << typeName(v.type) << '\t'
                    << showData(v.type, v.data) << '\n';
        }
        return 0;
    }

    HKEY root = 0;
    QString path;
    if (args[0] == u"get" && args.size() == 3) {
        if (!splitKey(args[1], root, path))
            return usage(err);
        HKEY h = 0;
        int32_t rc = RegOpenKeyEx(root, path, 0, KEY_QUERY_VALUE, &h);
        uint32_t type = 0, size = 0;
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueEx(h, args[2], &type, nullptr, &size);
        QByteArray data(static_cast<qsizetype>(size), '\0');
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueEx(h, args[2], &type, reinterpret_cast<uint8_t*>(data.data()), &size);
        RegCloseKey(h);
        if (rc != ERROR_SUCCESS)
            return failure(err, args[1] + u' ' + args[2], rc);
        out << typeName(type) << '\t' << showData(type, data) << '\n';
        return 0;
    }

    if (args[0] == u"set" && args.size() == 5) {
        uint32_t type = 0;
        QByteArray data;
        if (!splitKey(args[1], root, path) || !typeFromName(args[3], type))
            return usage(err);
        if (!encodeData(type, args[4], data)) {
            err << "regtool: " << args[3] << " cannot hold \"" << escaped(args[4]) << "\" as it stands\n";
            return 2;
        }
        HKEY h = 0;
        uint32_t disposition = 0;
        int32_t rc = RegCreateKeyEx(root, path, {}, REG_OPTION_NON_VOLATILE,
                                    KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &h, &disposition);
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueEx(h, args[2], type, reinterpret_cast<const uint8_t*>(data.constData()),
                               static_cast<uint32_t>(data.size()));
        RegCloseKey(h);
        if (rc != ERROR_SUCCESS)
            return failure(err, args[1] + u' ' + args[2], rc);
        return 0;
    }
    return usage(err);
}
