#pragma once
// A slot element that can be dragged onto another slot element or out of every window. The
// element's object name is its slot index and its tag its slot kind ("InventorySlot", ...); a
// finished drag sends "OnDragAndDrop_<source kind>_<target kind>" (source index, target index)
// or, released over no element at all, "OnDragAndClear_<kind>" (index) to the local player.

#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer_event.h"

namespace survival {

class Button;
class Image;

class UIDragAndDropable : public Component,
                          public IBeginDragHandler,
                          public IDragHandler,
                          public IEndDragHandler,
                          public IDropHandler {
  public:
    /// Only drags with this button count.
    PointerButton button = PointerButton::Left;
    /// Template of the icon that follows the pointer; empty for a plain image of `drageeSize`.
    std::string drageeTemplate;
    Vec2 drageeSize{48, 48};
    /// Whether a drag may start here (windows clear it for empty slots).
    bool dragable = true;
    /// Whether a drag may end here.
    bool dropable = true;
    /// Set on the dragged element when some element accepted the drop.
    bool draggedToSlot = false;
    /// The image whose sprite and colour the dragged icon shows (this element's when unset).
    Ref<Image> image;
    /// Made non-interactable while this element is dragged (this element's when unset).
    Ref<Button> slotButton;

    template <class V>
    void Fields(V& v) {
        v("button", button);
        v("drageeTemplate", drageeTemplate);
        v("drageeSize", drageeSize);
        v("dragable", dragable);
        v("dropable", dropable);
    }

    /// The icon being dragged (one per world), or nullptr.
    static GameObject* currentlyDragged(World& world);

    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnDrop(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

  protected:
    void OnDisable() override { DestroyDragee(); }
    void OnDestroy() override { DestroyDragee(); }

  private:
    bool Counts(const PointerEventData& event) const { return dragable && event.button == button; }
    void SetButtonInteractable(bool interactable);
    void DestroyDragee();
    /// The slot index: the object name as a decimal number, 0 when it is not one.
    int32_t Index() const;
};

}  // namespace survival
