/*
 * Each frame both displays look up the local player anew, pass it to the shared ShowStats and then
 * write their own extra texts. Without a player the HUD hides its panel, while the status panel
 * keeps its last values.
 */
#include "game/ui/hud.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/items/item_definitions.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/survival/combat.h"
#include "game/ui/hud_selected_slot.h"
#include "game/ui/hud_text.h"

namespace survival {

void UIHud::Update() {
    GameObject* p = panel.Get();
    if (!p) return;
    Player* player = Player::localPlayer(world());
    p->SetActive(player != nullptr);
    if (!player) return;
    ShowStats(*player);
    if (Text* ammo = ammoText.Get()) {
        const ItemSlot selected = SelectedSlot(*player);
        ammo->text = selected.amount > 0 ? hud_text::AmmoLine(selected, ItemDefinitionsOf(world()))
                                         : "0 / 0";
    }
}

void UIStatus::Update() {
    Player* player = Player::localPlayer(world());
    if (!player) return;
    ShowStats(*player);
    const Combat* combat = player->combat();
    // The stats are already written here, so a player without combat loses just the damage and
    // defense updates.
    if (!combat) return;
    if (Text* t = damageText.Get()) t->text = std::to_string(combat->damage());
    if (Text* t = defenseText.Get()) t->text = std::to_string(combat->defense());
}

}  // namespace survival
