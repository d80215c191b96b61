#pragma once
// Plays one bot's local player with scripted input through the real prediction: it picks a
// lane of open ground leading away from where it spawned, walks out along it, then patrols the
// lane, running, turning at its ends and jumping now and then. A cheating pilot also makes
// moves the server must refuse, and counts the resets that answer them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace survival {

class Player;
class PlayerMovement;
class ScriptedInput;
class Transform;
class World;

/// Sets the movement axes that turn `body` towards `target` and walk it there, turning on the
/// spot while it is more than `turnOnTheSpot` degrees off its bearing. Returns whether it walks
/// (rather than turns or stands); `arrived` tells it is within half a metre.
bool SteerTowards(ScriptedInput& input, const Transform& body, const Vec3& target,
                  float turnOnTheSpot, bool& arrived);
/// Lets go of the movement axes.
void StandStill(ScriptedInput& input);

enum class BotCheat {
    None,
    /// Walks and runs three times too fast for a moment.
    Speed,
    /// Jumps a few metres ahead within one step.
    Teleport,
    /// Walks off the edge of the world to die out of the zone, then moves while dead.
    DeadMove,
    /// Takes off into the air for a moment, rising and crossing the ground far faster than
    /// any jump.
    Fly,
};

/// "speed", "teleport", "dead-move" or "fly"; nullopt for anything else.
std::optional<BotCheat> ParseBotCheat(const std::string& text);

/// The lanes the bots of one process have taken: they spread without having to see each
/// other first. Bots of other processes are only seen.
struct BotLanes {
    struct Taken {
        Vec3 start{0, 0, 0};
        Vec3 direction{0, 0, 1};
    };
    std::map<int, Taken> byBot;
    /// Bots of a process may run on several threads.
    std::mutex mutex;
};

struct BotStats {
    /// Moves the prediction produced (one per physics step in the world).
    int64_t moves = 0;
    /// Resets the server sent this bot (a new route).
    int resets = 0;
    /// Cheating moments, and how many of them a reset answered.
    int cheats = 0;
    int refused = 0;
    Vec3 position{0, 0, 0};
};

class BotPilot {
  public:
    /// `number` spreads bots over the lanes when nothing else tells them apart.
    BotPilot(World& world, ScriptedInput& input, BotCheat cheat, int number,
             std::shared_ptr<BotLanes> lanes);
    ~BotPilot();
    BotPilot(const BotPilot&) = delete;
    /// World time at which the bot leaves (negative: not known); it stops cheating in time
    /// for every cheat's reset to arrive before.
    double leavesAt = -1;
    BotPilot& operator=(const BotPilot&) = delete;

    /// Once per frame, before the world's tick: looks at the local player and sets the input.
    void Update();
    /// Where the pilot says what it does (once on its lane, it says "patrolling").
    std::function<void(const std::string&)> print;
    const BotStats& stats() const { return stats_; }

  private:
    enum class Phase { Waiting, Transit, Patrol, GoingOut, Dead, Idle };

    struct Lane {
        Vec3 start{0, 0, 0};
        Vec3 direction{0, 0, 1};
        /// Patrol between these distances from the start.
        float near = 0;
        float far = 0;
        /// On the way to `entry` first: the lane belongs to another start position.
        bool joining = false;
        Vec3 entry{0, 0, 0};
    };

    void Begin(Player& player, PlayerMovement& movement);
    /// True when the bot has walked nowhere for a while (caught on a corner of the scenery).
    bool Stuck();
    /// Whether the bot got stuck going `direction` from about `start` before.
    bool Blocked(const Vec3& start, const Vec3& direction) const;
    /// Chooses a lane from `from` (or, with `otherStarts`, another start position), for a
    /// patrol or over the edge of the world (leaving the zone); nullopt when no direction is
    /// open.
    std::optional<Lane> ChooseLane(const Vec3& from, bool leaveZone, bool otherStarts);
    /// How far the lane from `from` along `direction` is open, up to `length`; with `toEdge`,
    /// the distance to the edge of the ground it reaches (nullopt when it reaches none).
    std::optional<float> OpenLength(const Vec3& from, const Vec3& direction, float length,
                                    bool toEdge) const;
    /// Whether the straight walk from `from` to `to` is open and keeps clear of the start
    /// positions `starts` (the first, where the walk begins, excepted): someone may appear
    /// there at any time.
    bool CanWalkOver(const Vec3& from, const Vec3& to, const std::vector<Vec3>& starts) const;
    /// Degrees between `direction` and the nearest other player or taken lane, as seen from
    /// `from`.
    float Separation(const Vec3& from, const Vec3& direction) const;
    /// Walks towards `target`, turning on the spot while more than `turnOnTheSpot` degrees
    /// off its bearing. True on arrival.
    bool Steer(const Vec3& target, bool run, float turnOnTheSpot);
    void Stand();
    void SetRunning(bool run);
    void Patrol();
    void Cheat();
    void MoveWhileDead();
    void EndCheat();
    /// One frame of the fly cheat: the body is carried up and ahead.
    void Fly(float frame);
    void NoteCheat(double nextAfter);
    bool TooLateToCheat() const;
    void NoteResets();
    Vec3 LanePoint(float distance) const;

    World& world_;
    ScriptedInput& input_;
    BotCheat cheat_;
    int number_;
    std::shared_ptr<BotLanes> lanes_;
    std::mt19937 random_;
    BotStats stats_;

    Ref<Player> player_;
    Ref<PlayerMovement> movement_;
    Phase phase_ = Phase::Waiting;
    Lane lane_;
    bool outward_ = true;
    uint8_t route_ = 0;
    double now_ = 0;
    double nextRunToggle_ = 0;
    bool running_ = false;
    bool shiftHeld_ = false;
    /// Walking straight at its target this frame (not turning on the spot or standing).
    bool walking_ = false;
    double nextJump_ = 0;
    double lastJump_ = -1e9;
    double nextCheat_ = 0;
    double cheatUntil_ = -1;
    bool flying_ = false;
    double lastFrame_ = 0;
    double lastCheat_ = -1e9;
    bool cheatAnswered_ = true;
    double diedAt_ = 0;
    double aliveSince_ = 0;
    /// Where and when the bot was last seen getting anywhere; stuck for long, it chooses again.
    Vec3 progressFrom_{0, 0, 0};
    double progressAt_ = 0;
    /// Ways the bot got stuck on, from where: never chosen again.
    std::vector<std::pair<Vec3, Vec3>> blocked_;
    float normalWalkSpeed_ = 0;
    float normalRunSpeed_ = 0;
};

}  // namespace survival
