/*
 * Runs a creature's state machine on the server and shows its result on clients. Each server frame
 * `Update` drops a target that is gone or hidden, then hands the current state to `UpdateServer`,
 * whose handlers test the Event predicates in a fixed order, act through the navigation agent or
 * combat, and return the next state. Targets come from outside that loop through `OnAggro`, fed by
 * the trigger volume and by damage taken. The agent's path steers the machine too: a handler may
 * only ask for a path and leave the change of state to a later frame that finds it.
 */
#include "game/monsters/monster.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/physics/collider.h"
#include "engine/presentation/camera.h"
#include "engine/ui/gui_surface.h"
#include "game/common/extensions.h"
#include "game/common/utils.h"
#include "game/monsters/network_nav_mesh_agent.h"
#include "game/player/player.h"
#include "game/session/session_manager.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"

namespace survival {

namespace {
const char* Bool(bool value) {
    return value ? "True" : "False";
}
/// How far from a wander or chase point the mesh is searched for a point to walk to.
constexpr float kProjectionDistance = 2.0f;
}  // namespace

Monster::Monster() {
    RegisterObserverCall<&Monster::RpcOnAttackStarted>("RpcOnAttackStarted");
}

void Monster::Awake() {
    // A fixed seed gives the same sequence of rolls on every run. The idle roll and the wander
    // points share this generator, so an extra draw anywhere shifts those that follow.
    if (seed != 0) {
        random_.seed(seed);
    } else {
        std::random_device device;
        random_.seed(device());
    }
}

void Monster::Start() {
    startPosition_ = transform().position();
}

void Monster::OnStartServer() {
    if (Combat* c = combat())
        c->onServerReceivedDamage.AddListener(lifetime(), [this](Entity* attacker, int32_t damage) {
            OnReceivedDamage(attacker, damage);
        });
}

NavMeshAgent* Monster::agent() const {
    return Part(agent_);
}

// The synced id is what counts and the entity is looked up from it, so server and client each
// resolve the target in their own table of spawned objects. A host asks the server's table. An id
// that finds nothing reads as no target.
Entity* Monster::target() const {
    const uint32_t id = _target.get();
    if (id == 0 || !identity()) return nullptr;
    NetworkIdentity* found = nullptr;
    if (NetworkServer* server = identity()->server())
        found = server->FindSpawned(id);
    else if (NetworkClient* client = identity()->client())
        found = client->FindSpawned(id);
    if (!found) return nullptr;
    // The same identity keeps its entity: only the search for it is saved.
    if (targetIdentity_.Get() != found) {
        targetIdentity_ = found;
        targetEntity_ = found->GetComponent<Entity>();
    }
    return targetEntity_.Get();
}

void Monster::SetTarget(Entity* entity) {
    const NetworkIdentity* id = entity ? entity->identity() : nullptr;
    _target = id ? id->netId() : 0u;
}

double Monster::NetworkTime() const {
    if (identity())
        if (NetworkServer* server = identity()->server()) return server->networkTime();
    return time().time();
}

// --- server-side reactions ---

void Monster::OnDeath() {
    if (!RequireServer("Monster.OnDeath")) return;
    state = "DEAD";
    // `UpdateServer_DEAD` does not touch the agent, so a walk under way has to be ended here.
    StopAgent();
    SetTarget(nullptr);
}

// `UpdateServer_DEAD` keeps returning DEAD, so the way back to life is the change of state made
// here. The target needs no clearing, since `OnDeath` has done it.
void Monster::OnRespawn() {
    if (!RequireServer("Monster.OnRespawn")) return;
    if (NavMeshAgent* a = agent()) a->Warp(startPosition_);
    state = "IDLE";
}

void Monster::OnReceivedDamage(Entity* attacker, int32_t /*damage*/) {
    if (!RequireServer("Monster.OnReceivedDamage")) return;
    OnAggro(attacker);
}

bool Monster::CanAttack(const Entity* entity) const {
    if (!entity || !dynamic_cast<const Player*>(entity)) return false;
    const Health* theirs = entity->health();
    const Health* mine = health();
    return theirs && theirs->current() > 0 && mine && mine->current() > 0;
}

void Monster::OnAggro(Entity* entity) {
    if (!isServer()) return;
    if (!entity || !CanAttack(entity)) return;
    Entity* current = target();
    if (!current) {
        SetTarget(entity);
        return;
    }
    if (current == entity) return;
    const Vec3 here = transform().position();
    const float oldDistance = math::Distance(here, current->transform().position());
    const float newDistance = math::Distance(here, entity->transform().position());
    // A newcomer must be clearly nearer to take over, which keeps the target from flipping between
    // two players at similar distances: with the present target 10 metres away, one at 7.9 wins
    // and one at 8.5 does not.
    if (0.8f * oldDistance > newDistance) {
        SetTarget(entity);
        return;
    }
    const Collider* mine = collider();
    const Collider* newcomer = entity->collider();
    // A newcomer that is not near enough still wins when it can be reached and the present target
    // cannot.
    if (mine && newcomer && current->collider() && !TargetReachable(current) &&
        Utils::IsReachableVertically(*mine, *newcomer, attackRange))
        SetTarget(entity);
}

// --- predicates ---

Vec3 Monster::TargetClosestPoint() const {
    const Entity* t = target();
    if (!t) return transform().position();
    const Collider* c = t->collider();
    return c ? c->ClosestPoint(transform().position()) : t->transform().position();
}

bool Monster::TargetReachable() const {
    return TargetReachable(target());
}

bool Monster::TargetReachable(const Entity* t) const {
    // These values form the cache key: a change of target, frame, fixed step, transforms or range
    // forces a new test. Another input to the test would have to join the key, or old answers
    // would be served.
    const Reach now{t, time().frameCount(), time().fixedTime(), world().transformVersion(),
                    attackRange};
    Reach& last = lastReach_;
    if (t && last.target == now.target && last.frame == now.frame &&
        last.fixedTime == now.fixedTime && last.transforms == now.transforms &&
        last.range == now.range)
        return last.reachable;
    const Collider* mine = collider();
    const Collider* theirs = t ? t->collider() : nullptr;
    last = now;
    last.reachable = mine && theirs && Utils::IsReachableVertically(*mine, *theirs, attackRange);
    return last.reachable;
}

bool Monster::EventTargetDisappeared() const {
    return target() == nullptr;
}

bool Monster::EventTargetDied() const {
    const Entity* t = target();
    return t && t->health() && t->health()->current() == 0;
}

bool Monster::EventTargetTooFarToAttack() const {
    const Entity* t = target();
    if (!t) return false;
    const Collider* mine = collider();
    const Collider* theirs = t->collider();
    if (!mine || !theirs)
        return math::Distance(transform().position(), t->transform().position()) > attackRange;
    return Utils::ClosestDistance(*mine, *theirs) > attackRange;
}

// The limit runs from home to the target, not from the monster to it: with 20, a player 21 metres
// from home is given up even when the monster stands beside him.
bool Monster::EventTargetTooFarToFollow() const {
    return target() && math::Distance(startPosition_, TargetClosestPoint()) > followDistance;
}

bool Monster::EventAggro() const {
    const Entity* t = target();
    return t && t->health() && t->health()->current() > 0;
}

bool Monster::EventAttackFinished() const {
    return NetworkTime() >= attackEndTime;
}

bool Monster::EventMoveEnded() const {
    return state.get() == "MOVING" && !IsMoving();
}

bool Monster::IsMoving() const {
    const NavMeshAgent* a = agent();
    if (!a) return false;
    // A path still being computed counts as moving; otherwise `EventMoveEnded` could drop the
    // monster to IDLE just after it was sent off.
    return a->pathPending() || a->remainingDistance() > a->stoppingDistance ||
           a->velocity() != Vec3(0);
}

bool Monster::EventTargetInRangeButNotReachable() const {
    return target() && !EventTargetTooFarToAttack() && !TargetReachable();
}

// --- actions ---

bool Monster::MoveTo(const Vec3& destination, float speed, float stoppingDistance) {
    NavMeshAgent* a = agent();
    if (!a) return false;
    // A point off the mesh is never handed to the agent: it would keep searching for it.
    const NavMesh* mesh = NavMesh::Find(world());
    const std::optional<Vec3> onMesh =
        mesh ? mesh->SamplePosition(destination, kProjectionDistance) : std::nullopt;
    if (!onMesh) return false;
    // A chase renews its point every frame; one that has hardly moved keeps the path, so the
    // clients are not sent a new destination each frame.
    if ((a->hasPath() || a->pathPending()) && a->speed == speed &&
        a->stoppingDistance == stoppingDistance &&
        math::Distance(a->destination(), *onMesh) < k_DestinationTolerance)
        return true;
    // The tolerance is measured from the agent's own destination, not from the last request, so
    // small steps add up: a target moving 0.2 metres a frame in a line is skipped at 0.2 and 0.4
    // and followed at 0.6.
    a->speed = speed;
    a->stoppingDistance = stoppingDistance;
    return a->SetDestination(*onMesh);
}

void Monster::GoHome() {
    // Cleared before walking, so that the next frame's predicates find no target and do not turn
    // the way home into a chase.
    SetTarget(nullptr);
    MoveTo(startPosition_, walkSpeed, 0);
}

void Monster::Chase() {
    MoveTo(TargetClosestPoint(), runSpeed, 0);
}

void Monster::StartAttack() {
    attackEndTime = NetworkTime() + attackInterval;
    CallObservers<&Monster::RpcOnAttackStarted>();
}

void Monster::Wander() {
    std::uniform_real_distribution<float> unit(-1, 1);
    float x, y;
    // Points outside the unit circle are rolled again, which spreads the rest evenly over the
    // disc. (0.9, 0.9) sums to 1.62 and is dropped; (0.6, 0.5) sums to 0.61 and, with
    // `moveDistance` 10, lies 6 and 5 metres from home along x and z.
    do {
        x = unit(random_);
        y = unit(random_);
    } while (x * x + y * y > 1);
    MoveTo(startPosition_ + Vec3(x * moveDistance, 0, y * moveDistance), walkSpeed, 0);
}

void Monster::StopAgent() {
    if (NavMeshAgent* a = agent()) Extensions::ResetMovement(*a);
}

void Monster::LookAtY(const Vec3& position) {
    NetworkNavMeshAgent::TurnAboutY(transform(), position);
}

// --- states ---

std::string Monster::UpdateServer_IDLE() {
    const NavMeshAgent* a = agent();
    if (a && a->pathPending()) return "IDLE";
    if (a && a->hasPath()) return "MOVING";
    if (EventTargetDied()) {
        SetTarget(nullptr);
        return "IDLE";
    }
    if (EventTargetTooFarToFollow()) {
        GoHome();
        return "IDLE";
    }
    if (EventTargetTooFarToAttack() || EventTargetInRangeButNotReachable()) {
        Chase();
        // Staying in IDLE is enough: the next frame finds the path and goes to MOVING, and if none
        // could be set the chase is tried again.
        return "IDLE";
    }
    if (EventAggro()) {
        StartAttack();
        return "ATTACKING";
    }
    std::uniform_real_distribution<float> unit(0, 1);
    // Scaling by the frame time keeps the rate independent of the frame rate: at 0.1 per second
    // and 0.02 seconds a frame, each roll succeeds with a chance of 0.002.
    if (unit(random_) <= moveProbability * time().deltaTime()) {
        Wander();
        // When no walkable point was found, a resting agent makes `EventMoveEnded` true and the
        // next frame returns to IDLE.
        return "MOVING";
    }
    return "IDLE";
}

std::string Monster::UpdateServer_MOVING() {
    if (EventMoveEnded()) return "IDLE";
    if (EventTargetDied()) {
        SetTarget(nullptr);
        StopAgent();
        return "IDLE";
    }
    if (EventTargetTooFarToFollow()) {
        GoHome();
        return "MOVING";
    }
    if (EventTargetTooFarToAttack() || EventTargetInRangeButNotReachable()) {
        Chase();
        return "MOVING";
    }
    // A walking monster attacks only well inside its range, by default within 2 * 0.5 = 1 metre,
    // so a fleeing target is not out of range again at once. IDLE asks for no such margin.
    if (EventAggro() &&
        math::Distance(transform().position(), TargetClosestPoint()) <=
            attackRange * attackToMoveRangeRatio &&
        TargetReachable()) {
        attackEndTime = NetworkTime() + attackInterval;
        // The path must be ended before the state changes, because `UpdateServer_ATTACKING` goes
        // back to MOVING when it finds one.
        StopAgent();
        CallObservers<&Monster::RpcOnAttackStarted>();
        return "ATTACKING";
    }
    return "MOVING";
}

std::string Monster::UpdateServer_ATTACKING() {
    const NavMeshAgent* a = agent();
    if (a && a->pathPending()) return "ATTACKING";
    // With `allowKiting` the chase below sets a path; finding it here on a later frame abandons
    // the strike before it is dealt.
    if (a && a->hasPath()) return "MOVING";
    Entity* t = target();
    if (t) LookAtY(t->transform().position());
    // Past this test `t` is not null, which the strike below relies on.
    if (EventTargetDisappeared() || EventTargetDied()) {
        SetTarget(nullptr);
        return "IDLE";
    }
    // Tested before the kiting checks, so a strike whose time has come is dealt whatever the
    // distance. With `allowKiting` off, stepping back during the wind-up does not avoid it.
    if (EventAttackFinished()) {
        if (Combat* c = combat())
            c->DealDamageAt(*t, c->damage(), t->transform().position(), -transform().forward(),
                            t->collider());
        if (t->health() && t->health()->current() == 0) SetTarget(nullptr);
        // The next frame can start a new attack from IDLE, so strikes on a target that stays in
        // reach are about `attackInterval` plus a frame apart.
        return "IDLE";
    }
    if (allowKiting && EventTargetTooFarToAttack()) {
        MoveTo(TargetClosestPoint(), runSpeed, attackRange * attackToMoveRangeRatio);
        return "ATTACKING";
    }
    if (allowKiting && EventTargetTooFarToFollow()) {
        GoHome();
        return "ATTACKING";
    }
    return "ATTACKING";
}

std::string Monster::UpdateServer_DEAD() {
    return "DEAD";
}

std::string Monster::UpdateServer(const std::string& current) {
    if (current == "IDLE") return UpdateServer_IDLE();
    if (current == "MOVING") return UpdateServer_MOVING();
    if (current == "ATTACKING") return UpdateServer_ATTACKING();
    if (current == "DEAD") return UpdateServer_DEAD();
    log::Error("invalid state: " + current);
    return "IDLE";
}

// --- frame ---

bool Monster::IsWorthUpdating() const {
    const NetworkIdentity* id = identity();
    if (!id) return false;
    if (!id->isServer()) return true;  // a pure client has no observer list
    // A server monster that nobody observes is not run, which saves its work; a force-hidden one
    // runs even with an empty observer list.
    return !id->observers().empty() || id->forceHidden();
}

void Monster::Update() {
    if (!IsWorthUpdating()) return;
    if (!isServer()) {
        if (state.get() == "ATTACKING")
            if (const Entity* t = target()) LookAtY(t->transform().position());
        return;
    }
    if (!startChecked_) {
        // On the first frame rather than at the start, when a health that spawns full has
        // been filled whatever the order of the components.
        startChecked_ = true;
        if (const Health* h = health(); h && h->current() == 0) state = "DEAD";
    }
    // A target that was destroyed reads as none already; one that is hidden is let go here,
    // before any state reads it.
    if (_target.get() != 0) {
        const Entity* t = target();
        if (!t || (t->identity() && t->identity()->forceHidden())) SetTarget(nullptr);
    }
    state = UpdateServer(state.get());
}

void Monster::LateUpdate() {
    if (!isClient()) return;
    const NavMeshAgent* a = agent();
    // A monster still waiting for its path has the state MOVING but no velocity, and should not be
    // animated as walking on the spot.
    const bool moving = state.get() == "MOVING" && a && a->velocity() != Vec3(0);
    animators_.ForEach(gameObject(), false, [&](Animator& animator) {
        animator.SetBool("MOVING", moving);
        animator.SetFloat("Speed", a ? a->speed : 0);
        animator.SetBool("ATTACKING", state.get() == "ATTACKING");
        animator.SetBool("DEAD", state.get() == "DEAD");
    });
}

void Monster::RpcOnAttackStarted() {
    if (attackSound.empty()) return;
    if (AudioSource* source = GetComponentInChildren<AudioSource>())
        source->PlayOneShot(attackSound);
}

// --- debug overlay ---

std::vector<std::string> Monster::DebugLines() const {
    const NavMeshAgent* a = agent();
    const Health* h = health();
    return {
        "state=" + state.get(), std::string("moving=") + Bool(IsMoving()),
        std::string("pathPending=") + Bool(a && a->pathPending()),
        std::string("hasPath=") + Bool(a && a->hasPath()),
        "health=" + std::to_string(h ? h->current() : 0) + "/" + std::to_string(h ? h->max() : 0)};
}

void Monster::DrawDebug(GuiSurface& gui, const Camera& camera) const {
    const SessionManager* session = world().FindObjectOfType<SessionManager>();
    if (!session || !session->showDebugGUI) return;
    const Collider* c = collider();
    const Vec3 centre = c ? c->bounds().center : transform().position();
    const Vec3 screen = camera.WorldToScreenPoint(centre, gui.screenSize());
    // A point behind the camera can still project into the screen area, so its depth is checked as
    // well.
    if (!(screen.z > 0) || !Utils::IsPointInScreen({screen.x, screen.y}, gui.screenSize())) return;
    const float opacity =
        debugVisibilityCurve.Evaluate(math::Distance(camera.transform().position(), centre));
    if (!(opacity > 0)) return;
    std::string text;
    for (const std::string& line : DebugLines())
        text += (text.empty() ? "" : "\n") + line;
    gui.Label(ScreenRect::FromPositionSize({screen.x, screen.y}, k_DebugBoxSize), std::move(text),
              {0, 0, 0, opacity}, 11);
}

void Monster::OnGUI(GuiSurface& gui) {
    if constexpr (!k_DebugBuild) return;
    if (const Camera* camera = Camera::Main(world())) DrawDebug(gui, *camera);
}

// --- aggro area ---

Monster* AggroArea::owner() const {
    if (Monster* found = owner_.Get()) return found;
    Monster* found = GetComponentInParent<Monster>();
    owner_ = found;
    return found;
}

void AggroArea::OnTriggerEnter(Collider& other) {
    Report(other);
}

void AggroArea::OnTriggerStay(Collider& other) {
    Report(other);
}

const AggroArea::Seen& AggroArea::SeenOf(Collider& other) {
    auto it =
        std::lower_bound(seen_.begin(), seen_.end(), &other,
                         [](const Seen& seen, const Collider* key) { return seen.key < key; });
    // The same address on the same object finds the same entity above it.
    const ObjectId object = other.gameObject().id();
    // The address alone is not enough: a new collider may be given the address of a destroyed one,
    // so the object id must match too. On a mismatch the entry is filled again in place.
    if (it != seen_.end() && it->key == &other && it->object == object) return *it;
    if (it == seen_.end() || it->key != &other) {
        // Tested before inserting, so the list holds at most 257 entries. Clearing invalidates
        // `it`, hence the new start; colliders still present just have their entity searched for
        // once more.
        if (seen_.size() > 256) {
            seen_.clear();  // colliders come and go; start afresh
            it = seen_.begin();
        }
        it = seen_.insert(it, Seen{});
    }
    it->key = &other;
    it->object = object;
    Entity* entity = other.GetComponentInParent<Entity>();
    it->entity = entity;
    it->player = dynamic_cast<const Player*>(entity) != nullptr;
    return *it;
}

void AggroArea::Report(Collider& other) {
    // Most of what comes near is no player: that is found out first.
    const Seen& seen = SeenOf(other);
    if (!seen.player) return;
    Monster* monster = owner();
    if (!monster || !monster->isServer()) return;
    if (Entity* entity = seen.entity.Get()) monster->OnAggro(entity);
}

void RegisterMonsterComponents(ComponentRegistry& registry) {
    // Events reach these two operations by name, and the machine depends on them to enter DEAD
    // when health runs out and to leave it again.
    registry.Register<Monster>("Monster")
        .Operation<&Monster::OnDeath>("OnDeath")
        .Operation<&Monster::OnRespawn>("OnRespawn");
    registry.Register<AggroArea>("AggroArea");
    registry.Register<NetworkNavMeshAgent>("NetworkNavMeshAgent");
}

}  // namespace survival
