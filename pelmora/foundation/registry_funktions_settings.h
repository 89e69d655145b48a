#pragma once
// Registry_funktions: the settings store. It fills the settings variables of
// ProgramState from the settings key with a default for each missing value,
// writes them back, and reads the phone's port from the suite key.

#include "pelmora/foundation/registry_funktions.h"

#include <cstdint>

namespace Registry_funktions {

bool RegValCreate();
void RegValGet();
bool RegValSet(bool skipPort);
bool GetATCPort();

// What the settings need of the screen and of the main window, implemented
// by the main window. Without one, the screen is taken as 1024 x 768 pixels
// and the save writes WindowState and the geometry as they are held.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // Screen size in twips.
    virtual double screenWidth() const = 0;
    virtual double screenHeight() const = 0;
    // Main_Form: window state (0 normal, 1 minimised, 2 maximised) and
    // outer geometry in twips.
    virtual int16_t windowState() const = 0;
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual double top() const = 0;
    virtual double left() const = 0;
    // Where a first start opens the main window (the defaults of Width,
    // Height, Top and Left; twips): by default 0.6 and 0.5 of the screen, a
    // quarter of the screen in from its top left corner.
    virtual double openingWidth() const { return screenWidth() * 0.6; }
    virtual double openingHeight() const { return screenHeight() * 0.5; }
    virtual double openingTop() const { return screenHeight() / 4; }
    virtual double openingLeft() const { return screenWidth() / 4; }
};
void setSettingsWindow(SettingsWindow* window);
SettingsWindow* settingsWindow();

} // namespace Registry_funktions
