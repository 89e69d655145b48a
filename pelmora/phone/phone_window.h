#pragma once
// What the phone layer asks of the main window: the phone panels of its
// status bar, the enabled state of its phone tools and the recomputation of
// its menus. The main window provides it at start-up; without one (silent
// runs before the window exists, tests) these steps are left out.

#include <QString>

namespace Mobile {

class PhoneWindowLink {
public:
    virtual ~PhoneWindowLink() = default;
    // Panel `key` of the status bar gets `text` and, when `pictureName` is
    // not empty, the picture of that hidden image.
    virtual void setStatusPanel(const QString& key, const QString& text, const QString& pictureName) = 0;
    // Tool `tool` of band `band` of the tool bar.
    virtual void setToolEnabled(const QString& band, const QString& tool, bool enabled) = 0;
    // Main_Form.SetMenus_Click: recomputes the tool and menu states.
    virtual void SetMenus_Click() = 0;
};

void setPhoneWindowLink(PhoneWindowLink* link);
PhoneWindowLink* phoneWindowLink();

} // namespace Mobile
