#pragma once
// Calendar: laying out, opening and closing the main window's time-range
// frame.

#include <cstdint>

namespace forms {
class Form;
}

namespace Calendar {

// Lays out the frame at left and top with the given height and opens it;
// the width needed replaces the width given.
void CalendarFrameSetMainForm(int16_t& left, int16_t& top, int16_t& width, int16_t& height);
// Hides the window's time-range frame (and on the main window its start
// fields); a window without one is left as it is.
void CalendarFrameClear(forms::Form& form);

} // namespace Calendar
