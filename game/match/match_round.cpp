/*
 * Runs the rounds of a match as a state machine that the server steps once per Update; elsewhere
 * Update does nothing and the synced phase, round and radius are all that arrives. UpdateServer
 * picks the step from the phase: StartRound resets the world and starts GameManager's countdown,
 * BeginPlay enlists the living when that ends, and EndRound announces the result and opens the
 * pause. The participant list, the starting head count and the zone's first scale carry the round
 * from one step to the next.
 */
#include "game/match/match_round.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/chat/player_chat.h"
#include "game/match/game_manager.h"
#include "game/monsters/monster.h"
#include "game/player/player.h"
#include "game/player/player_respawning.h"
#include "game/survival/battle_royale_sphere.h"
#include "game/survival/death_behaviours.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

// A player without Health counts as dead, so BeginPlay doesn't enlist them.
bool Alive(const Player& player) {
    const Health* health = player.health();
    return health && health->current() > 0;
}

}  // namespace

const char* PhaseName(MatchPhase phase) {
    switch (phase) {
        case MatchPhase::Off:
            return "off";
        case MatchPhase::Waiting:
            return "waiting";
        case MatchPhase::Countdown:
            return "countdown";
        case MatchPhase::Running:
            return "running";
        case MatchPhase::Over:
            return "over";
    }
    return "off";
}

BattleRoyaleSphere* MatchRound::zone() const {
    return world().FindObjectOfType<BattleRoyaleSphere>();
}

// Looks on this component's own object, so the countdown used is that of the GameManager beside
// it.
GameManager* MatchRound::manager() const {
    return GetComponent<GameManager>();
}

std::size_t MatchRound::OnlineCount() const {
    std::size_t count = 0;
    for (const auto& entry : world().Registry<OnlinePlayers>().players)
        if (entry.second.Get()) ++count;
    return count;
}

// Empty outside a running round, since BeginPlay fills the list and EndRound clears it.
std::vector<std::string> MatchRound::Survivors() const {
    std::vector<std::string> names;
    for (const Ref<Player>& ref : participants_)
        if (const Player* player = ref.Get(); player && Alive(*player))
            names.push_back(player->name());
    return names;
}

void MatchRound::Update() {
    if (isServer()) UpdateServer();
}

void MatchRound::UpdateServer() {
    // Comes before the initialisation, so the zone keeps its own shrinking for as long as rounds
    // are off.
    if (minPlayers <= 0) return;
    if (!initialised_) {
        initialised_ = true;
        // Taken once, before the first ShrinkZone; a later reading could take a shrunken zone for
        // the full size.
        if (BattleRoyaleSphere* z = zone()) {
            zoneStartScale_ = z->transform().localScale();
            // The round sets the zone's size; it must not shrink on its own as well.
            z->shrinkSpeed = 0;
        }
        phase = static_cast<int32_t>(MatchPhase::Waiting);
    }
    if (const BattleRoyaleSphere* z = zone()) zoneRadius = z->worldRadius();

    switch (currentPhase()) {
        case MatchPhase::Off:
        case MatchPhase::Waiting:
            // minPlayers is above 0 here, so the cast to unsigned can't wrap.
            if (OnlineCount() >= static_cast<std::size_t>(minPlayers)) StartRound();
            break;
        case MatchPhase::Countdown: {
            const GameManager* countdown = manager();
            // Without a manager there is nothing to wait for, and play begins on the update after
            // StartRound.
            if (!countdown || !countdown->countingDown()) BeginPlay();
            break;
        }
        case MatchPhase::Running: {
            // Must come before the end check: EndRound restores the full scale, which a later
            // shrink would undo.
            ShrinkZone();
            // Once dead, out of this round, even after a respawn.
            std::erase_if(participants_, [](const Ref<Player>& ref) {
                // A player whose reference no longer resolves drops out just like a dead one.
                const Player* player = ref.Get();
                return !player || !Alive(*player);
            });
            const std::size_t alive = participants_.size();
            // Started with 3, the round ends when 1 is left; started with 1, it goes on until that
            // player dies. Started with none, it ends on its first running update.
            if (alive == 0 || (startedWith_ > 1 && alive == 1)) EndRound();
            break;
        }
        case MatchPhase::Over:
            if (time().time() < overUntil_) break;
            if (OnlineCount() >= static_cast<std::size_t>(minPlayers))
                StartRound();
            else
                phase = static_cast<int32_t>(MatchPhase::Waiting);
            break;
    }
}

// The reset has to precede activePanel, because ResetCountdown stops whatever countdown is
// running. The other way round, the new countdown would be cancelled and play would begin on the
// next update.
void MatchRound::StartRound() {
    ResetWorld();
    round = round.get() + 1;
    phase = static_cast<int32_t>(MatchPhase::Countdown);
    Announce("round " + std::to_string(round.get()) + " starts");
    if (GameManager* countdown = manager()) countdown->activePanel();
}

