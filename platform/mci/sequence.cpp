#include "platform/mci/sequence.h"

#include <algorithm>
#include <queue>

namespace mci {

namespace {

const char* const kTooLong = "it plays longer than the sequencer can count (49 days)";

// One event as read, before the tempo map turns ticks into time.
struct TickEvent {
    qint64 tick;
    SequenceEvent event;
    int32_t tempo;  // microseconds a quarter for a tempo change, else -1
};

class Reader {
public:
    Reader(const QByteArray& file) : m_p(reinterpret_cast<const uint8_t*>(file.constData())), m_size(file.size()) {}

    bool read(Sequence& out, QString& error);

private:
    bool fail(QString& error, const char* why)
    {
        error = QLatin1String(why);
        return false;
    }
    uint32_t bigEndian(qsizetype at, int n) const
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | m_p[at + i];
        return v;
    }
    // At most four bytes, all before `end`.
    bool varLength(qsizetype& at, qsizetype end, uint32_t& value) const
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= end)
                return false;
            const uint8_t b = m_p[at++];
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool readTrack(qsizetype at, qsizetype end, Sequence& out, QString& error);

    const uint8_t* m_p;
    qsizetype m_size;
    std::vector<TickEvent> m_events;
    qint64 m_lastTick = 0;
};

bool Reader::readTrack(qsizetype at, qsizetype end, Sequence& out, QString& error)
{
    qint64 tick = 0;
    uint8_t running = 0;
    while (at < end) {
        uint32_t delta = 0;
        if (!varLength(at, end, delta))
            return fail(error, "a delta time is cut off or longer than 4 bytes");
        tick += delta;
        if (at >= end)
            return fail(error, "an event is cut off");
        uint8_t status = m_p[at];
        if (status & 0x80) {
            ++at;
        } else if (running == 0) {
            return fail(error, "a data byte without a status");
        } else {
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            const int n = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (end - at < n)
                return fail(error, "a channel event is cut off");
            SequenceEvent e;
            e.status = status;
            e.data1 = m_p[at] & 0x7F;
            e.data2 = n == 2 ? (m_p[at + 1] & 0x7F) : 0;
            at += n;
            m_events.push_back({tick, e, -1});
            continue;
        }
        uint32_t length = 0;
        if (status == 0xFF) {
            if (at >= end)
                return fail(error, "a meta event is cut off");
            const uint8_t type = m_p[at++];
            if (!varLength(at, end, length) || end - at < length)
                return fail(error, "a meta event is longer than its track");
            if (type == 0x51 && length >= 3) {
                const auto tempo = static_cast<int32_t>(bigEndian(at, 3));
                if (tempo > 0)
                    m_events.push_back({tick, SequenceEvent(), tempo});
            }
            at += length;
            if (type == 0x2F)
                break;
        } else if (status == 0xF0 || status == 0xF7) {
            if (!varLength(at, end, length) || end - at < length)
                return fail(error, "a system exclusive message is longer than its track");
            if (status == 0xF0) {
                // The synthesizer takes the message without its F0 and F7.
                const uint32_t inner = length > 0 && m_p[at + length - 1] == 0xF7 ? length - 1 : length;
                SequenceEvent e;
                e.status = 0xF0;
                e.sysexOffset = static_cast<uint32_t>(out.sysex.size());
                e.sysexLength = inner;
                out.sysex.append(reinterpret_cast<const char*>(m_p + at), inner);
                m_events.push_back({tick, e, -1});
            }
            at += length;
        } else {
            length = status == 0xF2 ? 2 : status == 0xF3 ? 1 : 0;
            if (end - at < length)
                return fail(error, "a system event is cut off");
            at += length;
        }
    }
    m_lastTick = std::max(m_lastTick, tick);
    return true;
}

