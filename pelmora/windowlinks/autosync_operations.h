#pragma once
// Installs the automatic sync as the main window's operation for its tool
// key; the operations installed before keep every other command.

namespace AutoSync {

void installOperations();

} // namespace AutoSync
