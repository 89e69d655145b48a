#include "pelmora/foundation/registry_funktions.h"

#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/registry/key.h"
#include "platform/system/cp1252.h"

namespace Registry_funktions {

namespace {

// KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY, and with the
// writing rights; the standard rights are not asked for.
constexpr uint32_t kReadMask = 0x19;
constexpr uint32_t kWriteMask = 0x3F;

int32_t toDword(const RegVariant& value)
{
    struct Visitor {
        int32_t operator()(std::monostate) const { return 0; }
        int32_t operator()(int16_t v) const { return v; }
        int32_t operator()(int32_t v) const { return v; }
        int32_t operator()(double v) const { return vb::CLng(v); }
        // The day itself: a time of day never moves a date to the next one.
        int32_t operator()(const RegDate& d) const { return vb::CLng(oledate::DatePart(d.value)); }
        int32_t operator()(const QString& v) const { return vb::CLng(v); }
    };
    return std::visit(Visitor{}, value);
}

} // namespace

QString RegTextTrim(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString RegText(const RegVariant& value)
{
    if (const auto* n = std::get_if<int32_t>(&value))
        return QString::number(*n);
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    return {};
}

bool RegKeyExists(uint32_t root, const QString& key)
{
    return bool(registry::Key(root, key, kReadMask));
}

bool RegValueRead(uint32_t root, const QString& key, const QString& name, RegVariant& value)
{
    const registry::Key k(root, key, kReadMask);
    if (!k)
        return false;
    uint32_t type = 0, size = 0;
    if (registry::RegQueryValueEx(k.key(), name, &type, nullptr, &size) != registry::ERROR_SUCCESS)
        return false;
    if (type == registry::REG_DWORD) {
        uint8_t b[4] = {};
        size = sizeof b;
        if (registry::RegQueryValueEx(k.key(), name, &type, b, &size) != registry::ERROR_SUCCESS)
            return false;
        value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                     static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    // Exactly the bytes the registry reports, so an empty text reads as empty.
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    if (registry::RegQueryValueEx(k.key(), name, &type, reinterpret_cast<uint8_t*>(bytes.data()), &size) !=
        registry::ERROR_SUCCESS)
        return false;
    bytes.truncate(static_cast<qsizetype>(size));
    value = platform::fromCp1252(bytes);
    return true;
}

bool RegKeyCreate(uint32_t root, const QString& key, const QString& className)
{
    bool madeNew = false;
    const registry::Key k = registry::Key::create(root, key, kWriteMask, className, &madeNew);
    if (!k)
        return false;
    registry::RegFlushKey(k.key());
    return madeNew;
}

bool RegValueWrite(uint32_t root, const QString& key, const QString& name, const RegVariant& value)
{
    QByteArray data;
    uint32_t type = registry::REG_SZ;
    if (const auto* text = std::get_if<QString>(&value)) {
        if (!text->isEmpty())
            data = platform::toCp1252(*text) + '\0';
    } else {
        const auto n = static_cast<uint32_t>(toDword(value)); // may raise 6, before the key is opened
        type = registry::REG_DWORD;
        data = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    }
    const registry::Key k(root, key, kWriteMask);
    if (!k)
        return false;
    return registry::RegSetValueEx(k.key(), name, type, reinterpret_cast<const uint8_t*>(data.constData()),
                                   static_cast<uint32_t>(data.size())) == registry::ERROR_SUCCESS;
}

bool RegValGetChecked(uint32_t root, const QString& key, const QString& name, RegVariant& value)
{
    try {
        return RegKeyExists(root, key) && RegValueRead(root, key, name, value);
    } catch (...) {
        return false;
    }
}

bool RegValSetChecked(uint32_t root, const QString& key, const QString& name, const RegVariant& value)
{
    // A refused write and a value that cannot be converted answer False, so
    // the save never reports a value as stored that is not.
    try {
        return RegKeyExists(root, key) && RegValueWrite(root, key, name, value);
    } catch (...) {
        return false;
    }
}

bool RegKeyEnsure(uint32_t root, const QString& key, const QString& className)
{
    if (RegKeyExists(root, key) || RegKeyCreate(root, key, className))
        return true;
    const QString why = registry::lastProblem();
    // Another program (a second run starting at the same moment) may have
    // made the key between the two calls: it is there, which is all we need.
    if (RegKeyExists(root, key))
        return true;
    // A registry failure leaves no run-time error behind: number 0, and in
    // place of a description the store's own reason, when it has one.
    msgbox::MsgBox(QStringLiteral("Registry Error 0:   ") + why, msgbox::vbOKOnly, prog().AppTitle);
    return false;
}

} // namespace Registry_funktions
