#pragma once
// phone.ini: the phone's description and settings as "key=value" lines.

#include "platform/rlx/phoneimage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rlx::detail {

// The largest count or number the phone serves: its clients read the
// phone book's capacity, the calendar's places and the card numbers as
// 16-bit values.
inline constexpr int32_t kLargestPhoneCount = 32767;

// Ordered lines; lines that are not "key=value" and unknown keys are kept
// when it is written back.
class Settings {
public:
    static Settings parse(const QByteArray& bytes);
    QByteArray serialize() const;

    bool has(const QString& key) const;
    QString text(const QString& key, const QString& fallback = {}) const;
    // nullopt when the key is missing or does not hold a number.
    std::optional<int32_t> number(const QString& key) const;
    int32_t number(const QString& key, int32_t fallback) const { return number(key).value_or(fallback); }
    void set(const QString& key, const QString& value);
    void set(const QString& key, int32_t value) { set(key, QString::number(value)); }

    // Lines "key=value" in file order (other lines left out).
    std::vector<std::pair<QString, QString>> entries() const;

    // What descriptionFrom gives for these lines, worked out once; set()
    // forgets it.
    const std::optional<PhoneDescription>& description() const;
    // What keeps description() from being one, in words that name the key
    // and its value; empty when it is one.
    QString descriptionProblem() const;

private:
    static Settings read(const QByteArray& bytes);

    struct Line {
        QString key; // empty for a line without "="
        QString value;
        QString raw;
    };
    // Shared between copies until one of them changes.
    QList<Line> m_lines;
    mutable std::optional<std::optional<PhoneDescription>> m_description;
};

Settings settingsFrom(const PhoneDescription& d);
// The description held by phone.ini; nullopt when a value is not a number
// where one belongs or the description breaks the rules of validDescription.
std::optional<PhoneDescription> descriptionFrom(const Settings& s);
// Empty when the description is one a phone can have: its ranges in order,
// no more cards or calendar places than its clients can count, and its texts
// such that phone.ini and info.log give them back unchanged; else what is
// wrong.
QString descriptionFault(const PhoneDescription& d);

} // namespace rlx::detail
