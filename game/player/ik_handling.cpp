#include "game/player/ik_handling.h"

#include "engine/anim/animation_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "game/player/player_look.h"

namespace survival {

void IKHandling::Awake() {
    look_ = GetComponentInParent<PlayerLook>();
    identity_ = GetComponentInParent<NetworkIdentity>();
}

void IKHandling::Update() {
    if (Drawn()) RecordTargets();
}

void IKHandling::LateUpdate() {
    if (Drawn()) SolvePass();
}

bool IKHandling::Drawn() {
    // Only a client evaluates the pose, when it draws the model; a host is a client too.
    const NetworkIdentity* identity = identity_.Get();
    if (!identity || !identity->isServer() || identity->isClient()) return true;
    PauseUpdates(kUpdatePhase | kLateUpdatePhase);
    return false;
}

const Transform* IKHandling::TargetOf(LimbGoal& goal) {
    if (goal.target.empty()) return nullptr;
    const uint64_t version = world().hierarchyVersion();
    if (!goal.looked || goal.foundAt != version) {
        const Transform* t = transform().Find(goal.target);
        goal.found = t ? &t->gameObject() : nullptr;
        goal.foundAt = version;
        goal.looked = true;
        return t;
    }
    // A found target that was destroyed reads as none, as a fresh search would find nothing.
    const GameObject* o = goal.found.Get();
    return o ? &o->transform() : nullptr;
}

void IKHandling::Record(LimbGoal& goal, bool withRotation) {
    const Transform* t = TargetOf(goal);
    goal.appliedWeight = t ? goal.weight : 0;
    if (!t) return;
    goal.position = t->position();
    if (withRotation) goal.rotation = t->rotation();
}

void IKHandling::RecordTargets() {
    // Targets may hang from animated bones, so their poses are taken before animation.
    Record(rightHand, true);
    Record(leftHand, true);
    Record(rightElbow, false);
    Record(leftElbow, false);
}

void IKHandling::SolvePass() {
    const PlayerLook* look = look_.Get();
    if (!lookAtCameraDirection || !look) {
        lookAt_ = LookAtGoal{};
        PassGoals();
        return;
    }
    lookAt_.weight = lookAtWeight;
    lookAt_.body = lookAtBodyWeightActive ? lookAtBodyWeight : 0;
    lookAt_.head = lookAtHeadWeightActive ? lookAtHeadWeight : 0;
    lookAt_.eyes = lookAtEyesWeightActive ? lookAtEyesWeight : 0;
    lookAt_.clamp = lookAtClampWeightActive ? lookAtClampWeight : 1;
    lookAt_.point = look->lookPositionFar();
    PassGoals();
}

void IKHandling::PassGoals() {
    AnimationController* body = body_.Get();
    if (!body) {
        body = GetComponentInParent<AnimationController>();
        body_ = body;
    }
    if (!body) return;
    body->lookAt.weight = lookAt_.weight * lookAt_.head;
    body->lookAt.point = lookAt_.point;
    // The spine takes a part of the turn; a full clamp keeps the pose as it is animated.
    body->lookAt.bodyWeight = 0.3f * lookAt_.body;
    body->lookAt.maxDegrees = 120 * (1 - lookAt_.clamp);
    // Empty hands swing with the animation; a held item keeps the hand at its grip.
    Animator* animator = animator_.Get();
    if (!animator) {
        animator = GetComponentInParent<Animator>();
        animator_ = animator;
    }
    const bool holding = !animator || !animator->GetBool("UPPERBODY_HANDS");
    body->rightHand = {holding ? rightHand.appliedWeight : 0, rightHand.position};
    body->leftHand = {holding ? leftHand.appliedWeight : 0, leftHand.position};
}

}  // namespace survival
