/*
 * Receives raw pointer, wheel, text and key calls and passes them on as handler calls to interface
 * elements. Pointer calls raycast, note the result in the event data kept per button, and then
 * call the hit object or its nearest parent with a live handler. PointerDown stores the press and
 * drag targets, PointerMove turns movement into a drag, and PointerUp uses and clears them.
 * Handlers may change the hierarchy or the selection, so several targets are fetched again after
 * handlers have run.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

namespace {

bool Receives(const Component& c) {
    return c.isActiveAndEnabled() && !c.isBeingDestroyed();
}

/// Calls `call` on every live handler H of `object`; true when there was one.
template <class H, class F>
bool Execute(GameObject* object, F&& call) {
    if (!object || object->isBeingDestroyed()) return false;
    bool any = false;
    for (H* handler : object->GetComponents<H>()) {
        // The handler interfaces are not components themselves, so the cast finds the component
        // behind each one. Its state is checked right before its call, so a handler that an
        // earlier one disabled is skipped.
        auto* component = dynamic_cast<Component*>(handler);
        if (component && !Receives(*component)) continue;
        call(*handler);
        any = true;
    }
    return any;
}

/// The object or its nearest parent with a live handler H.
template <class H>
GameObject* HandlerOf(GameObject* object) {
    for (; object; object = object->transform().parent()
                                ? &object->transform().parent()->gameObject()
                                : nullptr) {
        if (object->isBeingDestroyed()) return nullptr;
        for (H* handler : object->GetComponents<H>()) {
            auto* component = dynamic_cast<Component*>(handler);
            if (!component || Receives(*component)) return object;
        }
    }
    return nullptr;
}

// The event stops at the nearest live handler; parents that handle H too do not get it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& call) {
    GameObject* handler = HandlerOf<H>(object);
    if (handler) Execute<H>(handler, call);
    return handler;
}

}  // namespace

UiEventSystem::UiEventSystem(UiSystem& ui) : ui_(ui) {
    // PointerFor indexes by the enum value, so slot 0 must be Left, 1 Right and 2 Middle.
    for (int i = 0; i < 3; ++i)
        pointers_[i].data.button = static_cast<PointerButton>(i);
}

GameObject* UiEventSystem::Raycast(Vec2 position) const {
    ui_.Layout();
    GameObject* top = nullptr;
    UiLayout::VisitInDrawOrder(ui_.world(), [&](GameObject& object) {
        const UiRect* rect = object.GetComponent<UiRect>();
        if (!rect || !rect->rect().Contains(position) || !rect->clipRect().Contains(position))
            return;
        for (const Graphic* graphic : object.GetComponents<Graphic>())
            if (graphic->raycastTarget && graphic->isActiveAndEnabled()) {
                // Later objects are drawn on top, so each match replaces the one before and the
                // last one wins.
                top = &object;
                return;
            }
    });
    return top;
}

bool UiEventSystem::IsButtonHeld(PointerButton button) const {
    return pointers_[static_cast<int>(button)].held;
}

GameObject* UiEventSystem::dragged() const {
    for (const auto& p : pointers_)
        if (p.data.dragging)
            if (GameObject* object = p.data.pointerDrag.Get()) return object;
    return nullptr;
}

// Compares the hit object and its parents with the chain of the last call, so handlers run only on
// a change. Going from child A to child B of a panel P, the old chain is A, P and the new one B,
// P: A gets an exit, B an enter and P nothing.
void UiEventSystem::UpdateHover(GameObject* hit) {
    std::vector<GameObject*> chain;
    for (GameObject* o = hit; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        chain.push_back(o);
    auto inChain = [&](GameObject* o) {
        return std::find(chain.begin(), chain.end(), o) != chain.end();
    };

    PointerEventData& data = pointers_[0].data;
    data.position = position_;
    data.hit = Ref<GameObject>(hit);
    // Leave what is no longer under the pointer, innermost first.
    std::vector<Ref<GameObject>> previous = std::move(hovered_);
    hovered_.clear();
    for (auto& ref : previous) {
        GameObject* o = ref.Get();
        if (!o || inChain(o)) continue;
        Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    // Enter what is newly under it, innermost first.
    for (GameObject* o : chain) {
        const bool was = std::any_of(previous.begin(), previous.end(),
                                     [&](const Ref<GameObject>& r) { return r.Get() == o; });
        if (!was)
            Execute<IPointerEnterHandler>(o,
                                          [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        hovered_.push_back(Ref<GameObject>(o));
    }
}

void UiEventSystem::PointerMove(Vec2 position) {
    // The starting position of -1e9 means no move has come yet; the first one then reports no
    // movement instead of a huge jump.
    const Vec2 delta = position_.x < -1e8f ? Vec2{0, 0} : position - position_;
    position_ = position;
    UpdateHover(Raycast(position));
    for (auto& pointer : pointers_) {
        pointer.data.position = position;
        pointer.data.delta = delta;
        if (pointer.held) ProcessDrag(pointer);
    }
}

void UiEventSystem::ProcessDrag(Pointer& pointer) {
    PointerEventData& data = pointer.data;
    GameObject* drag = data.pointerDrag.Get();
    if (!drag) return;
    if (!data.dragging) {
        const Vec2 moved = data.position - data.pressPosition;
        // Squared lengths avoid a square root. With a threshold of 5, a move of (3, 3) gives 18
        // against 25 and waits, while (3, 4) gives 25 and starts the drag.
        if (glm::dot(moved, moved) < dragThreshold * dragThreshold) return;
        data.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // A drag that began elsewhere than the press cancels the press's click.
        if (GameObject* press = data.pointerPress.Get(); press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress = nullptr;
            data.eligibleForClick = false;
        }
        drag = data.pointerDrag.Get();
        if (!drag) return;
    }
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void UiEventSystem::PointerDown(PointerButton button) {
    Pointer& pointer = PointerFor(button);
    if (pointer.held) return;
    pointer.held = true;
    PointerEventData& data = pointer.data;
    GameObject* hit = Raycast(position_);
    data.position = data.pressPosition = position_;
    data.delta = {0, 0};
    data.hit = Ref<GameObject>(hit);
    data.dragging = false;
    data.eligibleForClick = true;

    if (button == PointerButton::Left) {
        // A left press on nothing selectable yields nullptr and clears the selection. This happens
        // before the press handlers, which therefore see the new selection.
        GameObject* selectable = HandlerOf<Selectable>(hit);
        if (selectable != selected()) SetSelected(selectable);
    }
    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Without a press handler the click target stands in, so that PointerUp has something to
    // compare its own click target with.
    if (!press) press = HandlerOf<IPointerClickHandler>(hit);
    data.pointerPress = Ref<GameObject>(press);
    data.pointerDrag = Ref<GameObject>(HandlerOf<IDragHandler>(hit));
}

void UiEventSystem::PointerUp(PointerButton button) {
    Pointer& pointer = PointerFor(button);
    if (!pointer.held) return;
    pointer.held = false;
    PointerEventData& data = pointer.data;
    GameObject* hit = Raycast(position_);
    data.position = position_;
    data.hit = Ref<GameObject>(hit);

    GameObject* press = data.pointerPress.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickTarget = HandlerOf<IPointerClickHandler>(hit);
    // A click needs press and release to resolve to the same object: pressing one button and
    // letting go over another clicks neither. If a child's press handler took the press but only
    // its parent handles clicks, the two differ and no click follows.
    if (press && press == clickTarget && data.eligibleForClick)
        Execute<IPointerClickHandler>(press,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });

    if (data.dragging) {
        // The drop runs while pointerDrag is still set, so the target can read what was dropped on
        // it.
        ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(data); });
        if (GameObject* drag = data.pointerDrag.Get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
    data.dragging = false;
    data.eligibleForClick = false;
    // What lies under the pointer may have changed during the release.
    UpdateHover(Raycast(position_));
}

void UiEventSystem::Scroll(Vec2 delta) {
    PointerEventData& data = pointers_[0].data;
    data.scrollDelta = delta;
    GameObject* hit = Raycast(position_);
    data.hit = Ref<GameObject>(hit);
    ExecuteHierarchy<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(data); });
    // Cleared so that later events sharing this data do not carry an old scroll.
    data.scrollDelta = {0, 0};
}

void UiEventSystem::Text(std::string_view text) {
    if (text.empty()) return;
    Execute<IKeyboardHandler>(selected(), [&](IKeyboardHandler& h) { h.OnTextInput(text); });
}

void UiEventSystem::Key(KeyCode key, KeyModifiers modifiers) {
    modifiers_ = modifiers;
    if (key == KeyCode::Tab)
        FocusNextField(!modifiers.shift);
    else
        Execute<IKeyboardHandler>(selected(), [&](IKeyboardHandler& h) { h.OnKeyDown(key); });
    modifiers_ = {};
}

void UiEventSystem::FocusNextField(bool forward) {
    // Fields in drawing order, which is the order a reader's eye takes on a panel.
    std::vector<GameObject*> fields;
    ui_.Layout();
    UiLayout::VisitInDrawOrder(ui_.world(), [&](GameObject& object) {
        if (const auto* field = object.GetComponent<InputField>(); field && field->IsInteractable())
            fields.push_back(&object);
    });
    if (fields.empty()) return;
    const auto at = std::find(fields.begin(), fields.end(), selected());
    // Wraps around at both ends. With three fields, going back from index 0 gives (0 + 3 - 1) % 3
    // = 2; adding the size first keeps the unsigned value from dropping below zero. When no field
    // is selected, forward starts at the first and backward at the last.
    std::size_t next = 0;
    if (at == fields.end())
        next = forward ? 0 : fields.size() - 1;
    else if (forward)
        next = (static_cast<std::size_t>(at - fields.begin()) + 1) % fields.size();
    else
        next = (static_cast<std::size_t>(at - fields.begin()) + fields.size() - 1) % fields.size();
    // A selection handler may move the selection elsewhere, hence the check before selecting the
    // text.
    SetSelected(fields[next]);
    // Tabbing into a field selects what is there, so typing replaces it.
    if (selected() == fields[next]) fields[next]->GetComponent<InputField>()->SelectAll();
}

void UiEventSystem::SetSelected(GameObject* object) {
    GameObject* old = selected();
    if (old == object) return;
    // Stored before the handlers run, so selected() already returns the new object in OnDeselect.
    selected_ = Ref<GameObject>(object);
    if (old)
        for (Selectable* s : old->GetComponents<Selectable>())
            s->OnDeselect(object);
    // If a deselect handler chose another object, that choice stands and this one gets no
    // OnSelect.
    if (object && selected() == object)
        for (Selectable* s : object->GetComponents<Selectable>())
            if (Receives(*s)) s->OnSelect();
}

bool UiEventSystem::AnyInputActive() const {
    GameObject* object = selected();
    if (!object) return false;
    auto* field = object->GetComponent<InputField>();
    return field && field->isActiveAndEnabled() && field->isFocused();
}

void UiEventSystem::DeselectCarefully() {
    for (const auto& p : pointers_)
        if (p.held) return;
    SetSelected(nullptr);
}

}  // namespace survival
