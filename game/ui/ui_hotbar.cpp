/*
 * Switches the panel with the presence of a hotbar, fits the slot elements to its slots, then
 * fills in key label, selection outline and item for each. It only reads the hotbar and never
 * changes the selection.
 */
#include "game/ui/ui_hotbar.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/key_code.h"
#include "engine/ui/text.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"

namespace survival {

namespace {

/// The key's name without "Alpha": the number keys read "1" ... "0".
std::string KeyLabel(KeyCode key) {
    std::string name(KeyName(key));
    // "Alpha1" becomes "1"; a name without "Alpha" stays whole. The npos check matters because
    // erase would throw for that position.
    if (const auto at = name.find("Alpha"); at != std::string::npos) name.erase(at, 5);
    return name;
}

}  // namespace

void UIHotbar::Update() {
    Player* player = Player::localPlayer(world());
    PlayerHotbar* hotbar = player ? player->hotbar() : nullptr;
    // Set before the early return below, so the panel is also hidden when there is no hotbar.
    if (GameObject* p = panel.Get()) p->SetActive(hotbar != nullptr);
    const int count = hotbar ? static_cast<int>(hotbar->slots.size()) : 0;
    if (!hotbar || !BalanceSlots(count)) return;
    for (int i = 0; i < count; ++i) {
        auto* slotView = SlotView<UIHotbarSlot>(i);
        if (!slotView) continue;
        // A slot with no entry in keys gets a blank label.
        if (Text* label = slotView->hotkeyText.Get())
            label->text = i < static_cast<int>(hotbar->keys.size())
                              ? KeyLabel(hotbar->keys[static_cast<std::size_t>(i)])
                              : "";
        if (GameObject* outline = slotView->selectionOutline.Get())
            outline->SetActive(hotbar->selection.get() == i);
        slotView->Show(*player, hotbar->slots[static_cast<std::size_t>(i)], i, colors);
    }
}

}  // namespace survival
