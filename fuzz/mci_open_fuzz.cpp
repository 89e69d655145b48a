// Any bytes as a file the sequencer device opens, through its own open (the
// file's checks, the reader, the tempo map). What it accepts must hold: its
// events in time order within its length, a length that the 32-bit status
// gives unchanged; the status answers for every item.

#include "platform/mci/mci.h"
#include "platform/mci/sequence.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where the machine offers it: a file on disk each time makes
    // the run wait on the disk.
    static const QString path = (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                    : QDir::tempPath())
                                + QStringLiteral("/mci_open_fuzz-%1.mid").arg(getpid());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            __builtin_trap();
    }
    mci::OpenParms open;
    open.deviceType = QStringLiteral("sequencer");
    open.elementName = path;
    const mci::MCIERROR opened = mci::sendCommand(0, mci::MCI_OPEN, mci::MCI_OPEN_TYPE | mci::MCI_OPEN_ELEMENT, open);

    mci::Sequence sequence;
    const bool read = mci::readSequence(bytes, sequence, nullptr);
    if (read != (opened == 0))
        __builtin_trap();
    if (!read)
        return 0;
    if (sequence.lengthUs < 0 || sequence.lengthUs >= mci::kMaxLengthUs)
        __builtin_trap();
    qint64 last = 0;
    for (const mci::SequenceEvent& e : sequence.events) {
        if (e.timeUs < last || e.timeUs > sequence.lengthUs)
            __builtin_trap();
        last = e.timeUs;
    }
    for (uint32_t item : {mci::MCI_STATUS_LENGTH, mci::MCI_STATUS_POSITION, mci::MCI_STATUS_NUMBER_OF_TRACKS,
                          mci::MCI_STATUS_CURRENT_TRACK}) {
        mci::StatusParms status;
        status.item = item;
        if (mci::sendCommand(open.deviceId, mci::MCI_STATUS, mci::MCI_STATUS_ITEM, status) != 0)
            __builtin_trap();
        if (item == mci::MCI_STATUS_LENGTH && status.returnValue != uint64_t(sequence.lengthMs()))
            __builtin_trap();
    }
    mci::GenericParms close;
    mci::sendCommand(open.deviceId, mci::MCI_CLOSE, 0, close);
    return 0;
}
