#pragma once
// Whether the connected phone's model name (MobileModel) contains one of the
// given model texts (case-sensitive).

#include "pelmora/foundation/program_state.h"

#include <initializer_list>

inline bool phoneModelIn(std::initializer_list<const char*> models)
{
    const QString& model = prog().MobileModel;
    for (const char* m : models)
        if (model.contains(QLatin1String(m)))
            return true;
    return false;
}
