#pragma once
// Files written without waiting for the disk, made durable together.
//
// A writer that leaves files for the disk to take in its own time registers
// how to make them durable. Every registered flush runs, once, before
// writeFileAtomically writes its file (a record written that way may refer
// to the files written before it, so it never reaches the disk before them),
// when flushDeferredWrites is called, and when the process ends.

#include <QString>

#include <functional>

namespace platform {

// Registers `flush` (false when the files could not be made durable) under
// `key`; while a flush of that key is pending the new one is dropped (the
// pending one covers the same files).
void deferSync(const QString& key, std::function<bool()> flush);
// True while a flush of `key` is pending.
bool syncDeferred(const QString& key);
// Runs every pending flush, in the order they were registered; false when
// one of them failed.
bool flushDeferredWrites();

} // namespace platform
