#pragma once
// Mobile / RLX: the reads of silent runs, which take the calendar and the
// phone book from the phone's file store, one file per entry, and the read
// of one such file.

#include "pelmora/phone/rlx_link.h"

#include <QString>

namespace Mobile {

// The calendar from the files of the calendar folder. True when it was read
// completely.
bool SilentvCalReadMobile();
bool SilentGetMobileEntries();
// The phone book from the files of the phone book's folder. True when it was
// read completely (every listed file gave a contact, no cancel).
bool SilentvCardReadMobile();
bool SilentGetMobileVCardEntries();

} // namespace Mobile

namespace RLX {

// Reads the file `name` of `folder` (a "\" is put between them when the
// folder lacks it) into `text`. True with the file's text, or with the
// placeholder entry for a failure within MaxError; False when no store can
// be had, the file is not there (any more) or is none the store can open
// (a link, a folder, a pipe: `notOpened` then says why, as a sentence), or
// the failure ends the read.
bool GetSingleMobileEntry(FileStoreRef& reference, const QString& folder, QString& text, const QString& name,
                          QString* notOpened = nullptr);

} // namespace RLX
