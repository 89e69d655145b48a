#pragma once
// Test helper: a new PIM store as the program's Outlook.

#include "pelmora/foundation/program_state.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"

#include <memory>

namespace outlooktesting {

// A new store file at `path`; the program's Outlook application is its and
// the program's contact folder its default one.
inline std::unique_ptr<outlook::PimStore> useNewStore(const QString& path)
{
    auto store = std::make_unique<outlook::PimStore>(path, true);
    auto& p = prog();
    p.OutlookApp = store->application();
    p.OLContactFolder =
        p.OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(outlook::olFolderContacts);
    return store;
}

} // namespace outlooktesting
