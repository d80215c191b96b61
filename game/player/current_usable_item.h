#pragma once

namespace survival {

class PlayerHotbar;
class ScriptableItem;

/// The hotbar's selected item, or the hands when that slot is empty; nullptr when neither is
/// defined.
const ScriptableItem* CurrentUsableItemOrHands(const PlayerHotbar& hotbar);

}  // namespace survival
