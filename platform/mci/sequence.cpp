#include "platform/mci/sequence.h"

#include <algorithm>

namespace mci {

namespace {

const char* const kTooLong = "it plays longer than the sequencer can count (49 days)";

// A tempo change as read: at a tick, microseconds a quarter.
struct TempoChange {
    qint64 tick;
    int32_t tempo;
};

// A stretch of one tempo: from its tick on, time grows by usPerTick.
struct TempoSpan {
    qint64 tick;
    double startUs;
    double usPerTick;

    double timeOf(qint64 t) const { return startUs + double(t - tick) * usPerTick; }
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
    // Turns the events' ticks (held in timeUs while reading) into time, one
    // track after the other: false when a time is past kMaxLengthUs.
    bool timeEvents(Sequence& out, const std::vector<TempoSpan>& spans, const std::vector<size_t>& trackStarts);

    const uint8_t* m_p;
    qsizetype m_size;
    std::vector<TempoChange> m_tempos;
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
            e.timeUs = tick;
            e.status = status;
            e.data1 = m_p[at] & 0x7F;
            e.data2 = n == 2 ? (m_p[at + 1] & 0x7F) : 0;
            at += n;
            out.events.push_back(e);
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
                    m_tempos.push_back({tick, tempo});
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
                e.timeUs = tick;
                e.status = 0xF0;
                e.sysex = static_cast<uint32_t>(out.sysexParts.size());
                out.sysexParts.push_back({static_cast<uint32_t>(out.sysex.size()), inner});
                out.sysex.append(reinterpret_cast<const char*>(m_p + at), inner);
                out.events.push_back(e);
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
    // An event takes two bytes at the least: room for that many is only
    // address space until it is written, and the events never move.
    out.events.reserve(static_cast<size_t>(m_size / 2 + 1));
    std::vector<size_t> trackStarts;
    while (m_size - at >= 8) {
        const uint32_t length = bigEndian(at + 4, 4);
        if (length > m_size - at - 8)
            return fail(error, "a chunk is longer than the file");
        if (bigEndian(at, 4) == 0x4D54726B) {
            trackStarts.push_back(out.events.size());
            if (!readTrack(at + 8, at + 8 + length, out, error))
                return false;
            ++out.trackCount;
        }
        at += 8 + length;
    }
    if (out.trackCount == 0)
        return fail(error, "no tracks");

    // The tempo map: a fixed time a tick with time-code timing, otherwise
    // the tempo changes of all tracks in tick order (at one tick the later
    // track's last).
    std::vector<TempoSpan> spans{{0, 0.0, fixedUsPerTick > 0 ? fixedUsPerTick : 500000.0 / division}};
    if (fixedUsPerTick == 0) {
        std::stable_sort(m_tempos.begin(), m_tempos.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        for (const TempoChange& t : m_tempos) {
            const double startUs = spans.back().timeOf(t.tick);
            if (spans.back().tick == t.tick)
                spans.pop_back();
            spans.push_back({t.tick, startUs, double(t.tempo) / division});
        }
    }
    if (!timeEvents(out, spans, trackStarts))
        return fail(error, kTooLong);
    // All tracks in time order, at the same time the earlier track first;
    // each track is in order already.
    const auto earlier = [](const SequenceEvent& a, const SequenceEvent& b) { return a.timeUs < b.timeUs; };
    if (!std::is_sorted(out.events.begin(), out.events.end(), earlier))
        std::stable_sort(out.events.begin(), out.events.end(), earlier);
    // Within the limit any later arithmetic on the times (samples at
    // 44.1 kHz) stays far from overflowing.
    const auto span = std::upper_bound(spans.begin(), spans.end(), m_lastTick,
                                       [](qint64 tick, const TempoSpan& s) { return tick < s.tick; }) - 1;
    const double lengthUs = span->timeOf(m_lastTick) + 0.5;
    if (!(lengthUs < double(kMaxLengthUs)))
        return fail(error, kTooLong);
    out.lengthUs = static_cast<qint64>(lengthUs);
    return true;
}

bool Reader::timeEvents(Sequence& out, const std::vector<TempoSpan>& spans, const std::vector<size_t>& trackStarts)
{
    for (size_t track = 0; track < trackStarts.size(); ++track) {
        const size_t end = track + 1 < trackStarts.size() ? trackStarts[track + 1] : out.events.size();
        if (trackStarts[track] == end)
            continue;
        // The span of the track's first event, then on with its ticks.
        auto span = std::upper_bound(spans.begin(), spans.end(), out.events[trackStarts[track]].timeUs,
                                     [](qint64 tick, const TempoSpan& s) { return tick < s.tick; }) - 1;
        for (size_t i = trackStarts[track]; i < end; ++i) {
            const qint64 tick = out.events[i].timeUs;
            while (span + 1 != spans.end() && (span + 1)->tick <= tick)
                ++span;
            // Times are checked before they become integers.
            const double timeUs = span->timeOf(tick) + 0.5;
            if (!(timeUs < double(kMaxLengthUs)))
                return false;
            out.events[i].timeUs = static_cast<qint64>(timeUs);
        }
    }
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
