#pragma once
// What the bag, hotbar and equipment windows share: a slot template, the parent of the slot
// elements and the durability tints, and keeping one slot element per slot.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/ui/ui_item_slot.h"
#include "game/ui/ui_utils.h"

namespace survival {

class UIItemWindow : public Component {
  public:
    /// Makes one slot element under `content`.
    UIUtils::EntryFactory slotTemplate;
    /// Parent of the slot elements.
    Ref<GameObject> content;
    DurabilityColors colors;

    template <class V>
    void Fields(V& v) {
        colors.Fields(v);
    }

  protected:
    /// Makes `content` hold `count` slot elements; false when the window is not laid out.
    bool BalanceSlots(int count) {
        GameObject* parent = content.Get();
        if (!parent || !slotTemplate) return false;
        UIUtils::BalanceTemplates(slotTemplate, count, parent->transform());
        return true;
    }
    /// Slot element `index` with its slot component `S`, or nullptr.
    template <class S>
    S* SlotView(int index) const {
        GameObject* parent = content.Get();
        if (!parent || index < 0 || index >= static_cast<int>(parent->transform().childCount()))
            return nullptr;
        return parent->transform()
            .GetChild(static_cast<std::size_t>(index))
            .gameObject()
            .GetComponent<S>();
    }
};

}  // namespace survival
