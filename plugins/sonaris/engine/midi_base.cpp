/*
 * Moves bytes between callers and one static state: numbers and text come from the input at a
 * shared read position, and writes append at the output's current length. AllocateInput or
 * SetInput has to run before reads yield anything, and AllocateOutput before a byte can be
 * written, because without a buffer the sizes are 0 and the bounds checks refuse. A longer write
 * that fails midway leaves its first bytes behind, so the caller has to drop the whole output.
 */
#include "plugins/sonaris/engine/midi_base.h"

#include <cstring>
#include <limits>
#include <new>

CMidiBase::State CMidiBase::s;

uint32_t CMidiBase::ReadBigEndian(int n)
{
    if (n < 1 || n > 4 || s.inputSize - s.readPos < n)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value = (value << 8) | s.input[s.readPos++];
    return value;
}

QByteArray CMidiBase::ReadString(int n)
{
    if (n < 0 || s.inputSize - s.readPos < n)
        return {};
    const char* start = reinterpret_cast<const char*>(s.input.get() + s.readPos);
    // The position moves over all n bytes even if the text is cut: "AB", a zero byte and "C" with
    // n = 4 give "AB" and advance by 4.
    s.readPos += n;
    return QByteArray(start, static_cast<qsizetype>(strnlen(start, static_cast<size_t>(n))));
}

// On failure value is untouched, but the bytes already taken stay consumed.
bool CMidiBase::ReadVarLength(int& value)
{
    uint32_t v = 0;
    for (int count = 1;; ++count) {
        if (!HasInput()) {
            LogError("ReadVarLength failed");
            return false;
        }
        const uint8_t b = ReadByte(true);
        // Seven bits per byte, high group first: 0x81 0x48 gives (1 << 7) | 0x48 = 200.
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            break;
        if (count == 4) {
            LogError("Variable length longer than 4 bytes!");
            LogError("ReadVarLength failed");
            return false;
        }
    }
    value = static_cast<int>(v);
    return true;
}

bool CMidiBase::WriteBigEndian(uint32_t value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        // Shifting a 32-bit value by 32 or more is undefined, so bytes beyond the lowest four are
        // written as 0.
        if (!WriteByte(static_cast<uint8_t>(i < 4 ? value >> (8 * i) : 0)))
            return false;
    }
    return true;
}

bool CMidiBase::WriteString(const char* text)
{
    for (; *text; ++text) {
        if (!WriteByte(static_cast<uint8_t>(*text)))
            return false;
    }
    return true;
}

bool CMidiBase::CopyInput(int offset, int count)
{
    if (count <= 0)
        return true;
    if (offset < 0 || offset > s.inputSize - count || count > s.outputCapacity - s.outputLength)
        return false;
    memcpy(s.output.get() + s.outputLength, s.input.get() + offset, static_cast<size_t>(count));
    s.outputLength += count;
    return true;
}

bool CMidiBase::WriteVarLength(uint32_t value)
{
    if (value > kMaxVarLength)
        return false;
    uint8_t groups[4];
    int n = 0;
    // Groups come out lowest first and are written in reverse; testing at the end gives the value
    // 0 its one byte. 200 splits into 0x48 and 0x01 and is written as 0x81 0x48.
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) {
        if (!WriteByte(groups[--n] | 0x80))
            return false;
    }
    return WriteByte(groups[0]);
}

void CMidiBase::ClearInput()
{
    ++s.inputGeneration;
    s.input.reset();
    s.inputSize = 0;
    s.readPos = 0;
    s.log.clear();
}

void CMidiBase::ClearOutput()
{
    s.output.reset();
    s.outputCapacity = 0;
    s.outputLength = 0;
}

void CMidiBase::LogValue(const char* text, qint64 value)
{
    s.log += QString::asprintf("%s %lld (%d, %x)\n", text, static_cast<long long>(value), s.readPos,
                               static_cast<unsigned>(s.readPos));
}

void CMidiBase::LogError(const char* text)
{
    s.log += QString::asprintf("%s\n%d: ", text, s.readPos);
}

QByteArray CMidiBase::GetOutput()
{
    return QByteArray(reinterpret_cast<const char*>(s.output.get()), s.outputLength);
}

uint8_t* CMidiBase::AllocateInput(qint64 size)
{
    ClearInput();
    if (size < 0 || size > std::numeric_limits<int>::max())
        return nullptr;
    // One byte more than asked, so that an empty input has a buffer too.
    s.input.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
    if (!s.input)
        return nullptr;
    s.inputSize = static_cast<int>(size);
    return s.input.get();
}

bool CMidiBase::SetInput(const char* data, qint64 size)
{
    // AllocateInput frees the old input before the copy, so data must not point into it.
    uint8_t* buffer = AllocateInput(size);
    if (!buffer)
        return false;
    if (size > 0)
        memcpy(buffer, data, static_cast<size_t>(size));
    return true;
}

bool CMidiBase::AllocateOutput(qint64 capacity)
{
    ClearOutput();
    if (capacity < 0 || capacity > std::numeric_limits<int>::max())
        return false;
    // Not zeroed: only the bytes written are ever read.
    s.output.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (!s.output)
        return false;
    s.outputCapacity = static_cast<int>(capacity);
    return true;
}

void CMidiBase::PatchBigEndian32(int offset, uint32_t value)
{
    // With fewer than four bytes written the limit is negative, and every offset is refused.
    if (offset < 0 || offset > s.outputLength - 4)
        return;
    for (int i = 0; i < 4; ++i)
        s.output[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