bool Reader::read(Sequence& out, QString& error)
{
    if (m_size < 14 || bigEndian(0, 4) != 0x4D546864)
        return fail(error, "no MIDI file header");
    const uint32_t headerLength = bigEndian(4, 4);
    if (headerLength < 6 || headerLength > m_size - 8)
        return fail(error, "a wrong header length");
    const uint32_t format = bigEndian(8, 2);
    const uint32_t division = bigEndian(12, 2);
    if (format > 1)
        return fail(error, "not format 0 or 1");
    // Microseconds a tick: a fixed time with time-code timing, otherwise
    // the tempo divided by the ticks per quarter.
    double fixedUsPerTick = 0;
    if (division & 0x8000) {
        const int fps = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0)
            return fail(error, "a wrong time-code division");
        fixedUsPerTick = 1e6 / ((fps == 29 ? 29.97 : fps) * ticksPerFrame);
    } else if (division == 0) {
        return fail(error, "no ticks per quarter");
    }

    qsizetype at = 8 + headerLength;
    // Events take three to five bytes, most of them; what is not reserved
    // grows as the tracks are read.
    m_events.reserve(static_cast<size_t>(std::min<qsizetype>(m_size / 5, 1 << 18)));
    std::vector<size_t> runStarts;
    while (m_size - at >= 8) {
        const uint32_t length = bigEndian(at + 4, 4);
        if (length > m_size - at - 8)
            return fail(error, "a chunk is longer than the file");
        if (bigEndian(at, 4) == 0x4D54726B) {
            runStarts.push_back(m_events.size());
            if (!readTrack(at + 8, at + 8 + length, out, error))
                return false;
            ++out.trackCount;
        }
        at += 8 + length;
    }
    if (out.trackCount == 0)
        return fail(error, "no tracks");

    qint64 tempoTick = 0;
    double tempoUs = 0;
    double usPerTick = fixedUsPerTick > 0 ? fixedUsPerTick : 500000.0 / division;
    auto timeOf = [&](qint64 tick) { return tempoUs + (tick - tempoTick) * usPerTick; };
    // All tracks in time order, at the same tick the earlier track first:
    // each track is in order already, so the next event is always the head
    // of one of them.
    struct Head {
        size_t at;
        size_t end;
    };
    auto later = [&](const Head& a, const Head& b) {
        const qint64 ta = m_events[a.at].tick;
        const qint64 tb = m_events[b.at].tick;
        return ta != tb ? ta > tb : a.at > b.at;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    runStarts.push_back(m_events.size());
    for (size_t i = 0; i + 1 < runStarts.size(); ++i) {
        if (runStarts[i] < runStarts[i + 1])
            heads.push({runStarts[i], runStarts[i + 1]});
    }
    out.events.reserve(m_events.size());
    while (!heads.empty()) {
        Head head = heads.top();
        heads.pop();
        const TickEvent& t = m_events[head.at];
        if (++head.at < head.end)
            heads.push(head);
        if (t.tempo > 0) {
            if (fixedUsPerTick == 0) {
                tempoUs = timeOf(t.tick);
                tempoTick = t.tick;
                usPerTick = double(t.tempo) / division;
            }
            continue;
        }
        const double timeUs = timeOf(t.tick) + 0.5;
        if (!(timeUs < double(kMaxLengthUs)))
            return fail(error, kTooLong);
        SequenceEvent e = t.event;
        e.timeUs = static_cast<qint64>(timeUs);
        out.events.push_back(e);
    }
    // Times are checked before they become integers; within the limit any
    // later arithmetic on them (samples at 44.1 kHz) stays far from
    // overflowing.
    const double lengthUs = timeOf(m_lastTick) + 0.5;
    if (!(lengthUs < double(kMaxLengthUs)))
        return fail(error, kTooLong);
    out.lengthUs = static_cast<qint64>(lengthUs);
    return true;
}

} // namespace

bool readSequence(const QByteArray& file, Sequence& out, QString* error)
{
    out = Sequence();
    QString why;
    Reader reader(file);
    if (reader.read(out, why))
        return true;
    if (error)
        *error = why;
    out = Sequence();
    return false;
}

} // namespace mci
