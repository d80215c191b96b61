#pragma once
// The character list: one entry per character of the last list received, each with select and
// delete (after a confirmation), and the create and quit buttons. It shows in the lobby while
// the creation panel does not.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "game/ui/ui_utils.h"

namespace survival {

class SessionManager;
class UICharacterCreation;
class UIConfirmation;

class UICharacterSelection : public Component {
  public:
    Ref<UICharacterCreation> uiCharacterCreation;
    Ref<UIConfirmation> uiConfirmation;
    Ref<SessionManager> manager;
    Ref<GameObject> panel;
    /// Makes one list entry (an object with a UICharacterSelectionSlot).
    UIUtils::EntryFactory slotTemplate;
    /// The parent of the entries.
    Ref<GameObject> content;
    /// Vertical distance between two entries, pixels.
    float slotSpacing = 70;
    Ref<Button> createButton;
    Ref<Button> quitButton;

  protected:
    void Update() override;
};

}  // namespace survival
