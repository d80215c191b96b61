#pragma once
// The last-survivor round of a world, on the server: once `minPlayers` are online it resets
// the world (zone, monsters, players) and starts the countdown; when that ends the zone
// shrinks to `finalZoneFraction` of its size over `roundLength`; when one player of the round
// is left alive (or none) the winner is announced as an information line to everyone online,
// and after `pauseAfterRound` the next round starts. Players who die are out until the next
// round, even once they respawn; players who come in during a round wait for the next.
// With `minPlayers` 0 there are no rounds and the zone and the monsters are left alone.
//
// Wire layout: dirty bit 0 `phase` (int32, MatchPhase), bit 1 `round` (int32), bit 2
// `zoneRadius` (float, the zone's radius in the world now).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class BattleRoyaleSphere;
class GameManager;
class Player;

enum class MatchPhase : int32_t { Off = 0, Waiting, Countdown, Running, Over };

/// "off", "waiting", "countdown", "running" or "over".
const char* PhaseName(MatchPhase phase);

class MatchRound : public NetworkComponentNonAlloc {
  public:
    /// Players online before a round starts; 0 turns rounds off.
    int32_t minPlayers = 0;
    /// Seconds over which the zone shrinks to its final size.
    float roundLength = 120;
    /// The zone's final size as a share of its size at the start of the round.
    float finalZoneFraction = 0.1f;
    /// Seconds between the announcement of the winner and the next round.
    float pauseAfterRound = 8;

    SyncVar<int32_t> phase{*this, static_cast<int32_t>(MatchPhase::Off)};
    /// The round being played or last played; 0 before the first.
    SyncVar<int32_t> round{*this, 0};
    SyncVar<float> zoneRadius{*this, 0.0f};

    template <class V>
    void Fields(V& v) {
        v("minPlayers", minPlayers);
        v("roundLength", roundLength);
        v("finalZoneFraction", finalZoneFraction);
        v("pauseAfterRound", pauseAfterRound);
    }

    MatchPhase currentPhase() const { return static_cast<MatchPhase>(phase.get()); }
    /// Server: the names of the players of the running round still alive.
    std::vector<std::string> Survivors() const;

  protected:
    void Update() override;

  private:
    void UpdateServer();
    void StartRound();
    void BeginPlay();
    void EndRound();
    /// Zone back to its first size, monsters home and alive, every player at a start position
    /// with every energy full (the dead through their own respawn).
    void ResetWorld();
    void ResetMonsters();
    void ResetPlayers();
    void ShrinkZone();
    void Announce(const std::string& line);
    BattleRoyaleSphere* zone() const;
    GameManager* manager() const;
    std::size_t OnlineCount() const;

    bool initialised_ = false;
    Vec3 zoneStartScale_{1, 1, 1};
    double playSince_ = 0;
    double overUntil_ = 0;
    std::size_t startedWith_ = 0;
    std::vector<Ref<Player>> participants_;
};

class ComponentRegistry;
/// Registers GameManager and MatchRound.
void RegisterMatchComponents(ComponentRegistry& registry);

}  // namespace survival
