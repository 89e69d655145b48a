#pragma once
// Dravick exports its classes; everything else in the library stays private.

#define DRAVICK_EXPORT __attribute__((visibility("default")))
