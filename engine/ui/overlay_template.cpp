/*
 * Looks a template up by name in the world's content and instantiates it under the given root.
 */
#include "engine/ui/overlay_template.h"

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"

namespace survival {

GameObject* InstantiateOverlay(World& world, const std::string& name, Transform& root,
                               const std::string& what) {
    // A world without content takes the same path as an unknown name: a warning and nullptr.
    const ObjectTemplate* t = world.content() ? world.content()->templates().Find(name) : nullptr;
    if (!t) {
        log::Warning(what + " template " + name + " not found");
        return nullptr;
    }
    return &Instantiate(world, *t, &world.content()->templates(), {0, 0, 0}, quat::identity, &root);
}

}  // namespace survival
