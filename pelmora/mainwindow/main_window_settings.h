#pragma once
// The main window as the settings store sees it: the screen, the place a
// first start opens the window at, and the window's own state and geometry,
// which the settings keep for the next start.

#include "pelmora/foundation/registry_funktions_settings.h"

class Main_Form;

class MainWindowSettings : public Registry_funktions::SettingsWindow {
public:
    explicit MainWindowSettings(Main_Form& main) : m_main(main) {}

    double screenWidth() const override;
    double screenHeight() const override;
    // The window's state and geometry; the held settings while the window
    // is not loaded (nothing here loads it).
    int16_t windowState() const override;
    double width() const override;
    double height() const override;
    double top() const override;
    double left() const override;
    // A first start opens the window wide enough to show the grids'
    // columns, at least at 0.6 and 0.5 of the screen, and wholly inside the
    // screen's available area.
    double openingWidth() const override;
    double openingHeight() const override;
    double openingTop() const override;
    double openingLeft() const override;

private:
    Main_Form& m_main;
};
