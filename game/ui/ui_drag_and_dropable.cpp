/*
 * Lets a UI element be dragged as a floating icon and dropped on another. The element where the
 * drag begins makes the icon and moves it; the element under the pointer at release gets OnDrop,
 * marks the source as handled and sends the drop message. The source's OnEndDrag then reads that
 * mark to decide whether the release was a clear, so OnDrop has to come first. The icon is kept
 * per world, so there is one at a time.
 */
#include "game/ui/ui_drag_and_dropable.h"

#include <charconv>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/overlay_template.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/ui/drag_and_drop_messages.h"

namespace survival {

namespace {

/// The one icon being dragged in a world, shared by all its elements.
struct DraggedIcon {
    // A Ref, so an icon destroyed elsewhere, for example with its scene, reads as null.
    Ref<GameObject> icon;
};

Ref<GameObject>& Dragged(World& world) {
    return world.Registry<DraggedIcon>().icon;
}

}  // namespace

GameObject* UIDragAndDropable::currentlyDragged(World& world) {
    return Dragged(world).Get();
}

// The element's object name is its index. The whole name must be a number: "12" gives 12, while
// "3a", "Slot3", an empty name or a number too large for int32_t all give 0.
int32_t UIDragAndDropable::Index() const {
    const std::string& name = gameObject().name();
    int32_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    return error == std::errc() && end == name.data() + name.size() ? value : 0;
}

void UIDragAndDropable::SetButtonInteractable(bool interactable) {
    // An assigned `slotButton` takes precedence over a button on this object.
    Button* b = slotButton ? slotButton.Get() : GetComponent<Button>();
    if (b) b->interactable = interactable;
}

void UIDragAndDropable::OnBeginDrag(PointerEventData& event) {
    if (!Counts(event)) return;
    // Removes an icon left by a drag that never ended, before its reference is overwritten below.
    DestroyDragee();
    World& w = world();
    Canvas* canvas = GetComponentInParent<Canvas>();
    // The icon hangs from the root of the hierarchy, not from the slot, so it is not tied to the
    // slot's window.
    Transform& root = canvas ? canvas->transform().root() : transform().root();
    GameObject* icon = nullptr;
    if (!drageeTemplate.empty()) icon = InstantiateOverlay(w, drageeTemplate, root, "dragee");
    // Also reached when a template is set but yields no object; a plain image then takes its
    // place.
    if (!icon) {
        icon = &w.CreateObject("Dragee", &root);
        icon->AddComponent<UiRect>().sizeDelta = drageeSize;
        icon->AddComponent<Image>();
    }
    const Image* source = image ? image.Get() : GetComponent<Image>();
    if (Image* shown = icon->GetComponent<Image>(); shown && source) {
        shown->sprite = source->sprite;
        shown->color = source->color;
    }
    // The icon must not catch the pointer, or every drop would land on the icon itself.
    for (Graphic* g : icon->GetComponentsInChildren<Graphic>(true))
        g->raycastTarget = false;
    if (auto* rect = icon->GetComponent<UiRect>()) {
        const Vec2 size = rect->sizeDelta;
        const UiRect* own = GetComponent<UiRect>();
        // Starts over the slot's centre, or at the pointer without a rectangle. Place takes the
        // corner, hence half the size off: a 40 by 40 icon centred on 100, 50 is placed at 80, 30.
        const Vec2 centre = own ? own->rect().center() : event.position;
        rect->Place(centre - size * 0.5f, size);
    }
    // Last among its siblings, so it is drawn over them.
    icon->transform().SetAsLastSibling();
    Dragged(w) = Ref<GameObject>(icon);
    // The button stays disabled during the drag; OnEndDrag enables it again.
    SetButtonInteractable(false);
}

void UIDragAndDropable::OnDrag(PointerEventData& event) {
    if (!Counts(event)) return;
    if (GameObject* icon = currentlyDragged(world()))
        if (auto* rect = icon->GetComponent<UiRect>())
            rect->Place(event.position - rect->sizeDelta * 0.5f, rect->sizeDelta);
}

void UIDragAndDropable::OnDrop(PointerEventData& event) {
    if (!dropable || event.button != button) return;
    GameObject* dragged = event.pointerDrag.Get();
    UIDragAndDropable* source = dragged ? dragged->GetComponent<UIDragAndDropable>() : nullptr;
    if (!source || !source->dragable) return;
    // Set before the test for a drop on itself, so letting go over the starting slot sends nothing
    // but is not taken for a clear either.
    source->draggedToSlot = true;
    if (source == this) return;
    // The tags tell the kinds of the two slots and the indices their places, source first.
    drag_and_drop::SendDrop(world(), source->gameObject().tag(), gameObject().tag(),
                            source->Index(), Index());
}

void UIDragAndDropable::OnEndDrag(PointerEventData& event) {
    // Done before the button test, so the icon goes away whichever button ended the drag.
    DestroyDragee();
    if (!Counts(event)) return;
    UiSystem* ui = UiSystem::Find(world());
    // A release over a window's background is no drop and no clear.
    if (!draggedToSlot && ui && !ui->events().Raycast(event.position))
        drag_and_drop::SendClear(world(), gameObject().tag(), Index());
    // Reset for the next drag, which would otherwise never count as a clear.
    draggedToSlot = false;
    SetButtonInteractable(true);
}

void UIDragAndDropable::DestroyDragee() {
    Ref<GameObject>& icon = Dragged(world());
    if (GameObject* o = icon.Get()) world().Destroy(*o);
    icon = nullptr;
}

}  // namespace survival
