/*
 * Claims the world's popup in Awake and collects messages in one text while the panel is open.
 */
#include "game/ui/ui_popup.h"

#include "game/ui/ui_singleton.h"

namespace survival {

UIPopup* UIPopup::singleton(World& world) {
    return UISingleton<UIPopup>::Of(world);
}

void UIPopup::Awake() {
    UISingleton<UIPopup>::Claim(*this);
}

void UIPopup::Show(const std::string& message) {
    GameObject* p = panel.Get();
    Text* text = messageText.Get();
    if (!p || !text) return;
    // Once the panel is closed, the next message replaces the old text.
    text->text = p->activeSelf() ? text->text + ";\n" + message : message;
    p->SetActive(true);
}

}  // namespace survival
