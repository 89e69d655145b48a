#pragma once
// The phone reads' progress window: Status_Anzeige, opened over the main
// window when that is loaded.

#include "pelmora/phoneread/phoneread_links.h"

namespace Links {

class StatusProgress : public Mobile::ProgressWindow {
public:
    void Start(const QString& caption, int16_t quiet) override;
    void SetText(const QString& text) override;
    bool GetState() override;
    void Quit() override;
};

} // namespace Links
