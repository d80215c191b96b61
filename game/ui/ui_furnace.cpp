/*
 * Looks up the furnace the local player has open, switches the panel to match and passes the
 * furnace's three slots to their views.
 */
#include "game/ui/ui_furnace.h"

#include "engine/net/network_client.h"
#include "engine/ui/slider.h"
#include "game/stations/furnace.h"
#include "game/ui/station_window_target.h"

namespace survival {

void UIFurnace::Update() {
    Player* player = Player::localPlayer(world());
    if (!player) return;
    const Furnace* furnace = OpenStation<Furnace>(*player);
    if (GameObject* p = panel.Get()) p->SetActive(furnace != nullptr);
    if (!furnace) return;
    const std::pair<UIFurnaceSlot*, ItemSlot> slots[] = {
        {ingredientSlot.Get(), furnace->ingredientSlot.get()},
        {fuelSlot.Get(), furnace->fuelSlot.get()},
        {resultSlot.Get(), furnace->resultSlot.get()},
    };
    // Each view stands for a single slot, hence index 0 for all three.
    for (const auto& [view, slot] : slots)
        if (view) view->Show(*player, slot, 0, colors);
    // Progress is asked for only during a bake, so the bar falls back to 0 when baking stops.
    if (Slider* progress = progressSlider.Get())
        progress->SetValue(furnace->IsBaking() ? furnace->Progress(NetworkTimeOf(world())) : 0);
}

}  // namespace survival
