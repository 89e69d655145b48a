#pragma once
// The start picture "SPLASHK62" of the start-picture window, drawn by the
// program and registered with the window pictures.

namespace Main_Modul {

// Registers the start picture when it is not registered yet.
void installStartPicture();

} // namespace Main_Modul
