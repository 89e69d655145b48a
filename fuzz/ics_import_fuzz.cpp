// Any bytes as an iCalendar file imported into the store, then exported and
// read back (fuzz/import_fuzz.h).

#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzImport(data, size, {"ics", &outlook::PimStore::importIcs, &outlook::PimStore::exportIcs});
}
