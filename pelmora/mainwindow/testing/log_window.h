#pragma once
// Test stand-in of the log window: its three grids, named as the grid table
// views look them up.

#include "platform/forms/form.h"
#include "platform/forms/grid.h"

namespace mainwindowtesting {

class LogWindow : public forms::Form {
public:
    LogWindow() : Form(QStringLiteral("log_Form")) {}
    forms::Grid logAuflistung{this, QStringLiteral("logAuflistung")};
    forms::Grid logContact{this, QStringLiteral("logContact")};
    forms::Grid GridEXPLMFehler{this, QStringLiteral("GridEXPLMFehler")};
};

} // namespace mainwindowtesting
