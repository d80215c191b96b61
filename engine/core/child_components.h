#pragma once
// The components of one type on an object and below it, kept from frame to frame: they are
// looked for again only when a component came or went or the hierarchy changed, where a walk
// of the tree each frame costs a cast per component. For code that sets a model's parts every
// frame (a client animates every player and monster it sees).
//
//   ChildComponents<Animator> animators_;
//   animators_.ForEach(gameObject(), false, [&](Animator& a) { a.SetBool("DEAD", dead); });

#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace survival {

template <class T>
class ChildComponents {
  public:
    /// Calls `each(T&)` for what `root.GetComponentsInChildren<T>(includeInactive)` gives, in
    /// its order. One instance serves one root.
    template <class Each>
    void ForEach(const GameObject& root, bool includeInactive, Each&& each) {
        if (const World::Versions now = root.world().versions(); found_ != now) {
            found_ = now;
            all_.clear();
            for (T* t : root.GetComponentsInChildren<T>(true))
                all_.push_back(t);
        }
        // Turning an object on or off is not in the versions, so that is asked each time.
        for (const Ref<T>& ref : all_)
            if (T* t = ref.Get(); t && (includeInactive || t->gameObject().activeInHierarchy()))
                each(*t);
    }

  private:
    std::vector<Ref<T>> all_;
    std::optional<World::Versions> found_;
};

}  // namespace survival
