/*
 * Answers the settings store's questions about the screen and the main window. State and geometry
 * come from the window while it is loaded and from the held program state otherwise. The opening
 * size and place are worked out from the screen and the grids' column widths.
 */
#include "pelmora/mainwindow/main_window_settings.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_form.h"
#include "platform/forms/screen.h"

#include <QApplication>

#include <algorithm>

namespace {

// Beside the grids: the view band, the grids' margins, their row selectors
// and scroll bar, and the window's frame (twips).
constexpr int kBesideGrids = 1300 + 20 + 120 + 900 + 240;

} // namespace

double MainWindowSettings::screenWidth() const
{
    return forms::Screen::Width();
}

double MainWindowSettings::screenHeight() const
{
    return forms::Screen::Height();
}

int16_t MainWindowSettings::windowState() const
{
    return m_main.isLoaded() ? int16_t(m_main.WindowState()) : prog().WindowState;
}

double MainWindowSettings::width() const
{
    return m_main.isLoaded() ? m_main.Width() : prog().Width;
}

double MainWindowSettings::height() const
{
    return m_main.isLoaded() ? m_main.Height() : prog().Height;
}

double MainWindowSettings::top() const
{
    return m_main.isLoaded() ? m_main.Top() : prog().Top;
}

double MainWindowSettings::left() const
{
    return m_main.isLoaded() ? m_main.Left() : prog().Left;
}

double MainWindowSettings::openingWidth() const
{
    // On a screen 20000 wide, 0.6 gives 12000. If the grid columns need 10000, kBesideGrids adds
    // 2580, and the larger 12580 wins.
    const double wanted = std::max(screenWidth() * 0.6,
                                   double(PLMADODB::OpeningGridWidth(QApplication::font()) + kBesideGrids));
    return std::min(wanted, double(forms::Screen::AvailableWidth()));
}

double MainWindowSettings::openingHeight() const
{
    return std::min(screenHeight() * 0.5, double(forms::Screen::AvailableHeight()));
}

double MainWindowSettings::openingLeft() const
{
    const double right = forms::Screen::AvailableLeft() + forms::Screen::AvailableWidth();
    // openingWidth() never exceeds the available width, so the inner minimum keeps the right edge
    // inside the area. The outer maximum matters when a quarter of the screen lies left of that
    // area.
    return std::max(double(forms::Screen::AvailableLeft()), std::min(screenWidth() / 4, right - openingWidth()));
}

double MainWindowSettings::openingTop() const
{
    const double bottom = forms::Screen::AvailableTop() + forms::Screen::AvailableHeight();
    return std::max(double(forms::Screen::AvailableTop()), std::min(screenHeight() / 4, bottom - openingHeight()));
}
