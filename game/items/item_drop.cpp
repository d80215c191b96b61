#include "game/items/item_drop.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/physics/collider.h"
#include "game/items/item_definitions.h"
#include "game/items/scriptable_item.h"

namespace survival {

void ItemDrop::OnStartServer() {
    if (item.get().hash != 0 || itemData.empty()) return;
    if (const ScriptableItem* data = ItemDefinitionsOf(world()).Find(itemData))
        item = Item(*data);
    else
        log::Warning("ItemDrop " + name() + ": unknown item " + itemData);
}

std::string ItemDrop::GetInteractionText() const {
    if (itemData.empty() || amount.get() <= 0) return {};
    const ItemDefinitions& definitions = ItemDefinitionsOf(world());
    const ScriptableItem* data = definitions.Find(item.get().hash);
    if (!data) return {};
    const std::string& itemName = item.get().name(definitions);
    return amount.get() == 1 ? itemName : itemName + " x " + std::to_string(amount.get());
}

void ItemDrop::Disappear() {
    if (!RequireServer("ItemDrop.Disappear")) return;
    for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(false);
    identity()->SetForceHidden(true);
    if (NetworkServer* server = identity()->server()) server->RebuildObservers(*identity());
    Invoke("Reappear", respawnInterval, [this] { Reappear(); });
}

void ItemDrop::Reappear() {
    if (!RequireServer("ItemDrop.Reappear")) return;
    for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(true);
    identity()->SetForceHidden(false);
}

}  // namespace survival

#include "engine/core/component_registry.h"
#include "game/items/register_item_components.h"

namespace survival {

void RegisterItemComponents(ComponentRegistry& registry) {
    registry.Register<ItemDrop>("ItemDrop");
}

}  // namespace survival
