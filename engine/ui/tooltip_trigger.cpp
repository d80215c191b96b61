/*
 * Creates a tooltip box after a named timer runs out, fills its label on every LateUpdate and
 * destroys it on request. The shared state is current_: while it refers to a box no second one is
 * made, and DestroyTooltip clears both it and the timer.
 */
#include "engine/ui/tooltip_trigger.h"

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/overlay_template.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

namespace {
constexpr const char* kTimer = "CreateToolTip";
}

void TooltipTrigger::ShowTooltip(float seconds) {
    // Cancelling first makes a repeated call restart the wait instead of queueing a second
    // creation.
    CancelInvoke(kTimer);
    Invoke(kTimer, seconds, [this] { CreateTooltip(); });
}

void TooltipTrigger::DestroyTooltip() {
    CancelInvoke(kTimer);
    if (GameObject* box = current_.Get()) world().Destroy(*box);
    current_ = nullptr;
}

void TooltipTrigger::CreateTooltip() {
    if (current_) return;
    Canvas* canvas = GetComponentInParent<Canvas>();
    const UiRect* own = GetComponent<UiRect>();
    if (!canvas || !own) return;
    // The box hangs from the root canvas, last, so it is drawn over the windows.
    Transform& root = canvas->transform().root();
    World& w = world();
    GameObject* box = nullptr;
    // A template that yields no box falls through to the plain one, just as an empty name does.
    if (!tooltipTemplate.empty()) box = InstantiateOverlay(w, tooltipTemplate, root, "tooltip");
    if (!box) {
        box = &w.CreateObject("Tooltip", &root);
        box->AddComponent<UiRect>().sizeDelta = size;
        auto& background = box->AddComponent<Image>();
        background.color = {0.08f, 0.08f, 0.1f, 0.92f};
        background.raycastTarget = false;
        GameObject& label = w.CreateObject("Text", &box->transform());
        label.AddComponent<UiRect>().Stretch(6);
        auto& t = label.AddComponent<Text>();
        t.fontSize = fontSize;
        t.verticalAlignment = TextVerticalAlign::Top;
    }
    // Raycasts must pass through the box, or it would take the pointer from the element.
    for (Graphic* g : box->GetComponentsInChildren<Graphic>(true))
        g->raycastTarget = false;
    // Puts the box's top left corner at the element's lower left: an element at (100, 50) that is
    // 30 high gives (100, 80). Place counts from the parent's corner, which equals screen pixels
    // under a root canvas at (0, 0).
    if (auto* rect = box->GetComponent<UiRect>()) {
        const Vec2 boxSize = rect->sizeDelta;
        rect->Place(own->rect().min + Vec2{0, own->rect().height()}, boxSize);
    }
    box->transform().SetAsLastSibling();
    current_ = Ref<GameObject>(box);
    // Without this call and the layout below, the new box would wait for the next LateUpdate for
    // its text and for the next layout for its rectangle.
    LateUpdate();
    if (UiSystem* ui = UiSystem::Find(w)) ui->Layout();
}

void TooltipTrigger::LateUpdate() {
    if (GameObject* box = current_.Get())
        if (Text* label = box->GetComponentInChildren<Text>(true)) label->text = text;
}

}  // namespace survival
