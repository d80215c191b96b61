/*
 * Runs the character creation panel by polling: while the session is in the lobby and the panel is
 * open, each update refills the class list, decides whether the name may be submitted and binds
 * the buttons again. Creating sends one message with the name and the class's place in the list,
 * then closes the panel.
 */
#include "game/ui/ui_character_creation.h"

#include "engine/net/network_client.h"
#include "game/common/extensions.h"
#include "game/session/session_manager.h"

namespace survival {

void UICharacterCreation::Show() {
    if (GameObject* p = panel.Get()) p->SetActive(true);
}

void UICharacterCreation::Hide() {
    if (GameObject* p = panel.Get()) p->SetActive(false);
}

bool UICharacterCreation::IsVisible() const {
    const GameObject* p = panel.Get();
    return p && p->activeSelf();
}

void UICharacterCreation::Update() {
    SessionManager* m = manager.Get();
    // Tested on every update, so a panel opened outside the lobby is closed again by the next one.
    if (!m || !IsVisible() || m->state != NetworkState::Lobby) {
        Hide();
        return;
    }
    Dropdown* classes = classDropdown.Get();
    if (classes) {
        // Refilled in the order of `playerClasses`, because the message sends the dropdown's value
        // and not the class's name.
        classes->options.clear();
        for (const ObjectTemplate* t : m->playerClasses)
            classes->options.push_back(t->name());
    }
    InputField* name = nameInput.Get();
    if (Button* create = createButton.Get()) {
        create->interactable = name && m->IsAllowedCharacterName(name->text());
        // A Ref, looked up again on click, since the session may be gone by then.
        Ref<SessionManager> session = m;
        Extensions::SetListener(create->onClick, [this, session] {
            SessionManager* manager = session.Get();
            InputField* field = nameInput.Get();
            const Dropdown* chosen = classDropdown.Get();
            NetworkClient* c = manager ? manager->client() : nullptr;
            if (!c || !field || !chosen) return;
            c->Send(CharacterCreateMsg{field->text(), chosen->value()});
            // The next character starts from an empty name, as after cancel.
            field->SetText("");
            Hide();
        });
    }
    if (Button* cancel = cancelButton.Get())
        Extensions::SetListener(cancel->onClick, [this] {
            if (InputField* field = nameInput.Get()) field->SetText("");
            Hide();
        });
    // Return in the name field creates, as the button would.
    if (name)
        Extensions::SetListener(name->onSubmit, [this](const std::string&) {
            // Invoke calls the listeners directly, so the button's state is checked first;
            // otherwise Return could send a name that the button refuses.
            if (Button* create = createButton.Get(); create && create->IsInteractable())
                create->onClick.Invoke();
        });
}

}  // namespace survival
