/*
 * Swaps the item model under a transform, using the model's object name as the record of which
 * template it came from, so a repeated call with the same template builds nothing.
 */
#include "game/player/item_models.h"

#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/items/scriptable_item.h"

namespace survival {

void ClearItemModel(World& world, Transform& location) {
    if (location.childCount() == 0) return;
    GameObject& model = location.GetChild(0).gameObject();
    // Detached at once, so GetChild(0) no longer finds the old model when a new one is added in
    // the same frame.
    model.transform().SetParent(nullptr);  // destruction waits for the frame's end
    world.Destroy(model);
}

GameObject* ShowItemModel(World& world, Transform& location, const ScriptableItem* item) {
    const bool hasModel = item && !item->modelTemplate.empty();
    if (hasModel && location.childCount() > 0) {
        GameObject& current = location.GetChild(0).gameObject();
        if (current.name() == item->modelTemplate) return &current;
    }
    ClearItemModel(world, location);
    if (!hasModel) return nullptr;
    const Content* content = world.content();
    const ObjectTemplate* t = content ? content->templates().Find(item->modelTemplate) : nullptr;
    if (!t) {
        log::Warning("RefreshLocation: unknown model template " + item->modelTemplate);
        return nullptr;
    }
    GameObject& model = Instantiate(world, t->root(), &content->templates(), &location);
    // The name comparison above relies on this to recognise the model on the next call.
    model.SetName(item->modelTemplate);
    return &model;
}

}  // namespace survival
