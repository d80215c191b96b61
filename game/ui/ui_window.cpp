#include "game/ui/ui_window.h"

#include "engine/core/world.h"
#include "engine/ui/ui_rect.h"

namespace survival {

void UIWindow::Awake() {
    if (!window)
        if (Transform* parent = transform().parent()) window = &parent->gameObject();
}

void UIWindow::Drag(PointerEventData& event) {
    GameObject* w = window.Get();
    if (!w || event.button != PointerButton::Left) return;
    onWindowDrag.Invoke(event);
    // The begin and the first move of a drag share one pointer event, so the movement is
    // counted from the last position seen here rather than from the event's delta.
    if (auto* rect = w->GetComponent<UiRect>()) rect->anchoredPosition += event.position - last_;
    last_ = event.position;
}

void UIWindow::OnClose() {
    GameObject* w = window.Get();
    if (!w) return;
    onWindowClose.Invoke();
    if (onClose == CloseOption::DeactivateWindow)
        w->SetActive(false);
    else if (onClose == CloseOption::DestroyWindow)
        world().Destroy(*w);
}

}  // namespace survival
