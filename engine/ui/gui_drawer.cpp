/*
 * Finds the drawers by cross-casting every component in the world, as GuiDrawer itself is not a
 * Component type.
 */
#include "engine/ui/gui_drawer.h"

#include "engine/core/world.h"

namespace survival {

void DrawInterfacePass(World& world, GuiSurface& gui) {
    for (Component* component : world.FindObjectsOfType<Component>())
        if (auto* drawer = dynamic_cast<GuiDrawer*>(component);
            drawer && component->isActiveAndEnabled())
            drawer->OnGUI(gui);
}

}  // namespace survival
