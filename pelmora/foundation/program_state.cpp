#include "pelmora/foundation/program_state.h"

ProgramState& prog()
{
    static ProgramState state;
    return state;
}
