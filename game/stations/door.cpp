/*
 * Swings a hinge towards the angle its replicated open flag asks for. An interaction on the server
 * flips the flag, and Update follows it frame by frame.
 */
#include "game/stations/door.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"

namespace survival {

std::string Door::GetInteractionText() {
    return std::string(open.get() ? "Close" : "Open") + " door";
}

void Door::OnInteractClient(Player&) {}

void Door::OnInteractServer(Player&) {
    if (!identity() || !isServer()) {
        log::Warning("OnInteractServer: no server is active");
        return;
    }
    open = !open.get();
}

Animator* Door::animator() const {
    return GetComponentInParent<Animator>();
}

void Door::Awake() {
    closedRotation_ = transform().localRotation();
}

void Door::Update() {
    if (Animator* a = animator()) a->SetBool("Open", open.get());
    const float target = open.get() ? openAngle : 0;
    if (angle_ == target) return;
    // At the default 270 degrees per second, a 90 degree swing takes a third of a second.
    angle_ = math::MoveTowards(angle_, target, swingSpeed * time().deltaTime());
    // Built from the stored closed rotation each time, so rounding errors don't add up over many
    // swings.
    transform().SetLocalRotation(closedRotation_ * math::Euler(0, angle_, 0));
}

}  // namespace survival
