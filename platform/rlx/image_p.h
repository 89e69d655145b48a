#pragma once
// Inside the phone image: the lock, phone.ini, info.log and the operations
// that the server objects and PhoneImage share. Everything here expects the
// caller to hold the image's lock (an ImageSession).

#include "platform/com/hresult.h"
#include "platform/rlx/phoneimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rlx::detail {

// phone.ini: ordered lines; lines that are not "key=value" and unknown keys
// are kept when it is written back.
class Settings {
public:
    static Settings parse(const QByteArray& bytes);
    QByteArray serialize() const;

    bool has(const QString& key) const;
    QString text(const QString& key, const QString& fallback = {}) const;
    int32_t number(const QString& key, int32_t fallback) const;
    void set(const QString& key, const QString& value);
    void set(const QString& key, int32_t value) { set(key, QString::number(value)); }

    // Lines "key=value" in file order (other lines left out).
    std::vector<std::pair<QString, QString>> entries() const;

private:
    struct Line {
        QString key; // empty for a line without "="
        QString value;
        QString raw;
    };
    std::vector<Line> m_lines;
};

Settings settingsFrom(const PhoneDescription& d);
PhoneDescription descriptionFrom(const Settings& s);

// The phone book's info.log.
struct BookInfo {
    QString manufacturer;
    QString model;
    int32_t maximum = 0;
    int32_t total = 0;
    int32_t lastUsed = 0;
};

// The exclusive lock of one operation on an image, and access to its files.
class ImageSession {
public:
    explicit ImageSession(QString dir);
    ~ImageSession();
    ImageSession(const ImageSession&) = delete;
    ImageSession& operator=(const ImageSession&) = delete;

    const QString& dir() const { return m_dir; }
    // phone.ini is there.
    bool exists() const;

    // phone.ini, read on first use within this session.
    Settings& settings();
    bool saveSettings();
    int32_t generation() { return settings().number(QStringLiteral("generation"), 0); }

    QString path(const QString& relative) const { return m_dir + u'/' + relative; }
    QString calendarPath(int32_t index) const;
    QString bookFolder() const { return path(QStringLiteral("telecom/pb")); }

    BookInfo readBookInfo();
    bool writeBookInfo(const BookInfo& info);

    // The checks and effects of a calendar write.
    com::HRESULT writeCalendar(int32_t index, const QString& text);
    // Stores a new phone-book file under the next free number; storedName
    // gets "<n>.vcf".
    com::HRESULT storeNewCard(const QByteArray& bytes, QString* storedName);
    // The phone's picture: BMP bytes store it, no bytes delete it.
    QString picturePath() const { return path(QStringLiteral("picture.bmp")); }
    com::HRESULT writePicture(const std::optional<QByteArray>& bmp);
    // A melody (a whole MIDI file) into a tone slot.
    com::HRESULT writeMelody(int32_t slot, const QByteArray& midi);

private:
    QString m_dir;
    int m_fd = -1;
    std::optional<Settings> m_settings;
};

// Reads a whole file; nullopt when it can't be read.
std::optional<QByteArray> readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Compares names the way a person sorts them: "2.vcf" before "10.vcf".
bool naturalLess(const QString& a, const QString& b);
// Windows wildcard match (* and ?), ignoring letter case.
bool wildcardMatch(const QString& mask, const QString& name);
// The files (not folders) of a folder in natural order.
QStringList filesIn(const QString& folder);
// The existing file of `folder` whose name equals `name` ignoring case,
// else `name` itself.
QString matchFileName(const QString& folder, const QString& name);

} // namespace rlx::detail
