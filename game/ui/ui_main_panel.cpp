/*
 * Toggles the main panel with its hot key, opens it when a station is opened and keeps the quit
 * button in step with the combat logout delay. Awake claims the world's instance and subscribes to
 * StationOpened; Update does the rest and hides the panel while there is no local player.
 */
#include "game/ui/ui_main_panel.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/net/network_client.h"
#include "engine/net/network_server.h"
#include "game/common/extensions.h"
#include "game/match/game_manager.h"
#include "game/player/player.h"
#include "game/session/session_manager.h"
#include "game/stations/station_opened.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/ui_utils.h"

namespace survival {

UIMainPanel* UIMainPanel::singleton(World& world) {
    return UISingleton<UIMainPanel>::Of(world);
}

void UIMainPanel::Awake() {
    UISingleton<UIMainPanel>::Claim(*this);
    // Bound to lifetime() because the handler captures this component.
    world().Registry<StationOpened>().onOpened.AddListener(lifetime(),
                                                           [this](GameObject&) { Show(); });
}

void UIMainPanel::Show() {
    if (GameObject* p = panel.Get()) p->SetActive(true);
}

void UIMainPanel::Update() {
    GameObject* p = panel.Get();
    if (!p) return;
    Player* player = Player::localPlayer(world());
    if (!player) {
        p->SetActive(false);
        return;
    }
    // The key is ignored while a text input is active, so typing does not toggle the panel.
    if (Input::Of(world()).GetKeyDown(hotKey) && !UIUtils::AnyInputActive(world())) {
        if (GameManager* match = GameManager::instance(world())) match->activecontrol();
        p->SetActive(!p->activeSelf());
    }

    const SessionManager* manager = world().FindObjectOfType<SessionManager>();
    // Without a session manager the delay is 0.
    const float delay = manager ? manager->combatLogoutDelay : 0;
    const NetworkServer* server = manager ? manager->server() : nullptr;
    const NetworkClient* client = manager ? manager->client() : nullptr;
    // An active server's clock comes first, then the client's, and local time only when there is
    // neither.
    const double now = server && server->active() ? server->networkTime()
                       : client                   ? client->networkTime()
                                                  : time().time();
    const double remaining = player->remainingLogoutTime(now, delay);
    // Rounded up, so 2.3 seconds reads "(3) Quit" and the count never shows 0 while the button is
    // still locked.
    if (TooltipTrigger* tooltip = quitTooltip.Get())
        tooltip->text =
            remaining > 0 ? "(" + std::to_string(static_cast<int>(std::ceil(remaining))) + ") Quit"
                          : "Quit";
    if (Button* quit = quitButton.Get()) {
        quit->interactable = remaining <= 0;
        Extensions::SetListener(quit->onClick, [this] { SessionManager::Quit(world()); });
    }
}

}  // namespace survival
