/*
 * Runs on the server what an object does once its health is empty: vanish, hide and come back, or
 * fall under physics. The handlers take no arguments, so that configured events can call them by
 * the names registered at the end. The health's onEmpty is meant to reach OnDeath; OnDeathRespawn
 * then runs two timers and fires onDeathTimeElapsed and onRespawn, to which the handlers of
 * UseRigidbodyDuringDeath can be attached to end the fall and restore the pose.
 */
#include "game/survival/death_behaviours.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/survival/battle_royale_sphere.h"
#include "game/survival/combat.h"
#include "game/survival/drop_random_items_on_death.h"
#include "game/survival/energies.h"
#include "game/survival/entity.h"

namespace survival {

void OnDeathDestroy::OnDeath() {
    if (!RequireServer("OnDeathDestroy.OnDeath")) return;
    // Deferred to the end of the frame, where the identity also leaves the network, so that
    // the other death listeners still run as on the server whatever their order.
    world().Destroy(gameObject());
}

void OnDeathRespawn::Awake() {
    onRespawn.Bind(*this);
    onDeathTimeElapsed.Bind(*this);
}

Collider* OnDeathRespawn::collider() const {
    return GetComponent<Collider>();
}

// With the default times the body lies for 30 seconds, is hidden for 10 and returns 40 seconds
// after death. Each step starts the timer of the next, so their order is fixed.
void OnDeathRespawn::OnDeath() {
    if (!RequireServer("OnDeathRespawn.OnDeath")) return;
    Invoke("Disappear", deathTime, [this] { Disappear(); });
}

void OnDeathRespawn::Disappear() {
    if (!RequireServer("OnDeathRespawn.Disappear")) return;
    // The flag is set before the rebuild, so that the new set of observers already takes it into
    // account.
    identity()->SetForceHidden(true);
    if (NetworkServer* server = identity()->server()) server->RebuildObservers(*identity());
    if (Collider* c = collider()) c->SetEnabled(false);
    // Fires once the object is hidden and its collider is off, so listeners act on a body already
    // out of play.
    onDeathTimeElapsed.Invoke();
    Invoke("Reappear", respawnTime, [this] { Reappear(); });
}

void OnDeathRespawn::Reappear() {
    if (!RequireServer("OnDeathRespawn.Reappear")) return;
    identity()->SetForceHidden(false);
    if (NetworkServer* server = identity()->server()) server->RebuildObservers(*identity());
    if (Collider* c = collider()) c->SetEnabled(true);
    // Health leaves 0 here, which lets Energy::Recover work again and lets the next death fire
    // onEmpty. The refill comes before onRespawn, so its listeners find the new values.
    for (Energy* energy : gameObject().GetComponents<Energy>())
        energy->SetCurrent(energy->max());
    onRespawn.Invoke();
}

UseRigidbodyDuringDeath::UseRigidbodyDuringDeath() {
    RegisterObserverCall<&UseRigidbodyDuringDeath::RpcStartFall>("RpcStartFall");
    RegisterObserverCall<&UseRigidbodyDuringDeath::RpcStopFall>("RpcStopFall");
}

// Keeps the pose the object has on waking, before a fall can move it; OnRespawn goes back to it.
void UseRigidbodyDuringDeath::Awake() {
    startPosition_ = transform().position();
    startRotation_ = transform().rotation();
}

Rigidbody* UseRigidbodyDuringDeath::body() const {
    return GetComponent<Rigidbody>();
}

void UseRigidbodyDuringDeath::StartFall() {
    if (Rigidbody* b = body()) {
        // Forces do not move a kinematic body, so the switch has to come before the push.
        b->SetKinematic(false);
        b->AddForce(transform().forward() * applyForce, ForceMode::Force);
    }
}

void UseRigidbodyDuringDeath::StopFall() {
    if (Rigidbody* b = body()) b->SetKinematic(true);
}

void UseRigidbodyDuringDeath::OnDeath() {
    if (!RequireServer("UseRigidbodyDuringDeath.OnDeath")) return;
    // The server starts its own fall and then asks the observers to do the same, so each side
    // simulates the body itself.
    StartFall();
    CallObservers<&UseRigidbodyDuringDeath::RpcStartFall>();
}

void UseRigidbodyDuringDeath::OnDeathTimeElapsed() {
    if (!RequireServer("UseRigidbodyDuringDeath.OnDeathTimeElapsed")) return;
    StopFall();
    CallObservers<&UseRigidbodyDuringDeath::RpcStopFall>();
}

void UseRigidbodyDuringDeath::OnRespawn() {
    if (!RequireServer("UseRigidbodyDuringDeath.OnRespawn")) return;
    if (resetPositionWhenRespawning)
        transform().SetPositionAndRotation(startPosition_, startRotation_);
}

// A host runs observer calls locally as well; the server already moved the body there.
void UseRigidbodyDuringDeath::RpcStartFall() {
    if (!isServer()) StartFall();
}
void UseRigidbodyDuringDeath::RpcStopFall() {
    if (!isServer()) StopFall();
}

// Content refers to components by these strings, and settings such as overflowInto use them too,
// so a changed name must change there as well. The operations are the handlers that configured
// events can call.
void RegisterSurvivalComponents(ComponentRegistry& registry) {
    registry.Register<Entity>("Entity");
    registry.Register<Harvestable>("Harvestable");
    registry.Register<BattleRoyaleSphere>("BattleRoyaleSphere");
    registry.Register<Health>("Health");
    registry.Register<Hydration>("Hydration");
    registry.Register<Nutrition>("Nutrition");
    registry.Register<Temperature>("Temperature");
    registry.Register<Endurance>("Endurance");
    registry.Register<HeatSource>("HeatSource");
    registry.Register<Combat>("Combat");
    registry.Register<DamageArea>("DamageArea");
    registry.Register<OnDeathDestroy>("OnDeathDestroy")
        .Operation<&OnDeathDestroy::OnDeath>("OnDeath");
    registry.Register<OnDeathRespawn>("OnDeathRespawn")
        .Operation<&OnDeathRespawn::OnDeath>("OnDeath")
        .Operation<&OnDeathRespawn::Disappear>("Disappear")
        .Operation<&OnDeathRespawn::Reappear>("Reappear");
    registry.Register<DropRandomItemsOnDeath>("DropRandomItemsOnDeath")
        .Operation<&DropRandomItemsOnDeath::OnDeath>("OnDeath");
    registry.Register<UseRigidbodyDuringDeath>("UseRigidbodyDuringDeath")
        .Operation<&UseRigidbodyDuringDeath::OnDeath>("OnDeath")
        .Operation<&UseRigidbodyDuringDeath::OnDeathTimeElapsed>("OnDeathTimeElapsed")
        .Operation<&UseRigidbodyDuringDeath::OnRespawn>("OnRespawn");
}

}  // namespace survival
