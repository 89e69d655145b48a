/*
 * Implements IStream over memory, with functions to create such a stream and to read any stream
 * whole. A memory stream has two states: it either shares the byte array it was made of or holds
 * its bytes in its own vector, and the first change moves it from one to the other for good. Reads
 * and size queries go through helpers that pick the live buffer. readAllBytes uses the shared
 * state to hand the array over without a read loop.
 */
#include "platform/com/stream.h"

#include "platform/com/faultplan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>
#include <vector>

namespace com {

namespace {

// One plan for the whole process: a planned failure strikes whichever memory stream is asked for
// its Stat next.
detail::FaultPlan statFaults;

// The largest stream: positions and sizes stay within a signed 64-bit move.
constexpr uint64_t kMaxSize = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

class MemoryStream final : public IStream {
public:
    MemoryStream() = default;
    // The bytes are shared, not copied, until the stream is written to: a
    // file the phone server gives out is mostly read back whole.
    explicit MemoryStream(const QByteArray& bytes) : m_given(bytes), m_isGiven(true) {}

    // The bytes the stream was made of while nothing has changed them.
    const QByteArray* given() const { return m_isGiven ? &m_given : nullptr; }

    HRESULT Read(void* pv, uint32_t cb, uint32_t* read) override
    {
        if (read)
            *read = 0;
        if (!pv && cb > 0)
            return E_POINTER;
        const uint64_t size = this->size();
        // The comparison comes first because a seek may leave the position beyond the end, where
        // the unsigned subtraction would wrap. With 7 bytes, position 5 and cb 8, count is 2.
        const uint64_t count = m_position < size ? std::min<uint64_t>(cb, size - m_position) : 0;
        if (count > 0)
            std::memcpy(pv, bytes() + m_position, count);
        m_position += count;
        if (read)
            *read = static_cast<uint32_t>(count);
        return S_OK;
    }

    HRESULT Write(const void* pv, uint32_t cb, uint32_t* written) override
    {
        if (written)
            *written = 0;
        if (!pv && cb > 0)
            return E_POINTER;
        // Returns before own(), so an empty write neither copies the shared bytes nor grows a
        // stream positioned beyond its end.
        if (cb == 0)
            return S_OK;
        // Must come before m_data is measured: while the bytes are shared, m_data is empty and its
        // size says nothing about the stream.
        if (const HRESULT r = own(); Failed(r))
            return r;
        // Cannot wrap: the position stays within the signed 64-bit range and cb is below 2^32.
        // SetSize turns down an end that is too large, leaving content and position as they were.
        const uint64_t end = m_position + cb;
        if (end > m_data.size()) {
            const HRESULT r = SetSize(end);
            if (Failed(r))
                return r;
        }
        std::memcpy(m_data.data() + m_position, pv, cb);
        m_position = end;
        if (written)
            *written = cb;
        return S_OK;
    }

    HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override
    {
        int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<int64_t>(m_position); break;
        case STREAM_SEEK_END: base = static_cast<int64_t>(size()); break;
        default: return E_INVALIDARG;
        }
        int64_t target = 0;
        // At position 3 a move of -5 gives -2 and is refused. A target beyond the end is accepted
        // without growing the stream; a refused move leaves the position and *newPosition alone.
        if (__builtin_add_overflow(base, move, &target) || target < 0)
            return E_INVALIDARG;
        m_position = static_cast<uint64_t>(target);
        if (newPosition)
            *newPosition = m_position;
        return S_OK;
    }

    HRESULT SetSize(uint64_t size) override
    {
        if (size > kMaxSize || size > m_data.max_size())
            return E_OUTOFMEMORY;
        if (const HRESULT r = own(); Failed(r))
            return r;
        try {
            // New bytes are zero, which also fills the gap before a write beyond the end. The
            // position does not move, even when the stream becomes shorter than it.
            m_data.resize(static_cast<size_t>(size), 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::length_error&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT Stat(STATSTG* stat, uint32_t flags) override
    {
        (void)flags; // a memory stream has no name to leave out
        // Taken before the pointer check, so a call with a null stat uses up a planned failure
        // too.
        if (const auto fault = statFaults.take())
            return *fault;
        if (!stat)
            return E_POINTER;
        stat->cbSize = size();
        return S_OK;
    }

private:
    uint64_t size() const { return m_isGiven ? static_cast<uint64_t>(m_given.size()) : m_data.size(); }
    const uint8_t* bytes() const
    {
        return m_isGiven ? reinterpret_cast<const uint8_t*>(m_given.constData()) : m_data.data();
    }
    // Before a change: the given bytes become the stream's own.
    HRESULT own()
    {
        if (!m_isGiven)
            return S_OK;
        try {
            // If this throws, the shared array and the flag are still unchanged and the stream
            // reads as before.
            m_data.assign(m_given.begin(), m_given.end());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        m_given = QByteArray();
        m_isGiven = false;
        return S_OK;
    }

    std::vector<uint8_t> m_data;
    QByteArray m_given;
    // Tells which buffer is live. An empty m_given can't tell it, since a stream may be made of an
    // empty array.
    bool m_isGiven = false;
    uint64_t m_position = 0;
};

} // namespace

HRESULT CreateStreamOnHGlobal(ComPtr<IStream>* out)
{
    if (!out)
        return E_INVALIDARG;
    try {
        *out = std::make_shared<MemoryStream>();
    } catch (const std::bad_alloc&) {
        // On failure the caller's pointer is emptied, whatever it held.
        out->reset();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

ComPtr<IStream> streamFromBytes(const QByteArray& bytes)
{
    // There is no result to return here, so running out of memory reaches the caller as
    // std::bad_alloc.
    return std::make_shared<MemoryStream>(bytes);
}

// Bytes are gathered apart and moved to *out at the end, so a failed step leaves *out as it was.
HRESULT readAllBytes(IStream* stream, QByteArray* out)
{
    if (!stream || !out)
        return E_POINTER;
    STATSTG stat;
    HRESULT r = stream->Stat(&stat, STATFLAG_NONAME);
    if (Failed(r))
        return r;
    if (stat.cbSize > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max()))
        return E_OUTOFMEMORY;
    r = stream->Seek(0, STREAM_SEEK_SET, nullptr);
    if (Failed(r))
        return r;
    // A memory stream still holding the bytes it was made of gives them as
    // they are, its position left at the end as a read leaves it.
    if (typeid(*stream) == typeid(MemoryStream)) {
        // The exact type match makes the cast valid. A memory stream that has been changed answers
        // null here and takes the read loop like other streams.
        if (const QByteArray* given = static_cast<const MemoryStream*>(stream)->given()) {
            *out = *given;
            return stream->Seek(0, STREAM_SEEK_END, nullptr);
        }
    }
    QByteArray bytes;
    try {
        bytes.resize(static_cast<qsizetype>(stat.cbSize));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        // Read counts in 32 bits, so a larger stream is fetched in several chunks.
        const auto chunk = static_cast<uint32_t>(
            std::min<qsizetype>(bytes.size() - filled, std::numeric_limits<uint32_t>::max()));
        uint32_t read = 0;
        r = stream->Read(bytes.data() + filled, chunk, &read);
        if (Failed(r))
            return r;
        // The stream gave less than Stat promised. Without this stop the loop would not end; the
        // truncate below then drops the unfilled tail, so 4 bytes read out of 10 promised give 4.
        if (read == 0)
            break;
        filled += read;
    }
    bytes.truncate(filled);
    *out = std::move(bytes);
    return S_OK;
}

void failStreamStat(HRESULT r, int count)
{
    statFaults.set(r, count);
}

} // namespace com
