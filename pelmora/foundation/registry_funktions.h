#pragma once
// Registry_funktions: the registry primitives.
//
// The primitives answer True or False and never raise for a registry
// failure; only RegValueWrite raises, for a number that does not fit 32 bits.
// The settings store built on them is in registry_funktions_settings.h.

#include "platform/oledate/oledate.h"
#include "platform/registry/key.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace Registry_funktions {

inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;

inline const QString SuiteKey = registry::suiteKey();
inline const QString ProgramKey = registry::suiteKey(QStringLiteral("PLM"));
inline const QString SettingsKey = registry::suiteKey(QStringLiteral("PLM\\Settings"));

// A date to be written: stored as its day number.
struct RegDate {
    oledate::Date value = 0;
    bool operator==(const RegDate&) const = default;
};
// A value read (a 32-bit integer or a text) or to be written (empty, a
// 16-bit or 32-bit integer, a double, a date or a text).
using RegVariant = std::variant<std::monostate, int16_t, int32_t, double, RegDate, QString>;

bool RegKeyExists(uint32_t root, const QString& key);
// Sets `value` only on success: a REG_DWORD as int32_t, any other type as the
// text of its bytes (Windows-1252), NUL included when stored.
bool RegValueRead(uint32_t root, const QString& key, const QString& name, RegVariant& value);
// True only when a new key was created.
bool RegKeyCreate(uint32_t root, const QString& key, const QString& className);
// A text is written as REG_SZ with one NUL (an empty text as 0 bytes);
// anything else as REG_DWORD. Raises error 6 for a number beyond 32 bits.
bool RegValueWrite(uint32_t root, const QString& key, const QString& name, const RegVariant& value);
bool RegValGetChecked(uint32_t root, const QString& key, const QString& name, RegVariant& value);
// True when the key exists and the registry accepted the value.
bool RegValSetChecked(uint32_t root, const QString& key, const QString& name, const RegVariant& value);
bool RegKeyEnsure(uint32_t root, const QString& key, const QString& className);

// The text trim every reader applies: a text read ends before its first NUL.
QString RegTextTrim(const QString& text);
// A value read as text: a number gives its decimal digits.
QString RegText(const RegVariant& value);

} // namespace Registry_funktions
