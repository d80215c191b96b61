#pragma once
// The creation panel: a name and a class; create sends the request, cancel goes back to the
// list. It becomes visible only through the list's create button and only in the lobby.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"

namespace survival {

class SessionManager;

class UICharacterCreation : public Component {
  public:
    Ref<SessionManager> manager;
    Ref<GameObject> panel;
    Ref<InputField> nameInput;
    Ref<Dropdown> classDropdown;
    Ref<Button> createButton;
    Ref<Button> cancelButton;

    void Show();
    void Hide();
    bool IsVisible() const;

  protected:
    void Update() override;
};

}  // namespace survival
