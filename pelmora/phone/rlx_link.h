#pragma once
// RLX: Pelmora's use of the phone server's file store and port list, and the
// phone information it reads. The file-store reference is passed by
// reference: an operation that finds it empty obtains one, and answers its
// failure value without a message when none can be had.

#include "pelmora/foundation/program_state.h"
#include "platform/errors/vberror.h"
#include "platform/rlx/rlx.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace RLX {

using FileStoreRef = com::ComPtr<rlx::IRLXFileStore>;

// Gets a file-store object of the server into an empty reference; a failure
// leaves it empty and reports nothing.
void ObtainFileStore(FileStoreRef& reference) noexcept;

// The phone's folders and files, as start-up sets them.
void SetMobilePaths(MobilePathRecord& paths);

// Phone information for the interactive reads, start-up and the phone test;
// sets the auto-sync and clear tools.
bool RLXInfoAll(FileStoreRef& reference, MobilePathRecord& paths);
// The same for the silent calendar read; changes nothing on failure.
bool RLXInfovCal(FileStoreRef& reference, MobilePathRecord& paths);
// Asks nothing: always True.
bool RLXInfovCard(FileStoreRef& reference, MobilePathRecord& paths);

// One line of an info file: key and value (both empty for a line without ":").
struct InfoRow {
    QString key;
    QString value;
};
using InfoTable = std::vector<InfoRow>;

// Reads the info file `fileName` of `folder` (which gets its trailing "\")
// into `table`, one row per line.
bool getMobileRLXInfo(FileStoreRef& reference, QString& folder, const QString& fileName, InfoTable& table);
// Takes the phone book's identity, size and last index from an info table.
void RLXInfoAuswertung(const InfoTable& table, QString& manufacturer, QString& model, int16_t& capacity,
                       int16_t& total, int16_t& lastIndex);
// Reads the phone book's info file into MobileContactCapacity (the phone
// book's places); the identity and the other values stay as they are.
// Nothing else fills the capacity before the first contact is written.
// False, the failure told, when the phone did not give it.
bool readContactCapacity();

// The names of the files of `folder` that match `mask`, in the server's
// order; the count, 0 for none (names then untouched), -1 on failure.
int16_t DirMobileEntryFiles(FileStoreRef& reference, const QString& folder, const QString& mask,
                            std::vector<QString>& names);
// Writes `text` as the file `fileName` of `folder`, replacing a file of that
// name; "new.vcf" lets the phone choose the name. A failure is reported
// ("RLX", "RLXWriteStream"), or with `failed` given handed back there.
bool RLXWriteStream(FileStoreRef& reference, const QString& text, const QString& folder,
                    const QString& fileName, vb::Error* failed = nullptr);
// The name under which the phone keeps the contact written last.
bool getvCardMobileEntryName(FileStoreRef& reference, QString& name, MobilePathRecord& paths);

// Fills `list` with the ports the server's port list names; False, with no
// report, when the list cannot be read.
bool RLXGetCommPort(rlx::IRLXPorts* ports, QStringList& list);

} // namespace RLX
