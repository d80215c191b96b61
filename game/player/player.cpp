/*
 * Joins a player's components into one entity and turns their state into animation parameters. The
 * accessors resolve components through the shared parts_ references, and the other methods build
 * on them. The network start callbacks enter the player in the world's registries, which the
 * static lookups read. On clients each late update gathers velocity, movement state, health and
 * the selected item, then writes them to the animators under the object. Cooldowns and logout
 * delays are kept as end times on the network clock, so nothing has to count down.
 */
#include "game/player/player.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "engine/net/stable_hash.h"
#include "game/controller/character_controller_velt.h"
#include "game/items/item_definitions.h"
#include "game/items/weapon_item.h"
#include "game/player/look_source.h"
#include "game/player/move_state.h"
#include "game/player/player_equipment.h"
#include "game/player/player_heartbeat.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_interaction.h"
#include "game/player/player_inventory.h"
#include "game/player/player_reloading.h"
#include "game/player/player_respawning.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

// Moves `current` towards `target` as a first-order lag with `smoothing` seconds; at once
// when there is no smoothing.
float Damp(float current, float target, float smoothing, float dt) {
    if (smoothing <= 0 || dt <= 0) return smoothing <= 0 ? target : current;
    return target + (current - target) * std::exp(-dt / smoothing);
}

// True for an empty string too. The unsigned char parameter matters, because std::isspace is
// undefined for negative values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// Searches the children on every call, unlike the accessors below, which go through parts_.
Animator* Player::animator() const {
    return GetComponentInChildren<Animator>(true);
}
AudioSource* Player::audioSource() const {
    return Part(parts_.audioSource);
}
Endurance* Player::endurance() const {
    return Part(parts_.endurance);
}
Hydration* Player::hydration() const {
    return Part(parts_.hydration);
}
Nutrition* Player::nutrition() const {
    return Part(parts_.nutrition);
}
Temperature* Player::temperature() const {
    return Part(parts_.temperature);
}
CharacterControllerVelt* Player::controller() const {
    return Part(parts_.controller);
}
PlayerEquipment* Player::equipment() const {
    return Part(parts_.equipment);
}
PlayerHeartbeat* Player::heartbeat() const {
    return Part(parts_.heartbeat);
}
PlayerHotbar* Player::hotbar() const {
    return Part(parts_.hotbar);
}
PlayerInteraction* Player::interaction() const {
    return Part(parts_.interaction);
}
PlayerInventory* Player::inventory() const {
    return Part(parts_.inventory);
}
PlayerRespawning* Player::respawning() const {
    return Part(parts_.respawning);
}
// This part, the motion and the look are held by interface, so callers depend on what the
// component can do and not on its class.
IMoveStateSource* Player::movement() const {
    return Part(parts_.movement);
}
IPlayerMotion* Player::motion() const {
    return Part(parts_.motion);
}
ILookSource* Player::look() const {
    return Part(parts_.look);
}

Player* Player::Find(World& world, const std::string& name) {
    const auto& online = world.Registry<OnlinePlayers>().players;
    auto it = online.find(name);
    return it == online.end() ? nullptr : it->second.Get();
}

Player* Player::localPlayer(World& world) {
    return world.Registry<LocalPlayer>().player.Get();
}

// Without a Combat component the last combat counts as time 0.
double Player::allowedLogoutTime(float combatLogoutDelay) const {
    const Combat* fights = combat();
    return (fights ? fights->lastCombatTime.get() : 0.0) + combatLogoutDelay;
}

// With the last combat at 100 and a delay of 10, the result is 6 at time 104 and 0 at 115. A
// player without Combat returns early; otherwise it would have to wait while the network clock is
// still below the delay.
double Player::remainingLogoutTime(double networkTime, float combatLogoutDelay) const {
    if (!combat()) return 0;
    return std::max(0.0, allowedLogoutTime(combatLogoutDelay) - networkTime);
}

bool Player::isNonHostLocalPlayer() const {
    return isLocalPlayer() && !isServer();
}

float Player::GetItemCooldown(std::string_view category) const {
    const int32_t key = GetStableHashCode(category);
    std::optional<double> end;
    if (isNonHostLocalPlayer()) {
        auto it = itemCooldownsPrediction.find(key);
        if (it != itemCooldownsPrediction.end()) end = it->second;
    }
    if (!end) end = itemCooldowns.Find(key);
    if (!end) return 0;
    const double now = NetworkTimeOf(world());
    return *end > now ? static_cast<float>(*end - now) : 0.0f;
}

// A new cooldown replaces the category's earlier end, even with a sooner one. A non-host owner
// writes only its prediction and leaves the replicated dictionary to the server.
void Player::SetItemCooldown(std::string_view category, float cooldown) {
    const int32_t key = GetStableHashCode(category);
    const double end = NetworkTimeOf(world()) + cooldown;
    if (isNonHostLocalPlayer())
        itemCooldownsPrediction[key] = end;
    else
        itemCooldowns.Set(key, end);
}

