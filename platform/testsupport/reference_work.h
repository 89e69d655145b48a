#pragma once
// A fixed piece of work of the kind the program does (texts built, hashed
// and compared; a table of rows sorted and looked up). The timing checks
// that hold a target of time scale it by this work's time in the same run
// (bench/reference_bench.cpp times it for the benchmarks' checks).

namespace testsupport {

void referenceWork();

} // namespace testsupport
