#pragma once
// What a plug-in library exports. Its code is built with hidden symbols:
// the parts it shares with the other plug-ins stay private to each library.
// It exports its entry point for the host, the icon button each plug-in
// library exports, and the classes and functions its tests reach, which the
// test program then finds in the library the host loads, as one copy.

#define PLUGIN_EXPORT __attribute__((visibility("default")))
