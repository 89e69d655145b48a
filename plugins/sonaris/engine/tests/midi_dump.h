#pragma once
// The files we write as text, one line per event, for golden files and for
// checks on single events. A written file is format 0 with one track and
// never uses running status, so the walk needs no more than that.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mididump {

struct Event {
    qint64 tick = 0;      // absolute
    uint32_t delta = 0;
    QByteArray deltaBytes;
    QByteArray body;      // status and data, or the whole meta/exclusive event
};

struct Track {
    QByteArray header;    // the 14 header bytes
    uint32_t length = 0;  // the track's length field
    std::vector<Event> events;
    bool ok = false;      // the bytes walked to the end as events
};

inline Track parse(const QByteArray& file)
{
    Track t;
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    const qsizetype n = file.size();
    if (n < 22)
        return t;
    t.header = file.left(14);
    t.length = (uint32_t(p[18]) << 24) | (uint32_t(p[19]) << 16) | (uint32_t(p[20]) << 8) | p[21];
    qsizetype i = 22;
    qint64 tick = 0;
    auto vlq = [&](uint32_t& v) {
        v = 0;
        for (int k = 0; k < 4 && i < n; ++k) {
            const uint8_t b = p[i++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    while (i < n) {
        Event e;
        const qsizetype start = i;
        if (!vlq(e.delta) || i >= n)
            return t;
        e.deltaBytes = file.mid(start, i - start);
        tick += e.delta;
        e.tick = tick;
        const qsizetype bodyStart = i;
        const uint8_t status = p[i++];
        qsizetype length = 0;
        if (status == 0xFF) {
            if (i >= n)
                return t;
            ++i;
            uint32_t len = 0;
            if (!vlq(len))
                return t;
            length = len;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len = 0;
            if (!vlq(len))
                return t;
            length = len;
        } else if (status >= 0x80 && status < 0xF0) {
            length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        } else {
            return t;
        }
        if (i + length > n)
            return t;
        i += length;
        e.body = file.mid(bodyStart, i - bodyStart);
        t.events.push_back(e);
    }
    t.ok = true;
    return t;
}

inline QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// "4d546864 00000006 0000 0001 0060", "4d54726b 0000001c", then per event
// "tick | delta bytes | body".
inline QString text(const QByteArray& file)
{
    const Track t = parse(file);
    QStringList lines;
    if (t.header.size() == 14) {
        lines << QString::fromLatin1(t.header.left(4).toHex() + ' ' + t.header.mid(4, 4).toHex() + ' ' +
                                     t.header.mid(8, 2).toHex() + ' ' + t.header.mid(10, 2).toHex() + ' ' +
                                     t.header.mid(12, 2).toHex());
        lines << QString::fromLatin1(file.mid(14, 4).toHex() + ' ' + file.mid(18, 4).toHex());
    }
    for (const Event& e : t.events)
        lines << QStringLiteral("%1 | %2 | %3").arg(e.tick, 6).arg(hex(e.deltaBytes), -11).arg(hex(e.body));
    if (!t.ok)
        lines << QStringLiteral("unreadable from here: ") + hex(file);
    return lines.join(u'\n') + u'\n';
}

} // namespace mididump
