/*
 * Redraws the character list from the session's last received message on every update. The entries
 * are first balanced to the number of characters, then filled in order, and each entry's buttons
 * are bound to its position, which is what the select and delete messages carry. Listeners hold
 * Refs and look their objects up again on click, because a click comes after the update that bound
 * it.
 */
#include "game/ui/ui_character_selection.h"

#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "engine/ui/ui_rect.h"
#include "game/common/extensions.h"
#include "game/session/session_manager.h"
#include "game/ui/ui_character_creation.h"
#include "game/ui/ui_character_selection_slot.h"
#include "game/ui/ui_confirmation.h"

namespace survival {

void UICharacterSelection::Update() {
    SessionManager* m = manager.Get();
    GameObject* p = panel.Get();
    if (!m || !p) return;
    const UICharacterCreation* creation = uiCharacterCreation.Get();
    // The list and the creation panel exclude each other: as soon as creation is visible the list
    // hides, and it returns by itself once creation closes in the lobby.
    if (m->state != NetworkState::Lobby || (creation && creation->IsVisible())) {
        p->SetActive(false);
        return;
    }
    p->SetActive(true);
    // Until a first list arrives the panel is visible, but its entries and buttons are left as
    // they are.
    if (!m->charactersAvailableMsg.characters) return;
    const auto& characters = *m->charactersAvailableMsg.characters;
    GameObject* list = content.Get();
    if (!list || !slotTemplate) return;
    // Comes before the loop, which only fills entries that exist and creates none.
    UIUtils::BalanceTemplates(slotTemplate, static_cast<int>(characters.size()), list->transform());

    NetworkClient* client = m->client();
    const bool inWorld = client && client->localPlayer();
    Ref<SessionManager> session = m;
    Ref<GameObject> shown = p;
    std::size_t i = 0;
    for (Transform* child : list->transform().children()) {
        // Entries being destroyed can still be among the children. They are skipped without
        // advancing `i`, so with one of them in front of two live entries, the live ones still get
        // characters 0 and 1.
        if (child->gameObject().isBeingDestroyed()) continue;
        if (i >= characters.size()) break;
        auto* slot = child->gameObject().GetComponent<UICharacterSelectionSlot>();
        if (!slot) continue;
        const CharacterPreview& character = characters[i];
        // Captured by value in the listeners below; the loop's `i` moves on.
        const int32_t index = static_cast<int32_t>(i);
        // Entries are stacked by index: at a spacing of 70 the third one, index 2, lies at y 140.
        if (auto* rect = child->gameObject().GetComponent<UiRect>())
            rect->anchoredPosition.y = slotSpacing * static_cast<float>(i);
        if (Text* name = slot->nameText.Get()) name->text = character.name;
        // The class template that made the character, by its object name.
        const ObjectTemplate* playerClass = nullptr;
        // A class name that matches no template leaves the pointer null, and the entry then shows
        // the name with " (unavailable)".
        for (const ObjectTemplate* t : m->playerClasses)
            if (t->name() == character.className) playerClass = t;
        if (Text* cls = slot->classText.Get())
            cls->text = playerClass ? character.className : character.className + " (unavailable)";
        if (Button* select = slot->selectButton.Get()) {
            // No selecting while the client already has a player in the world.
            select->interactable = !inWorld;
            Extensions::SetListener(select->onClick, [session, shown, index] {
                SessionManager* manager = session.Get();
                NetworkClient* c = manager ? manager->client() : nullptr;
                if (!c) return;
                // Ready is called before the selection is sent. Without a client neither happens
                // and the panel stays open.
                c->Ready();
                c->Send(CharacterSelectMsg{index});
                if (GameObject* panel = shown.Get()) panel->SetActive(false);
            });
        }
        if (Button* remove = slot->deleteButton.Get()) {
            Ref<UIConfirmation> confirmation = uiConfirmation;
            // A copy, because the listener outlives this update's reference into the received
            // list.
            const std::string name = character.name;
            Extensions::SetListener(remove->onClick, [session, confirmation, index, name] {
                UIConfirmation* confirm = confirmation.Get();
                // Without a confirmation panel nothing is deleted: the message is sent only from
                // the confirmed action.
                if (!confirm) return;
                confirm->Show("Do you really want to delete <b>" + name + "</b>?",
                              [session, index] {
                                  SessionManager* manager = session.Get();
                                  if (NetworkClient* c = manager ? manager->client() : nullptr)
                                      c->Send(CharacterDeleteMsg{index});
                              });
            });
        }
        ++i;
    }

    if (Button* create = createButton.Get()) {
        // With a limit of 4, the button works at 3 characters and is disabled at 4.
        create->interactable = static_cast<int>(characters.size()) < m->characterLimit;
        Ref<UICharacterCreation> creationPanel = uiCharacterCreation;
        // Hides the list at once; the next update would also do so, once it sees the creation
        // panel open.
        Extensions::SetListener(create->onClick, [shown, creationPanel] {
            if (GameObject* panel = shown.Get()) panel->SetActive(false);
            if (UICharacterCreation* c = creationPanel.Get()) c->Show();
        });
    }
    if (Button* quit = quitButton.Get())
        Extensions::SetListener(quit->onClick, [this] { SessionManager::Quit(world()); });
}

}  // namespace survival
