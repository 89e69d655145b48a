// regtool: lists, reads and sets values of the stand-in registry.
//   regtool list
//   regtool get KEY VALUE
//   regtool set KEY VALUE TYPE DATA
// KEY is a root and a path ("HKLM\Software\Orvanta\Corvina 5.0\PLM\Settings").
// TYPE is REG_SZ, REG_EXPAND_SZ (DATA a text, stored in Windows-1252 with a
// closing NUL, an empty text without one), REG_DWORD (a decimal or 0x number)
// or REG_BINARY (hexadecimal bytes).

#include "platform/registry/registry.h"
#include "platform/system/cp1252.h"

#include <QCoreApplication>
#include <QTextStream>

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

QString showData(uint32_t type, const QByteArray& data)
{
    if ((type == REG_SZ || type == REG_EXPAND_SZ)) {
        const qsizetype nul = data.indexOf('\0');
        return platform::fromCp1252(nul < 0 ? data : data.left(nul));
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
    case REG_EXPAND_SZ: out = text.isEmpty() ? QByteArray() : platform::toCp1252(text) + '\0'; return true;
    case REG_DWORD: {
        const qlonglong v = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                                ? text.mid(2).toLongLong(&ok, 16)
                                : text.toLongLong(&ok, 10);
        if (!ok || v < INT32_MIN || v > UINT32_MAX)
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty())
        return usage(err);

    if (args[0] == u"list" && args.size() == 1) {
        for (const KeyInfo& k : dump()) {
            out << k.path << '\n';
            for (const ValueInfo& v : k.values)
                out << k.path << '\t' << v.name << '\t' << typeName(v.type) << '\t'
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
        if (rc != ERROR_SUCCESS) {
            err << "regtool: " << args[1] << " " << args[2] << ": error " << rc << '\n';
            return 1;
        }
        out << typeName(type) << '\t' << showData(type, data) << '\n';
        return 0;
    }

    if (args[0] == u"set" && args.size() == 5) {
        uint32_t type = 0;
        QByteArray data;
        if (!splitKey(args[1], root, path) || !typeFromName(args[3], type) ||
            !encodeData(type, args[4], data))
            return usage(err);
        HKEY h = 0;
        uint32_t disposition = 0;
        int32_t rc = RegCreateKeyEx(root, path, {}, REG_OPTION_NON_VOLATILE,
                                    KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &h, &disposition);
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueEx(h, args[2], type, reinterpret_cast<const uint8_t*>(data.constData()),
                               static_cast<uint32_t>(data.size()));
        RegCloseKey(h);
        if (rc != ERROR_SUCCESS) {
            err << "regtool: " << args[1] << " " << args[2] << ": error " << rc << '\n';
            return 1;
        }
        return 0;
    }
    return usage(err);
}