// Enlists at the end of the countdown, so players who joined during it take part and those who
// died during it don't.
void MatchRound::BeginPlay() {
    participants_.clear();
    for (const auto& entry : world().Registry<OnlinePlayers>().players)
        if (Player* player = entry.second.Get(); player && Alive(*player))
            participants_.push_back(player);
    startedWith_ = participants_.size();
    playSince_ = time().time();
    phase = static_cast<int32_t>(MatchPhase::Running);
    log::Info("round " + std::to_string(round.get()) + " started with " +
              std::to_string(startedWith_) + " player(s)");
}

void MatchRound::EndRound() {
    // Read before the list is cleared. The end check lets at most one participant through, so the
    // front name is the sole winner.
    const std::vector<std::string> left = Survivors();
    const std::string number = std::to_string(round.get());
    Announce(left.empty() ? "round " + number + ": nobody survived"
                          : "round " + number + " won by " + left.front());
    participants_.clear();
    // The pause is safe for everyone, the respawned included.
    if (BattleRoyaleSphere* z = zone()) z->transform().SetLocalScale(zoneStartScale_);
    overUntil_ = time().time() + pauseAfterRound;
    phase = static_cast<int32_t>(MatchPhase::Over);
}

// Works from the starting scale and the elapsed time, not from the current scale, so the update
// rate doesn't affect the result. With a fraction of 0.1 and a length of 120, the factor is about
// 0.32 after 60 seconds and 0.1 from 120 on. A length of 0 or less goes straight to the final
// size.
void MatchRound::ShrinkZone() {
    BattleRoyaleSphere* z = zone();
    if (!z) return;
    // Exponential like the zone's own shrinking, and held at the final size once there.
    const double share =
        roundLength > 0 ? std::min(1.0, (time().time() - playSince_) / roundLength) : 1.0;
    // A fraction of 1 keeps the zone at full size; 0 collapses it as soon as any time has passed,
    // since 0 to any positive power is 0.
    const float fraction = std::clamp(finalZoneFraction, 0.0f, 1.0f);
    const float factor = static_cast<float>(std::pow(fraction, share));
    z->transform().SetLocalScale(zoneStartScale_ * factor);
}

void MatchRound::ResetWorld() {
    if (BattleRoyaleSphere* z = zone()) z->transform().SetLocalScale(zoneStartScale_);
    if (GameManager* countdown = manager()) countdown->ResetCountdown();
    ResetMonsters();
    ResetPlayers();
}

void MatchRound::ResetMonsters() {
    for (Monster* monster : world().FindObjectsOfType<Monster>()) {
        if (!monster->isServer()) continue;
        if (auto* respawn = monster->GetComponent<OnDeathRespawn>()) {
            // A monster that is dying or gone comes back now instead of later.
            respawn->CancelInvoke("Disappear");
            // Both pending calls are cancelled before the direct Reappear, or they could still
            // fire during the new round.
            respawn->CancelInvoke("Reappear");
            respawn->Reappear();
        } else {
            // Without OnDeathRespawn there is no Reappear to call, so the energies are filled
            // directly.
            for (Energy* energy : monster->gameObject().GetComponents<Energy>())
                energy->SetCurrent(energy->max());
        }
        monster->SetTarget(nullptr);
        monster->OnRespawn();
    }
}

void MatchRound::ResetPlayers() {
    std::vector<Ref<Player>> players;
    // Copies the references first, so a respawn that changes the registry can't upset the loop,
    // and a player gone by their turn is skipped.
    for (const auto& entry : world().Registry<OnlinePlayers>().players)
        players.push_back(entry.second);
    for (const Ref<Player>& ref : players) {
        Player* player = ref.Get();
        PlayerRespawning* respawning = player ? player->respawning() : nullptr;
        if (!respawning) continue;
        // The dead go through their whole respawn (their kit comes back); the living keep
        // what they carry and only go back to a start with every energy full.
        if (Alive(*player))
            respawning->OnRespawn();
        else
            respawning->onRespawn.Invoke();
    }
}

void MatchRound::Announce(const std::string& line) {
    log::Info(line);
    PlayerChat::SendGlobalMessage(world(), line);
}

void RegisterMatchComponents(ComponentRegistry& registry) {
    // Only GameManager's panel and control switches are registered as operations; MatchRound has
    // none, as its Update drives it.
    registry.Register<GameManager>("GameManager")
        .Operation<&GameManager::activePanel>("activePanel")
        .Operation<&GameManager::deactivePanel>("deactivePanel")
        .Operation<&GameManager::activecontrol>("activecontrol")
        .Operation<&GameManager::deactivecontroll>("deactivecontroll");
    registry.Register<MatchRound>("MatchRound");
}

}  // namespace survival
