#pragma once
// A stream over memory (CreateStreamOnHGlobal): what the phone server takes
// a melody in and gives a file's bytes out of.

#include "platform/com/object.h"

#include <QByteArray>

#include <cstdint>

namespace com {

inline constexpr uint32_t STREAM_SEEK_SET = 0;
inline constexpr uint32_t STREAM_SEEK_CUR = 1;
inline constexpr uint32_t STREAM_SEEK_END = 2;
inline constexpr uint32_t STATFLAG_NONAME = 1;

struct STATSTG {
    uint64_t cbSize = 0;
};

class IStream : public IUnknown {
public:
    // Reads up to cb bytes from the current position; *read gets the count
    // (S_OK also when fewer bytes were left).
    virtual HRESULT Read(void* pv, uint32_t cb, uint32_t* read) = 0;
    // Writes at the current position, growing the stream as needed.
    virtual HRESULT Write(const void* pv, uint32_t cb, uint32_t* written) = 0;
    // STG_E_INVALIDFUNCTION-like E_INVALIDARG for a bad origin or a position
    // before the start.
    virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT Stat(STATSTG* stat, uint32_t flags) = 0;
};

// A new empty memory stream at position 0 (it owns its memory, so it takes
// no memory handle and no delete-on-release flag).
HRESULT CreateStreamOnHGlobal(ComPtr<IStream>* out);
// A memory stream holding `bytes`, positioned at 0.
ComPtr<IStream> streamFromBytes(const QByteArray& bytes);
// All bytes of a stream from its start (its position is left at the end);
// the failure of a step is returned.
HRESULT readAllBytes(IStream* stream, QByteArray* out);

// Fault plan for tests: the next `count` Stat calls of any memory stream fail
// with `r`.
void failStreamStat(HRESULT r, int count = 1);

} // namespace com
