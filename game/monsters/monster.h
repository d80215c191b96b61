#pragma once
// A server-driven creature: it wanders around its home, takes players that come near or hit it
// as targets, chases them over the navigation mesh, strikes at a fixed interval, gives up when
// led too far from home, dies and comes back. The state machine runs on the server every frame;
// clients get the state and the target and only turn and animate from them.
//
// Wire layout (Entity adds none): dirty bit 0 is `state` (string), dirty bit 1 is `_target`
// (uint32 net id, 0 for none). Observer call RpcOnAttackStarted, no arguments.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/child_components.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "engine/ui/gui_drawer.h"
#include "game/survival/entity.h"

namespace survival {

class AudioSource;
class Camera;
class NavMeshAgent;
class NetworkIdentity;

class Monster : public Entity, public GuiDrawer {
  public:
    Monster();

#ifdef NDEBUG
    static constexpr bool k_DebugBuild = false;
#else
    static constexpr bool k_DebugBuild = true;
#endif
    /// The debug box, pixels, with its top left at the collider centre's screen point.
    static constexpr Vec2 k_DebugBoxSize{150, 120};
    /// A new destination closer than this to the one being walked to is not given (metres).
    static constexpr float k_DestinationTolerance = 0.5f;

    /// Agent speed when wandering or going home.
    float walkSpeed = 1;
    /// Agent speed when chasing.
    float runSpeed = 5;
    /// Chance per second of starting a random walk while idle.
    float moveProbability = 0.1f;
    /// Radius around the start position for random walks.
    float moveDistance = 10;
    /// How far from home a target may be before the monster gives up.
    float followDistance = 20;
    /// Share of `attackRange` within which a moving monster stops to attack.
    float attackToMoveRangeRatio = 0.5f;
    float attackRange = 2;
    /// Seconds from the start of an attack until it hits.
    float attackInterval = 0.5f;
    /// Network time when the current attack hits.
    double attackEndTime = 0;
    /// Clip played on clients when an attack starts; empty for none.
    std::string attackSound;
    /// Lets a target that steps out of range during the wind-up escape the hit.
    bool allowKiting = false;
    /// Opacity of the debug overlay by camera distance.
    Curve debugVisibilityCurve{{{0, 0.3f}, {15, 0.3f}, {20, 0}}};
    /// Seed of the wander rolls; 0 seeds from the system's entropy.
    uint32_t seed = 0;

    /// "IDLE", "MOVING", "ATTACKING" or "DEAD".
    SyncVar<std::string> state{*this, "IDLE"};
    /// Net id of the target's object; 0 for none.
    SyncVar<uint32_t> _target{*this, 0};

    template <class V>
    void Fields(V& v) {
        v("walkSpeed", walkSpeed);
        v("runSpeed", runSpeed);
        v("moveProbability", moveProbability);
        v("moveDistance", moveDistance);
        v("followDistance", followDistance);
        v("attackToMoveRangeRatio", attackToMoveRangeRatio);
        v("attackRange", attackRange);
        v("attackInterval", attackInterval);
        v("attackSound", attackSound);
        v("allowKiting", allowKiting);
        v("debugVisibilityCurve", debugVisibilityCurve.keys);
        v("seed", seed);
    }

    /// The entity on the object `_target` names, or none (also while this side does not know
    /// that object).
    Entity* target() const;
    void SetTarget(Entity* entity);
    /// Home of the monster: where it started.
    const Vec3& startPosition() const {
        return startPosition_;
    }
    NavMeshAgent* agent() const;

    /// Server, on the health's onEmpty.
    void OnDeath();
    /// Server, on OnDeathRespawn.onRespawn.
    void OnRespawn();
    /// Server, on the combat's onServerReceivedDamage: turns on the attacker.
    void OnReceivedDamage(Entity* attacker, int32_t damage);
    /// Server: considers `entity` as a target.
    void OnAggro(Entity* entity);
    /// A living player, while this monster lives.
    bool CanAttack(const Entity* entity) const;

    /// Observer call: an attack has started (plays the attack sound).
    void RpcOnAttackStarted();

    /// The lines of the debug box.
    std::vector<std::string> DebugLines() const;
    /// Draws the debug box as `camera` sees it, while showDebugGUI is on, whatever the build.
    void DrawDebug(GuiSurface& gui, const Camera& camera) const;
    void OnGUI(GuiSurface& gui) override;

    // --- the state machine, public for tests ---
    std::string UpdateServer_IDLE();
    std::string UpdateServer_MOVING();
    std::string UpdateServer_ATTACKING();
    std::string UpdateServer_DEAD();
    std::string UpdateServer(const std::string& current);

    bool EventTargetDisappeared() const;
    bool EventTargetDied() const;
    bool EventTargetTooFarToAttack() const;
    bool EventTargetTooFarToFollow() const;
    bool EventAggro() const;
    bool EventAttackFinished() const;
    bool EventMoveEnded() const;
    bool EventTargetInRangeButNotReachable() const;
    bool IsMoving() const;

  protected:
    void Awake() override;
    void Start() override;
    void OnStartServer() override;
    void Update() override;
    void LateUpdate() override;

  private:
    bool IsWorthUpdating() const;
    double NetworkTime() const;
    Vec3 TargetClosestPoint() const;
    bool TargetReachable() const;
    /// The same for `t`, the present target as the caller found it.
    bool TargetReachable(const Entity* t) const;
    /// Gives the agent a destination, moved onto the mesh first; none when it is off the mesh.
    bool MoveTo(const Vec3& destination, float speed, float stoppingDistance);
    void GoHome();
    void Chase();
    void StartAttack();
    void Wander();
    void StopAgent();
    void LookAtY(const Vec3& position);

    mutable Ref<NavMeshAgent> agent_;
    mutable Ref<NetworkIdentity> targetIdentity_;
    mutable Ref<Entity> targetEntity_;
    Vec3 startPosition_{0, 0, 0};
    std::mt19937 random_;
    bool startChecked_ = false;
    /// TargetReachable's last answer, which holds while nothing in the world moves within the
    /// same fixed step: each player in the aggro sphere asks it again in the step's trigger
    /// calls, up to six rays each time.
    struct Reach {
        const Entity* target = nullptr;
        uint64_t frame = 0;
        double fixedTime = -1;
        uint64_t transforms = 0;
        float range = 0;
        bool reachable = false;
    };
    mutable Reach lastReach_;
    ChildComponents<Animator> animators_;
};

/// On a trigger volume: passes the entities that come near to its monster.
class AggroArea : public Component {
  public:
    Monster* owner() const;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

  private:
    struct Seen {
        const Collider* key = nullptr;
        ObjectId object;
        Ref<Entity> entity;  // none for a collider without an entity
        /// Only players are ever targets: anything else need not be passed on.
        bool player = false;
    };
    void Report(Collider& other);
    const Seen& SeenOf(Collider& other);
    mutable Ref<Monster> owner_;
    /// The entity found above each collider met, sorted by collider, since every physics
    /// step reports them all again while they stay.
    std::vector<Seen> seen_;
};

class ComponentRegistry;
/// Registers Monster, AggroArea and NetworkNavMeshAgent with their event operations.
void RegisterMonsterComponents(ComponentRegistry& registry);

}  // namespace survival
