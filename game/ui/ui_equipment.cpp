/*
 * Fits the number of slot elements to the local player's equipment slots, then gives each element
 * its category overlay, label and item. Nothing is kept between frames. Without a player,
 * equipment or a laid-out window the redraw is skipped and the elements stay as they were.
 */
#include "game/ui/ui_equipment.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/common/utils.h"
#include "game/player/player.h"
#include "game/player/player_equipment.h"

namespace survival {

void UIEquipment::Update() {
    Player* player = Player::localPlayer(world());
    PlayerEquipment* equipment = player ? player->equipment() : nullptr;
    const int count = equipment ? static_cast<int>(equipment->slots.size()) : 0;
    if (!equipment || !BalanceSlots(count)) return;
    for (int i = 0; i < count; ++i) {
        auto* slotView = SlotView<UIEquipmentSlot>(i);
        if (!slotView) continue;
        // slotInfo may be shorter than slots; a slot past its end gets an empty category, which
        // hides its overlay below.
        const std::string category =
            i < static_cast<int>(equipment->slotInfo.size())
                ? equipment->slotInfo[static_cast<std::size_t>(i)].requiredCategory
                : "";
        if (GameObject* overlay = slotView->categoryOverlay.Get())
            overlay->SetActive(!category.empty());
        if (Text* label = slotView->categoryText.Get()) {
            const std::string noun = Utils::ParseLastNoun(category);
            label->text = noun.empty() ? "?" : noun;
        }
        slotView->Show(*player, equipment->slots[static_cast<std::size_t>(i)], i, colors);
    }
}

}  // namespace survival
