#pragma once
// The slot elements of the bag, hotbar and equipment windows, and how one item slot is shown on
// them every frame: icon, durability tint, cooldown fill, amount and tooltip.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class Button;
class GameObject;
class Image;
class Player;
class Text;
class TooltipTrigger;
class UIDragAndDropable;
struct ItemSlot;

/// How a window tints the icons of worn items.
struct DurabilityColors {
    Vec4 brokenDurabilityColor{1, 0, 0, 1};
    Vec4 lowDurabilityColor{1, 0, 1, 1};
    /// Below this share of maxDurability an item counts as low.
    float lowDurabilityThreshold = 0.1f;

    template <class V>
    void Fields(V& v) {
        v("brokenDurabilityColor", brokenDurabilityColor);
        v("lowDurabilityColor", lowDurabilityColor);
        v("lowDurabilityThreshold", lowDurabilityThreshold);
    }
};

/// What every item slot element has; the windows' slots add their own parts.
class UIItemSlot : public Component {
  public:
    Ref<TooltipTrigger> tooltip;
    Ref<UIDragAndDropable> dragAndDropable;
    Ref<Image> image;
    /// Radial fill over the icon: the share of the item's cooldown still to run.
    Ref<Image> cooldownCircle;
    Ref<GameObject> amountOverlay;
    Ref<Text> amountText;

    /// Shows `slot` as slot `index` of a window for `player`.
    void Show(const Player& player, const ItemSlot& slot, int32_t index,
              const DurabilityColors& colors);
};

class UIInventorySlot : public UIItemSlot {
  public:
    Ref<Button> button;
};

class UIHotbarSlot : public UIItemSlot {
  public:
    Ref<Button> button;
    Ref<Text> hotkeyText;
    Ref<GameObject> selectionOutline;
};

class UIEquipmentSlot : public UIItemSlot {
  public:
    Ref<GameObject> categoryOverlay;
    Ref<Text> categoryText;
};

}  // namespace survival
