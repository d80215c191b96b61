#pragma once
// Ammunition: what a ranged weapon is loaded with. Not usable by itself.

#include "game/items/scriptable_item.h"

namespace survival {

class AmmoItem : public ScriptableItem {};

}  // namespace survival
