// Any bytes as a user's MIDI file: read by the ring-tone engine, split into
// its channel files and clips in memory, each written file read again; and
// read by the sequencer device's reader.

#include "platform/mci/sequence.h"
#include "plugins/sonaris/engine/midi_file.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    mci::Sequence sequence;
    mci::readSequence(bytes, sequence, nullptr);

    // One object for the whole run: each makes a temporary folder.
    static CMidiFile* midi = new CMidiFile;
    if (midi->LoadData(bytes) != 1)
        return 0;
    std::vector<QByteArray> written;
    for (const auto& track : midi->GetTracks()) {
        for (int channel = 0; channel < 16; ++channel) {
            if (!track->IsChannelUsed(channel))
                continue;
            if (track->WriteChannelData(channel))
                written.push_back(CMidiBase::GetOutput());
            // Clips of the small inputs only: each write takes an output of
            // twice the input, which makes long inputs slow under the
            // sanitizers without reaching other code.
            if (size > 65536)
                continue;
            for (auto [first, last] : {std::pair(0, 19), std::pair(3, 1), std::pair(1, 1000)}) {
                if (track->WriteClipData(channel, first, last))
                    written.push_back(CMidiBase::GetOutput());
            }
        }
    }
    // What we wrote must read without a fault (the reader may still refuse
    // a file too short for its checks).
    for (const QByteArray& file : written)
        midi->LoadData(file);
    return 0;
}
