/*
 * Reuses one panel per world for yes/no questions, each Show replacing the message and the confirm
 * action.
 */
#include "game/ui/ui_confirmation.h"

#include "game/common/extensions.h"
#include "game/ui/ui_singleton.h"

namespace survival {

UIConfirmation* UIConfirmation::singleton(World& world) {
    return UISingleton<UIConfirmation>::Of(world);
}

void UIConfirmation::Awake() {
    UISingleton<UIConfirmation>::Claim(*this);
}

void UIConfirmation::Show(const std::string& message, std::function<void()> onConfirm) {
    GameObject* p = panel.Get();
    Text* text = messageText.Get();
    Button* confirm = confirmButton.Get();
    // With a part missing, nothing is shown and `onConfirm` is dropped without running.
    if (!p || !text || !confirm) return;
    text->text = message;
    Ref<GameObject> shown = p;
    Extensions::SetListener(confirm->onClick, [shown, action = std::move(onConfirm)] {
        // Closed before the action runs, so an action that opens the panel again is not undone.
        if (GameObject* panel = shown.Get()) panel->SetActive(false);
        if (action) action();
    });
    p->SetActive(true);
}

}  // namespace survival
