#pragma once
// The entity a character becomes in the world. Every other part reaches the player's
// components through it; it also keeps the per-category item cooldowns (with the owning
// client's prediction) and writes the animation parameters of every player each frame.
//
// Wire layout: no replicated fields; collection 0 `itemCooldowns`. Clients take the
// character's name from the object's spawn and its class from the template.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "engine/net/sync_dictionary.h"
#include "engine/net/sync_var.h"
#include "game/persistence/character_persistence.h"
#include "game/survival/entity.h"

namespace survival {

class Player;
class Animator;
class AudioSource;
class Endurance;
class Hydration;
class Nutrition;
class Temperature;
class CharacterControllerVelt;
class PlayerEquipment;
class PlayerHeartbeat;
class PlayerHotbar;
class PlayerInteraction;
class PlayerInventory;
class PlayerRespawning;
class IMoveStateSource;
class IPlayerMotion;
class ILookSource;

/// The world's players that are in the game, by character name (server side).
struct OnlinePlayers {
    std::map<std::string, Ref<Player>> players;
};

/// This client's own player while it exists (client side).
struct LocalPlayer {
    Ref<Player> player;
};

class Player : public Entity, public ICharacterPersistence {
  public:
    /// Owning account name.
    std::string account;
    /// Object name of the class template the character was made from.
    std::string className;
    /// Smoothing time in seconds of the "DirX/Y/Z" animation parameters.
    float animationDirectionDampening = 0.05f;
    /// Smoothing time in seconds of the "Turn" animation parameter.
    float animationTurnDampening = 0.1f;
    /// The body's forward direction at the last animation update.
    Vec3 lastForward{0, 0, 1};

    /// Stable hash of a cooldown category -> network time its cooldown ends (server-written).
    SyncDictionary<int32_t, double> itemCooldowns{*this};
    /// Non-host local player only: the same, predicted here; never merged with the above.
    std::map<int32_t, double> itemCooldownsPrediction;

    template <class V>
    void Fields(V& v) {
        v("animationDirectionDampening", animationDirectionDampening);
        v("animationTurnDampening", animationTurnDampening);
    }

    // --- the player's parts, found on its object (nullptr where the class has none) ---
    Animator* animator() const;
    AudioSource* audioSource() const;
    Endurance* endurance() const;
    Hydration* hydration() const;
    Nutrition* nutrition() const;
    Temperature* temperature() const;
    CharacterControllerVelt* controller() const;
    PlayerEquipment* equipment() const;
    PlayerHeartbeat* heartbeat() const;
    PlayerHotbar* hotbar() const;
    PlayerInteraction* interaction() const;
    PlayerInventory* inventory() const;
    PlayerRespawning* respawning() const;
    /// The movement's state (IDLE when the object has no movement).
    IMoveStateSource* movement() const;
    IPlayerMotion* motion() const;
    ILookSource* look() const;

    // --- registries ---
    /// The online player of that name in `world`, or nullptr.
    static Player* Find(World& world, const std::string& name);
    /// This client's own player in `world`, or nullptr.
    static Player* localPlayer(World& world);

    // --- logout ---
    /// Network time from which the player may leave at once: the last combat + `delay`.
    double allowedLogoutTime(float combatLogoutDelay) const;
    /// Seconds until `combatLogoutDelay` have passed since the last combat, never below 0.
    double remainingLogoutTime(double networkTime, float combatLogoutDelay) const;

    /// The local player of a client that is not also the server.
    bool isNonHostLocalPlayer() const;

    // --- item cooldowns ---
    /// Seconds left of the category's cooldown (0 when none was set or it has ended).
    float GetItemCooldown(std::string_view category) const;
    /// Starts the category's cooldown of `cooldown` seconds from now.
    void SetItemCooldown(std::string_view category, float cooldown);

    // --- animation ---
    /// The local player's leading leg from its movement; 1 for every other player.
    float GetAnimationJumpLeg() const;
    /// Signed yaw in degrees that turns `lastForward` into `currentForward`, in [-180, 180):
    /// positive to the right; a half turn is -180; 0 when either has no horizontal part.
    static float AnimationDeltaUnclamped(const Vec3& lastForward, const Vec3& currentForward);
    /// Writes the animation parameters of this player (every client, after all updates).
    void UpdateAnimations(float deltaTime);

    int persistenceOrder() const override { return 0; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void FillCharacterRow(CharacterRow& row) const override;

    void OnStartServer() override;
    void OnStartClient() override;
    void OnStartLocalPlayer() override;

  protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void ApplyReplicatedIdentity();

    struct Parts {
        Ref<AudioSource> audioSource;
        Ref<Endurance> endurance;
        Ref<Hydration> hydration;
        Ref<Nutrition> nutrition;
        Ref<Temperature> temperature;
        Ref<CharacterControllerVelt> controller;
        Ref<PlayerEquipment> equipment;
        Ref<PlayerHeartbeat> heartbeat;
        Ref<PlayerHotbar> hotbar;
        Ref<PlayerInteraction> interaction;
        Ref<PlayerInventory> inventory;
        Ref<PlayerRespawning> respawning;
        Ref<IMoveStateSource> movement;
        Ref<IPlayerMotion> motion;
        Ref<ILookSource> look;
    };
    mutable Parts parts_;
    /// The animators under the object, found again when one of them is gone.
    std::vector<Ref<Animator>> animators_;

    // Replicated so clients can tell who a player object is.
};

void RegisterPlayerComponents(ComponentRegistry& registry);

}  // namespace survival
