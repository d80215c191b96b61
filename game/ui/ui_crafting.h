#pragma once
// The crafting window: six ingredient slots that refer to bag stacks, the result of the recipe
// they match with its chance, and the craft button, redrawn every frame from the local
// player's bag and crafting state. It is where ingredient slots whose bag stack is gone are
// emptied.

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "game/ui/ui_utils.h"

namespace survival {

class Button;
class Image;
class Text;
class TooltipTrigger;

class UICrafting : public Component {
  public:
    /// Makes one ingredient slot element (a UICraftingIngredientSlot) under `ingredientContent`.
    UIUtils::EntryFactory ingredientSlotTemplate;
    Ref<GameObject> ingredientContent;
    Ref<Image> resultSlotImage;
    Ref<TooltipTrigger> resultSlotToolTip;
    Ref<Button> craftButton;
    /// "Success!" or "Failed :(" after a craft.
    Ref<Text> resultText;
    Vec4 successColor{0, 1, 0, 1};
    Vec4 failedColor{1, 0, 0, 1};
    /// The craft button's label: "Try Craft" for a recipe that may fail, else "Craft".
    Ref<Text> craftButtonText;
    /// The matching recipe's result and its chance ("HealthPotion - 75% chance").
    Ref<Text> recipeText;
    /// Hidden while the local player is dead.
    Ref<GameObject> panel;

    template <class V>
    void Fields(V& v) {
        v("successColor", successColor);
        v("failedColor", failedColor);
    }

  protected:
    void Update() override;
};

}  // namespace survival
