#pragma once
// What connects the areas of Pelmora for a real run: the phone server and
// the PIM store registered over $CORVINA_HOME, and every link between the
// areas and the windows installed, in one place.

#include <QString>

#include <vector>

class Main_Form;

namespace Main_Modul {

// Registers the phone server over the image `home`/phone and the PIM store
// over `home`/pim.sqlite.
void registerServers(const QString& home);

// Installs every link the product needs: the start-up's own, then those of
// the areas in areaInstallers(), in order.
void installProductLinks(Main_Form& main);

// The installers of the areas built beside the start-up (their window-side
// links, operations and editors), each given the main window.
using AreaInstaller = void (*)(Main_Form& main);
const std::vector<AreaInstaller>& areaInstallers();

// A hook a real run needs, by name, and whether it is set.
struct ProductHook {
    const char* name;
    bool (*isSet)();
};
// The start-up's own hooks and those of areaHooks().
std::vector<ProductHook> productHooks();
// The hooks that the areas' installers set.
const std::vector<ProductHook>& areaHooks();

} // namespace Main_Modul
