#pragma once
// The shared plug-in parts are built into each library that uses them and
// stay private to it, except the classes a library exports.

#define PLUGINS_COMMON_EXPORT __attribute__((visibility("default")))
