/*
 * Three displays poll the local player every frame, derive from it whether their panel is shown,
 * and write their texts while it is. A missing player, or a missing part of it, ends in the same
 * hidden state, so no separate reset is needed.
 */
#include "game/ui/hud_prompts.h"

#include "engine/core/game_object.h"
#include "engine/input/key_code.h"
#include "engine/net/network_client.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/items/item_definitions.h"
#include "game/items/weapon_item.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/player/player_interaction.h"
#include "game/player/player_respawning.h"
#include "game/player/player_reloading.h"
#include "game/survival/energies.h"
#include "game/ui/hud_selected_slot.h"
#include "game/ui/hud_text.h"

namespace survival {

namespace {
// An unset reference is skipped, here and in Write, so a display works with some of its elements
// left out.
void Show(const Ref<GameObject>& panel, bool shown) {
    if (GameObject* p = panel.Get()) p->SetActive(shown);
}
void Write(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) t->text = value;
}
}  // namespace

void UIRespawn::Update() {
    const Player* player = Player::localPlayer(world());
    const Health* health = player ? player->health() : nullptr;
    const PlayerRespawning* respawning = player ? player->respawning() : nullptr;
    // A player without health counts as not dead, which keeps the panel hidden.
    const bool dead = health && health->current() == 0;
    Show(panel, dead);
    if (dead && respawning)
        Write(timeText,
              hud_text::RespawnLine(respawning->respawnTimeEnd.get(), NetworkTimeOf(world())));
}

void UIInteraction::Update() {
    const Player* player = Player::localPlayer(world());
    const PlayerInteraction* interaction = player ? player->interaction() : nullptr;
    Interactable* target = interaction ? interaction->current() : nullptr;
    // Hiding comes before the early return, so a prompt disappears in the frame its target is
    // lost.
    Show(panel, target != nullptr);
    if (!target) return;
    // The key is read from the interaction component each time, so the prompt follows a changed
    // binding.
    Write(hotkeyText, std::string(KeyName(interaction->key)));
    Write(actionText, target->GetInteractionText());
}

void UIProgressBar::Update() {
    const Player* player = Player::localPlayer(world());
    // Stays empty unless a ranged weapon is selected and reloading; this one value decides both
    // the panel's visibility and the bar's fill.
    std::optional<float> fraction;
    if (player) {
        const ItemSlot selected = SelectedSlot(*player);
        // The amount is tested first, so an empty slot is never asked for item data; the cast then
        // gives null for other kinds of item.
        const auto* weapon = selected.amount > 0
                                 ? dynamic_cast<const RangedWeaponItem*>(
                                       &selected.item.data(ItemDefinitionsOf(world())))
                                 : nullptr;
        const auto* reload = player->GetComponent<PlayerReloading>();
        if (weapon && reload)
            fraction = hud_text::ReloadFraction(weapon->reloadTime, reload->ReloadTimeRemaining());
    }
    Show(panel, fraction.has_value());
    if (!fraction) return;
    if (Slider* s = slider.Get()) s->SetValue(*fraction);
    Write(actionText, "Reloading:");
    Write(progressText, hud_text::PercentLine(*fraction));
}

}  // namespace survival