float Player::GetAnimationJumpLeg() const {
    if (!isLocalPlayer()) return 1;
    const IPlayerMotion* m = motion();
    return m ? m->jumpLeg() : 1;
}

float Player::AnimationDeltaUnclamped(const Vec3& lastForward, const Vec3& currentForward) {
    // The yaw of each direction on its own, not the Euler angle of the rotation between them:
    // that rotation has no defined axis at a half turn and may come out as a roll.
    const float lastLength = std::hypot(lastForward.x, lastForward.z);
    const float currentLength = std::hypot(currentForward.x, currentForward.z);
    // A direction pointing almost straight up or down has no usable yaw.
    if (lastLength < 1e-6f || currentLength < 1e-6f) return 0;
    const float last = std::atan2(lastForward.x, lastForward.z) * kRadToDeg;
    const float current = std::atan2(currentForward.x, currentForward.z) * kRadToDeg;
    // Brings the difference into [0, 360) and then into [-180, 180), so the shorter way round is
    // taken: from 170 to -170 the raw -340 becomes 20, and a raw 180 becomes -180.
    float delta = std::fmod(current - last, 360.0f);
    if (delta < 0) delta += 360;
    if (delta >= 180) delta -= 360;
    return delta;
}

void Player::UpdateAnimations(float deltaTime) {
    const IPlayerMotion* m = motion();
    const CharacterControllerVelt* capsule = controller();
    const Vec3 worldVelocity = m ? m->velocity() : capsule ? capsule->velocity() : vec3::zero;
    // In the body's own axes, so a player facing +x and moving along +x at 4 m/s gets 4 on z, the
    // forward axis.
    const Vec3 velocity = math::Inverse(transform().rotation()) * worldVelocity;
    const float leg = GetAnimationJumpLeg();
    const Vec3 forward = transform().forward();
    // The yaw since the previous call, in degrees per update and not per second. This is why
    // lastForward has to be renewed on every call.
    const float turn = AnimationDeltaUnclamped(lastForward, forward);
    lastForward = forward;

    const IMoveStateSource* moves = movement();
    const MoveState state = moves ? moves->moveState() : MoveState::IDLE;
    const Health* life = health();
    const bool dead = life && life->current() == 0;
    const Vec3 lastFall = m ? m->lastFall() : vec3::zero;
    const bool grounded = capsule ? capsule->isGrounded() : true;

    // The selected weapon's own upper-body parameter, if the selection holds one.
    bool handsEmpty = true;
    std::string weaponParameter;
    if (const PlayerHotbar* bar = hotbar()) {
        const auto index = static_cast<std::size_t>(bar->selection.get());
        // A negative selection turns into a huge index in the cast above, so the sign is tested on
        // the original value.
        if (bar->selection.get() >= 0 && index < bar->slots.size() && !bar->slots[index].empty()) {
            handsEmpty = false;
            const ItemSlot& slot = bar->slots[index];
            if (const ItemDefinitions* items = &ItemDefinitionsOf(world()))
                if (const auto* weapon =
                        dynamic_cast<const WeaponItem*>(items->Find(slot.item.hash)))
                    if (!IsBlank(weapon->upperBodyAnimationParameter))
                        weaponParameter = weapon->upperBodyAnimationParameter;
        }
    }

    // One lost animator drops the whole list. Checking before the loop is what lets the loop use
    // each reference without a null test.
    if (animators_.empty() || std::any_of(animators_.begin(), animators_.end(),
                                          [](const Ref<Animator>& a) { return !a; })) {
        animators_.clear();
        for (Animator* a : gameObject().GetComponentsInChildren<Animator>(true))
            animators_.push_back(a);
    }
    for (const Ref<Animator>& ref : animators_) {
        Animator* a = ref.Get();
        a->SetBool("DEAD", dead);
        // The previous value is read back from the animator, so each animator carries its own
        // smoothing state and none is stored here.
        a->SetFloat("DirX",
                    Damp(a->GetFloat("DirX"), velocity.x, animationDirectionDampening, deltaTime));
        a->SetFloat("DirY",
                    Damp(a->GetFloat("DirY"), velocity.y, animationDirectionDampening, deltaTime));
        a->SetFloat("DirZ",
                    Damp(a->GetFloat("DirZ"), velocity.z, animationDirectionDampening, deltaTime));
        a->SetFloat("LastFallY", lastFall.y);
        a->SetFloat("Turn", Damp(a->GetFloat("Turn"), turn, animationTurnDampening, deltaTime));
        a->SetBool("CROUCHING", state == MoveState::CROUCHING);
        a->SetBool("CRAWLING", state == MoveState::CRAWLING);
        a->SetBool("CLIMBING", state == MoveState::CLIMBING);
        a->SetBool("SWIMMING", state == MoveState::SWIMMING);
        // A ladder animation stands still while the player does not climb.
        a->speed = state == MoveState::CLIMBING && velocity.y == 0 ? 0.0f : 1.0f;
        a->SetBool("OnGround", state != MoveState::AIRBORNE);
        // Written only while grounded, so the leg that led at take-off stays in place for the
        // whole jump.
        if (grounded) a->SetFloat("JumpLeg", leg);
        // False for any held item, weapon or not; an item without a weapon parameter leaves all
        // the upper-body flags below off.
        a->SetBool("UPPERBODY_HANDS", handsEmpty);
        // Cleared before the selected weapon's flag is set, so a weapon put away leaves nothing
        // behind. A weapon with a parameter other than these three needs its own reset here.
        a->SetBool("UPPERBODY_RIFLE", false);
        a->SetBool("UPPERBODY_PISTOL", false);
        a->SetBool("UPPERBODY_AXE", false);
        if (state != MoveState::CLIMBING && !weaponParameter.empty())
            a->SetBool(weaponParameter, true);
    }
}

