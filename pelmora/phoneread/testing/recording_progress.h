#pragma once
// Test stand-in of the progress window of the phone reads.

#include "pelmora/phoneread/phoneread_links.h"

#include <QStringList>

namespace phonetesting {

// Records its texts and cancels at the given GetState call (counted from 1;
// 0 never).
struct RecordingProgress : Mobile::ProgressWindow {
    QStringList texts;
    int starts = 0, quits = 0, states = 0, cancelAt = 0;
    void Start(const QString&, int16_t) override { ++starts; }
    void SetText(const QString& text) override { texts << text; }
    bool GetState() override { return cancelAt == 0 || ++states < cancelAt; }
    void Quit() override { ++quits; }
};

} // namespace phonetesting
