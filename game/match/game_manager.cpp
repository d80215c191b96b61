#include "game/match/game_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/monsters/monster.h"

namespace survival {

namespace {

struct GameManagerInstance {
    Ref<GameManager> manager;
};

/// The controller panel shows and hides its first child; the panel itself stays.
void SetFirstChildActive(GameObject& panel, bool active) {
    if (panel.transform().childCount() > 0)
        panel.transform().GetChild(0).gameObject().SetActive(active);
}

}  // namespace

GameManager* GameManager::instance(World& world) {
    return world.Registry<GameManagerInstance>().manager.Get();
}

void GameManager::Awake() {
    world().Registry<GameManagerInstance>().manager = this;
}

void GameManager::Start() {
    FindHeader();
}

void GameManager::FindHeader() {
    if (GameObject* counter = world().FindWithTag(k_CounterTag))
        headerText = counter->GetComponent<Text>();
}

std::string GameManager::CountdownText(int32_t n) const {
    if (n < 1 || n > static_cast<int32_t>(roman.size())) return "";
    return k_CountdownText + roman[static_cast<std::size_t>(n - 1)];
}

Monster* GameManager::zombieMonster() const {
    if (zombie.empty()) return nullptr;
    Monster* found = nullptr;
    world().ForEachObject([&](GameObject& object) {
        if (!found && object.name() == zombie && !object.isBeingDestroyed())
            found = object.GetComponent<Monster>();
    });
    return found;
}

void GameManager::SetZombieOn(bool on) {
    if (Monster* monster = zombieMonster()) monster->SetEnabled(on);
}

void GameManager::Show(int32_t n) {
    shown_ = n;
    // The displays may come after this component (a window builds them once in the world).
    if (!headerText.Get()) FindHeader();
    if (Text* text = headerText.Get()) text->text = CountdownText(n);
}

void GameManager::ShowControllerPanel() {
    // A scene without the controller panel (a dedicated server) still counts down.
    if (GameObject* panel = world().FindWithTag(k_ControllerTag)) {
        ControllerPanel = panel;
        log::Info(panel->name());
        SetFirstChildActive(*panel, true);
    }
}

void GameManager::activePanel() {
    ShowControllerPanel();
    if (!isServer()) return;
    if (routine_) StopRoutine(routine_);
    routine_ = StartRoutine(RunCountdown());
}

Routine GameManager::RunCountdown() {
    for (int32_t n = static_cast<int32_t>(roman.size()); n >= 1; --n) {
        countdown = n;
        Show(n);
        co_await Wait(1);
    }
    countdown = 0;
    Show(0);
    routine_ = 0;
    SetZombieOn(true);
    if (!zombie.empty()) log::Info("countdown over: " + zombie + " is on");
    onCountdownEnded.Invoke();
}

void GameManager::ResetCountdown() {
    if (!RequireServer("GameManager.ResetCountdown")) return;
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    countdown = 0;
    Show(0);
    SetZombieOn(false);
}

void GameManager::Update() {
    if (isServer()) {
        // The monster waits for the end of the first countdown. Switched off here rather than
        // when the server starts, so that it has started and knows its home.
        if (!zombieParked_ && !countingDown()) SetZombieOn(false);
        zombieParked_ = true;
        return;
    }
    // Clients follow the server's numeral; the server shows its own as it sets it.
    if (countdown.get() == shown_) return;
    const bool starting = shown_ == 0;
    Show(countdown.get());
    if (starting && countdown.get() != 0) ShowControllerPanel();
}

void GameManager::deactivePanel() {
    ControllerPanel = world().FindWithTag(k_ControllerTag);
    GameObject* panel = ControllerPanel.Get();
    if (!panel) return;
    log::Info("really");
    SetFirstChildActive(*panel, false);
}

void GameManager::FindControlGroups() {
    if (!controlls.empty()) return;
    // Hidden groups count too: the first switch may come while they are off.
    world().ForEachObject([&](GameObject& object) {
        if (object.CompareTag(k_ControlGroupTag) && !object.isBeingDestroyed())
            controlls.push_back(&object);
    });
}

void GameManager::activecontrol() {
    FindControlGroups();
    for (const Ref<GameObject>& group : controlls)
        if (GameObject* g = group.Get()) g->SetActive(!g->activeSelf());
}

void GameManager::deactivecontroll() {
    FindControlGroups();
    log::Info(std::to_string(controlls.size()));
    for (const Ref<GameObject>& group : controlls) {
        log::Info("what ?");
        if (GameObject* g = group.Get()) g->SetActive(false);
    }
}

}  // namespace survival
