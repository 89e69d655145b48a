// Any bytes as a vCard file imported into the store, then exported and read
// back (fuzz/import_fuzz.h).

#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzImport(data, size, {"vcf", &outlook::PimStore::importVcf, &outlook::PimStore::exportVcf});
}
