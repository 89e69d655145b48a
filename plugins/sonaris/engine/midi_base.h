#pragma once
// The byte level of the Standard MIDI file reader and writer.
//
// There is one MIDI file at a time in the plug-in, so the input (the whole
// file as read), the output (the file being written), the read position,
// the running status and the diagnostic log are class-wide: the file, its
// tracks and their events all work on the same buffers. Events are offsets
// into the input; the writers copy stretches of it.
//
// Every read is bounded by the bytes left in the input and every write by
// the output's capacity; a read past the end gives 0 or fails, it never
// touches memory beyond the buffer.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class CMidiBase {
public:
    virtual ~CMidiBase() = default;

    // The longest variable-length number a Standard MIDI file may hold: four
    // bytes of seven bits each.
    static constexpr uint32_t kMaxVarLength = 0x0FFFFFFF;

    static bool HasInput() { return s.readPos < s.inputSize; }
    static bool HasOutputRoom() { return s.outputLength < s.outputCapacity; }

    // The byte at the read position, 0 at the end of the input (where the
    // position stays).
    static uint8_t ReadByte(bool advance)
    {
        if (s.readPos >= s.inputSize)
            return 0;
        const uint8_t b = s.input[s.readPos];
        if (advance)
            ++s.readPos;
        return b;
    }
    // n bytes (1 to 4), most significant first; 0 with the position kept
    // when fewer are left.
    static uint32_t ReadBigEndian(int n);
    // n bytes as text, cut at a zero byte; empty when fewer are left.
    static QByteArray ReadString(int n);
    // A variable-length number of at most four bytes. Fails (and logs the
    // reason) when the input ends inside it or a fifth byte would follow.
    static bool ReadVarLength(int& value);

    static bool WriteByte(uint8_t b)
    {
        if (s.outputLength >= s.outputCapacity)
            return false;
        s.output[s.outputLength++] = b;
        return true;
    }
    static bool WriteBigEndian(uint32_t value, int n);
    static bool WriteString(const char* text);
    // Appends input bytes [offset, offset + count); true at once for a count
    // of 0 or less, false without writing when the stretch is not wholly in
    // the input or does not fit the output.
    static bool CopyInput(int offset, int count);
    // The standard encoding; false for a value above kMaxVarLength, which no
    // reader could take back.
    static bool WriteVarLength(uint32_t value);

    static void ClearInput();
    static void ClearOutput();

    // Diagnostic lines: "text value (position, hex position)" and
    // "text\nposition: ".
    static void LogValue(const char* text, qint64 value);
    static void LogError(const char* text);

    static const QString& GetLog() { return s.log; }
    static int GetReadPosition() { return s.readPos; }
    // Changes whenever the input is cleared or replaced: a file that read
    // the input tells by it whether the input is still its own.
    static quint64 GetInputGeneration() { return s.inputGeneration; }
    static int GetInputSize() { return s.inputSize; }
    // The bytes written so far (the file written last).
    static QByteArray GetOutput();
    static int GetOutputLength() { return s.outputLength; }

protected:
    // A fresh input of `size` bytes for the caller to fill (the previous one
    // and the log are cleared); null when it cannot be held.
    static uint8_t* AllocateInput(qint64 size);
    // Takes a copy of `data` as the whole input.
    static bool SetInput(const char* data, qint64 size);
    static void SetReadPosition(int position) { s.readPos = position; }
    // A fresh output buffer of `capacity` bytes; false when it cannot be
    // allocated.
    static bool AllocateOutput(qint64 capacity);
    static const uint8_t* OutputData() { return s.output.get(); }
    // Overwrites four bytes already written at `offset` (a chunk length
    // reserved before its chunk was written).
    static void PatchBigEndian32(int offset, uint32_t value);
    static const uint8_t* InputAt(int offset) { return s.input.get() + offset; }

    static uint8_t RunningStatus() { return s.runningStatus; }
    static int RunningLength() { return s.runningLength; }
    static void SetRunningStatus(uint8_t status, int length)
    {
        s.runningStatus = status;
        s.runningLength = length;
    }

private:
    struct State {
        std::unique_ptr<uint8_t[]> input;
        int inputSize = 0;
        quint64 inputGeneration = 0;
        int readPos = 0;
        std::unique_ptr<uint8_t[]> output;
        int outputCapacity = 0;
        int outputLength = 0;
        uint8_t runningStatus = 0;
        int runningLength = 0;
        QString log;
    };
    static State s;
};
