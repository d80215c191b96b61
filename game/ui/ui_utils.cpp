/*
 * Fits a parent's live children to a wanted count, making entries through a factory; the template
 * version wraps its template in such a factory. Focus queries go to the world's UI system, and
 * without one they report false or do nothing.
 */
#include "game/ui/ui_utils.h"

#include <algorithm>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace survival {

void UIUtils::BalanceTemplates(const EntryFactory& entryTemplate, int amount, Transform& parent) {
    // A negative amount empties the list.
    amount = std::max(0, amount);
    // Entries already on their way out do not count as present.
    int live = 0;
    for (Transform* child : parent.children())
        if (!child->gameObject().isBeingDestroyed()) ++live;
    for (int i = live; i < amount; ++i)
        entryTemplate(parent);
    // Read again so that entries just made are counted too.
    const auto children = parent.children();
    int kept = 0;
    // With five live children and amount 3, those at 3 and 4 are collected and 4 is destroyed
    // first.
    std::vector<GameObject*> surplus;
    for (Transform* child : children) {
        if (child->gameObject().isBeingDestroyed()) continue;
        if (kept++ >= amount) surplus.push_back(&child->gameObject());
    }
    for (auto it = surplus.rbegin(); it != surplus.rend(); ++it)
        parent.gameObject().world().Destroy(**it);
}

void UIUtils::BalanceTemplates(const ObjectTemplate& entryTemplate, int amount, Transform& parent) {
    World& world = parent.gameObject().world();
    BalanceTemplates(
        [&](Transform& p) -> GameObject& {
            // Without content, Instantiate gets a null library.
            const TemplateLibrary* library =
                world.content() ? &world.content()->templates() : nullptr;
            return Instantiate(world, entryTemplate.root(), library, &p);
        },
        amount, parent);
}

bool UIUtils::AnyInputActive(World& world) {
    UiSystem* ui = UiSystem::Find(world);
    return ui && ui->events().AnyInputActive();
}

void UIUtils::DeselectCarefully(World& world) {
    if (UiSystem* ui = UiSystem::Find(world)) ui->events().DeselectCarefully();
}

}  // namespace survival
