#include "pelmora/mainwindow/grid_edit_state.h"

#include "pelmora/foundation/program_state.h"

GridEditState& gridEdit()
{
    static GridEditState state;
    static const ClearOnReset clear([] { state = GridEditState(); });
    return state;
}
