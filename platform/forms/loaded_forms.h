#pragma once
// The list of loaded windows by name. Kept apart from the widgets so that
// code below the windows (the foundation's Check4Form) can ask without
// linking the widget library.

#include <QString>
#include <QStringList>

namespace forms::loaded {

// Called by the forms layer when a window loads and when it is destroyed.
void noteLoaded(const void* form, const QString& name);
void noteUnloaded(const void* form);

// The names of the loaded windows, in load order.
QStringList names();
// The first loaded window of that exact name, null when none.
const void* find(const QString& name);
int count();

} // namespace forms::loaded
