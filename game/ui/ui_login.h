#pragma once
// The login panel: server choice, account and password, login, the register hint, host,
// dedicated server, cancel and quit. It shows while the client is offline or logging in and
// redraws itself every frame from the session state; it keeps no game state of its own.

#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace survival {

class LoginAuthenticator;
class SessionManager;
class UIPopup;

class UILogin : public Component {
  public:
    Ref<UIPopup> uiPopup;
    Ref<SessionManager> manager;
    Ref<LoginAuthenticator> auth;
    Ref<GameObject> panel;
    Ref<Text> statusText;
    Ref<InputField> accountInput;
    Ref<InputField> passwordInput;
    Ref<Dropdown> serverDropdown;
    Ref<Button> loginButton;
    Ref<Button> registerButton;
    std::string registerMessage =
        "First time? Just log in and we will\ncreate an account automatically.";
    Ref<Button> hostButton;
    Ref<Button> dedicatedButton;
    Ref<Button> cancelButton;
    Ref<Button> quitButton;
    /// Return in a field hosts instead of logging in (`survival host`).
    bool returnHosts = false;

    /// The preference that remembers the chosen server by name.
    static constexpr const char* k_LastServerKey = "LastServer";

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool NetworkActive() const;
    void Login();
    void Host();
};

}  // namespace survival
