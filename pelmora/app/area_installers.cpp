// The areas whose installers the start-up runs after its own links, and the
// hooks they set. Each area adds its installer and its hooks here.

#include "pelmora/app/product_links.h"

namespace Main_Modul {

const std::vector<AreaInstaller>& areaInstallers()
{
    static const std::vector<AreaInstaller> installers{};
    return installers;
}

const std::vector<ProductHook>& areaHooks()
{
    static const std::vector<ProductHook> hooks{};
    return hooks;
}

} // namespace Main_Modul
