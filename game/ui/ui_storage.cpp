/*
 * Shows the panel while the local player has a storage open, then fits the number of slot elements
 * to it and redraws each.
 */
#include "game/ui/ui_storage.h"

#include "game/stations/storage.h"
#include "game/ui/station_window_target.h"
#include "game/ui/ui_station_slots.h"

namespace survival {

void UIStorage::Update() {
    Player* player = Player::localPlayer(world());
    // Without a local player the panel keeps its last state.
    if (!player) return;
    const Storage* box = OpenStation<Storage>(*player);
    if (GameObject* p = panel.Get()) p->SetActive(box != nullptr);
    const int count = box ? static_cast<int>(box->slots.size()) : 0;
    if (!box || !BalanceSlots(count)) return;
    for (int i = 0; i < count; ++i)
        if (auto* view = SlotView<UIStorageSlot>(i))
            view->Show(*player, box->slots[static_cast<std::size_t>(i)], i, colors);
}

}  // namespace survival
