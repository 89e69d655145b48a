#include "pelmora/foundation/allgemein_forms.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/forms/loaded_forms.h"

namespace Allgemein {

bool Check4Form(const QString& name)
{
    return trapped("Allgemein", "Check4Form", false, [&] {
        bool found = false;
        // Every loaded window is looked at; the name may be loaded more than once.
        for (const QString& loaded : forms::loaded::names())
            if (loaded == name)
                found = true;
        return found;
    });
}

} // namespace Allgemein