void Player::Start() {
    // Without this the first update would report a turn from the default +z direction to wherever
    // the player spawned.
    lastForward = transform().forward();
}

void Player::LateUpdate() {
    // A copy held only by a server has no animation to drive, so it gives up the callback instead
    // of testing this every frame.
    if (!isClient()) {
        PauseUpdates(kLateUpdatePhase);
        return;
    }
    NetworkClient* client = identity() ? identity()->client() : nullptr;
    if (!client || !client->active()) return;
    UpdateAnimations(time().deltaTime());
}

void Player::OnStartServer() {
    // Keyed by the object's name, so the name has to be set before the server starts the object
    // and must stay the same until OnDestroy looks it up. A second player of that name takes over
    // the entry.
    world().Registry<OnlinePlayers>().players[gameObject().name()] = this;
}

void Player::OnStartClient() {
    ApplyReplicatedIdentity();
}

void Player::OnStartLocalPlayer() {
    world().Registry<LocalPlayer>().player = this;
}

void Player::ApplyReplicatedIdentity() {
    // This also covers a host, which is server and client at once.
    if (isServer()) return;  // the server's own values are the source
    // The object's name arrives with its spawn; the class is the template it was made from.
    if (const NetworkIdentity* id = identity())
        if (const ObjectTemplate* t = world().Registry<SpawnableTemplates>().Find(id->templateId()))
            className = t->name();
}

void Player::OnDestroy() {
    auto& online = world().Registry<OnlinePlayers>().players;
    auto it = online.find(gameObject().name());
    // The entry may by now belong to a newer player of the same name, which must stay registered.
    if (it != online.end() && it->second.Get() == this) online.erase(it);
}

// Restores what FillCharacterRow saves, so a field added to one belongs in the other as well. Of
// the rotation only the yaw is stored, and the character comes back upright.
void Player::LoadCharacter(Database&, const CharacterRow& row) {
    gameObject().SetName(row.name);
    account = row.account;
    className = row.classname;
    transform().SetPosition({row.x, row.y, row.z});
    transform().SetRotation(math::Euler(0, row.yrotation, 0));
}

void Player::FillCharacterRow(CharacterRow& row) const {
    row.name = gameObject().name();
    row.account = account;
    row.classname = className;
    const Vec3 position = transform().position();
    row.x = position.x;
    row.y = position.y;
    row.z = position.z;
    row.yrotation = transform().eulerAngles().y;
}

// Ties each component type to a name and the listed methods to operation names. The names are
// plain strings, so renaming a method in C++ does not change them.
void RegisterPlayerComponents(ComponentRegistry& registry) {
    registry.Register<Player>("Player");
    registry.Register<PlayerInventory>("PlayerInventory")
        .Operation<&PlayerInventory::OnDeath>("OnDeath")
        .Operation<&PlayerInventory::OnRespawn>("OnRespawn");
    registry.Register<PlayerEquipment>("PlayerEquipment")
        .Operation<&PlayerEquipment::OnDeath>("OnDeath")
        .Operation<&PlayerEquipment::OnRespawn>("OnRespawn");
    registry.Register<PlayerReloading>("PlayerReloading");
    registry.Register<PlayerHotbar>("PlayerHotbar").Operation<&PlayerHotbar::OnDeath>("OnDeath");
    registry.Register<PlayerRespawning>("PlayerRespawning")
        .Operation<&PlayerRespawning::OnDeath>("OnDeath")
        .Operation<&PlayerRespawning::OnRespawn>("OnRespawn");
    registry.Register<PlayerInteraction>("PlayerInteraction");
    registry.Register<PlayerHeartbeat>("PlayerHeartbeat");
}

}  // namespace survival
