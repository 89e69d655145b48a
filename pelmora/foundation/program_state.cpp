/*
 * Keeps the one ProgramState and the registered clear steps, which a full reset runs after
 * restoring the start values.
 */
#include "pelmora/foundation/program_state.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& resetSteps()
{
    // Built on first use, so a ClearOnReset can register even during static initialization.
    static std::vector<std::function<void()>> steps;
    return steps;
}

} // namespace

ProgramState& prog()
{
    static ProgramState state;
    return state;
}

void ProgramState::reset()
{
    *this = ProgramState();
    for (const auto& clear : resetSteps())
        clear();
}

ClearOnReset::ClearOnReset(std::function<void()> clear)
{
    resetSteps().push_back(std::move(clear));
}
