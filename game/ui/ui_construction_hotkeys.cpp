/*
 * Polls the local player's construction state on each update to toggle the hint and name its key.
 */
#include "game/ui/ui_construction_hotkeys.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/key_code.h"
#include "engine/ui/text.h"
#include "game/player/player.h"
#include "game/stations/player_construction.h"

namespace survival {

void UIConstructionHotkeys::Update() {
    Player* player = Player::localPlayer(world());
    const auto* construction = player ? player->GetComponent<PlayerConstruction>() : nullptr;
    // No player, no construction component and no current structure all hide the hint.
    const bool building = construction && construction->GetCurrentStructure();
    if (GameObject* p = panel.Get()) p->SetActive(building);
    if (!building) return;
    // Rewritten on each update while shown, so a changed key appears at once.
    if (Text* text = rotationText.Get())
        text->text = std::string(KeyName(construction->rotationKey)) + " - Rotate";
}

}  // namespace survival
