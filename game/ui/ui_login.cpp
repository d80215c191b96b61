/*
 * Runs the login panel from the session state. Start restores the last chosen server and OnDestroy
 * stores the current one. In between, Update rebuilds the server list, writes the chosen address
 * to the shared FrontEndServices, decides which buttons work and copies the typed account and
 * password to the authenticator. The button actions then start or stop the network through the
 * callbacks in FrontEndServices, so Login relies on the address Update left there.
 */
#include "game/ui/ui_login.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/extensions.h"
#include "game/session/login_authenticator.h"
#include "game/session/session_manager.h"
#include "game/ui/front_end_services.h"
#include "game/ui/ui_popup.h"

namespace survival {

namespace {

/// A button that shows only while `visible` and works only while `enabled`, with one action.
void Bind(Button* button, bool visible, bool enabled, std::function<void()> action) {
    // Buttons are optional in the layout. The action is set again on each call, so it may capture
    // values from the current frame.
    if (!button) return;
    if (button->gameObject().activeSelf() != visible) button->gameObject().SetActive(visible);
    button->interactable = enabled;
    Extensions::SetListener(button->onClick, std::move(action));
}

}  // namespace

// The server is remembered by name and not by position, so a reordered list still selects the
// right one. The first match wins if names repeat.
void UILogin::Start() {
    auto& services = world().Registry<FrontEndServices>();
    SessionManager* m = manager.Get();
    Dropdown* servers = serverDropdown.Get();
    if (!services.preferences || !m || !servers || !services.preferences->HasKey(k_LastServerKey))
        return;
    const std::string last = services.preferences->GetString(k_LastServerKey);
    for (std::size_t i = 0; i < m->serverList.size(); ++i)
        if (m->serverList[i].name == last) {
            servers->SetValue(static_cast<int>(i));
            return;
        }
    // A server that is no longer listed leaves the drop-down as it was.
}

void UILogin::OnDestroy() {
    auto& services = world().Registry<FrontEndServices>();
    Dropdown* servers = serverDropdown.Get();
    // Either may be missing during teardown or in a world without preferences; then nothing is
    // stored.
    if (!services.preferences || !servers) return;
    services.preferences->SetString(k_LastServerKey, servers->captionText());
    if (!services.preferences->Save()) log::Warning("the client preferences were not saved");
}

bool UILogin::NetworkActive() const {
    const SessionManager* m = manager.Get();
    if (!m) return false;
    const NetworkServer* server = m->server();
    const NetworkClient* client = m->client();
    // A host runs both sides, so either one being active counts. A client that is still connecting
    // counts as well.
    return (server && server->active()) || (client && client->active());
}

void UILogin::Login() {
    auto& services = world().Registry<FrontEndServices>();
    // An unset callback makes the click do nothing; the popup appears only when a start was tried
    // and returned false.
    if (!services.startClient) return;
    if (!services.startClient(services.networkAddress))
        if (UIPopup* popup = uiPopup.Get())
            popup->Show("Cannot connect to " + services.networkAddress);
}

void UILogin::Host() {
    auto& services = world().Registry<FrontEndServices>();
    if (!services.startHost) return;
    if (!services.startHost())
        if (UIPopup* popup = uiPopup.Get()) popup->Show("The server could not start");
}

void UILogin::Update() {
    SessionManager* m = manager.Get();
    GameObject* p = panel.Get();
    if (!m || !p) return;
    // Handshake keeps the panel up so its status can be read. In any later state the panel is
    // hidden and the rest of the update is skipped.
    if (m->state != NetworkState::Offline && m->state != NetworkState::Handshake) {
        p->SetActive(false);
        return;
    }
    p->SetActive(true);

    const NetworkClient* client = m->client();
    // Active but not yet connected is the only time the cancel button shows.
    const bool connecting = client && client->active() && !client->isConnected();
    if (Text* status = statusText.Get())
        status->text = connecting                            ? "Connecting..."
                       : m->state == NetworkState::Handshake ? "Handshake..."
                                                             : "";

    auto& services = world().Registry<FrontEndServices>();
    const bool web = world().Registry<app::Application>().isWebBrowser;
    const bool active = NetworkActive();
    const InputField* account = accountInput.Get();
    const LoginAuthenticator* authenticator = auth.Get();
    const bool accountAllowed =
        account && authenticator && authenticator->IsAllowedAccountName(account->text());

    // The server choice: rebuilt from the list each frame; the address follows it.
    Dropdown* servers = serverDropdown.Get();
    bool serverChosen = false;
    if (servers) {
        // The choice is locked while the network is active, and the address below is then left
        // alone too, so it stays the one in use.
        servers->interactable = !active;
        servers->options.clear();
        for (const ServerInfo& info : m->serverList)
            servers->options.push_back(info.name);
        // The index is checked against the server list because the list can shrink below the
        // selected value, or be empty.
        const int chosen = servers->value();
        serverChosen = chosen >= 0 && chosen < static_cast<int>(m->serverList.size());
        // An empty list or a stale choice leaves no address: login stays off.
        if (!active)
            services.networkAddress =
                serverChosen ? m->serverList[static_cast<std::size_t>(chosen)].ip : "";
    }

    // Copied so that the click handler holds its own reference and text and does not need this
    // component.
    Ref<UIPopup> popup = uiPopup;
    std::string hint = registerMessage;
    Bind(registerButton.Get(), true, !active, [popup, hint] {
        if (UIPopup* shown = popup.Get()) shown->Show(hint);
    });
    // Login needs an allowed account name and a chosen server. Hosting needs the account but no
    // server, and is off in a web browser, as is the dedicated server, which needs no account
    // either.
    const bool canLogin = !active && accountAllowed && serverChosen;
    const bool canHost = !active && accountAllowed && !web;
    Bind(loginButton.Get(), true, canLogin, [this] { Login(); });
    Bind(hostButton.Get(), true, canHost, [this] { Host(); });
    Bind(cancelButton.Get(), connecting, true, [this] {
        // The callback is looked up at the time of the click and skipped when unset.
        if (auto& stop = world().Registry<FrontEndServices>().stopClient) stop();
    });
    Bind(dedicatedButton.Get(), true, !active && !web, [this] {
        auto& start = world().Registry<FrontEndServices>().startServer;
        if (start && !start())
            if (UIPopup* shown = uiPopup.Get()) shown->Show("The server could not start");
    });
    Bind(quitButton.Get(), true, true, [this] { SessionManager::Quit(world()); });

    // Return in either field does what the main button would.
    Ref<Button> submit = returnHosts ? hostButton : loginButton;
    // Set again each frame, so a change of returnHosts takes effect at once.
    for (InputField* field : {accountInput.Get(), passwordInput.Get()})
        if (field)
            Extensions::SetListener(field->onSubmit, [submit](const std::string&) {
                // Return goes through the button's own action, and the check keeps it from
                // starting a login or host that the disabled button would refuse.
                if (Button* button = submit.Get(); button && button->IsInteractable())
                    button->onClick.Invoke();
            });

    // Copied every frame while the panel shows, so the authenticator already holds the latest
    // input when a login starts.
    if (LoginAuthenticator* a = auth.Get()) {
        if (account) a->loginAccount = account->text();
        if (const InputField* password = passwordInput.Get()) a->loginPassword = password->text();
    }
}

}  // namespace survival
