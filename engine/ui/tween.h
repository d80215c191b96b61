#pragma once
// Interface animations: a tween moves one value of an element (position, scale, fill) over a
// duration with an easing; a sequence plays steps one after another, with pauses and
// callbacks between them. Tweens whose element is gone stop quietly.
//
//   ui.tweens().Play({MoveTo(rect, {0, 40}, 0.3f, Ease::OutBack), Callback(done)});

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class UiRect;
class Image;

enum class Ease { Linear, OutBack };

/// The eased value of `t` in [0, 1]; OutBack overshoots a little before settling at 1.
float Evaluate(Ease ease, float t);

/// One step of a sequence. Made with MoveTo, ScaleTo, FillTo, FloatTo, Interval or Callback.
struct TweenStep {
    float duration = 0;
    Ease ease = Ease::Linear;
    /// Called when the step starts; returns the setter that takes the eased progress. The
    /// start value is read at that moment, so a step continues from where the last one ended.
    std::function<std::function<void(float)>()> begin;
    /// The element the step animates; the whole tween stops when it is gone.
    Ref<Component> target;
    bool hasTarget = false;
};

/// Moves an element's anchored position to `to`.
TweenStep MoveTo(UiRect& rect, Vec2 to, float duration, Ease ease = Ease::Linear);
/// Scales an element to `to`.
TweenStep ScaleTo(UiRect& rect, Vec2 to, float duration, Ease ease = Ease::Linear);
/// Changes an image's fill amount to `to`.
TweenStep FillTo(Image& image, float to, float duration, Ease ease = Ease::Linear);
/// Animates any value from `from` to `to` through `set`; it ends with `owner` when given.
TweenStep FloatTo(float from, float to, float duration, std::function<void(float)> set,
                  Ease ease = Ease::Linear, Component* owner = nullptr);
/// Waits.
TweenStep Interval(float seconds);
/// Calls `callback` and goes on at once.
TweenStep Callback(std::function<void()> callback);

using TweenId = uint64_t;

class Tweens;

/// A playing tween or sequence; harmless to use after it finished.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
    /// Called once when the last step has finished (not when stopped).
    TweenHandle& OnComplete(std::function<void()> callback);
    /// Starts after `seconds`.
    TweenHandle& SetDelay(float seconds);
    bool IsPlaying() const;
    /// Stops where it is; with `complete`, jumps to the end of every step and completes.
    void Stop(bool complete = false);
    TweenId id() const { return id_; }

  private:
    Tweens* owner_ = nullptr;
    TweenId id_ = 0;
};

class Tweens {
  public:
    /// Plays the steps one after another.
    TweenHandle Play(std::vector<TweenStep> steps);
    TweenHandle Play(TweenStep step) { return Play(std::vector<TweenStep>{std::move(step)}); }
    /// Advances every tween by `dt` seconds.
    void Update(float dt);
    /// Stops every tween (see TweenHandle::Stop).
    void StopAll(bool complete = false);
    /// Stops every tween that animates `target`.
    void StopFor(const Component& target, bool complete = false);
    std::size_t playingCount() const;

  private:
    friend class TweenHandle;
    struct Running {
        TweenId id;
        std::vector<TweenStep> steps;
        std::size_t index = 0;
        float elapsed = 0;
        float delay = 0;
        std::function<void(float)> setter;
        bool started = false;
        std::function<void()> onComplete;
        bool done = false;
    };
    Running* FindRunning(TweenId id);
    /// Advances one tween; false when it has ended.
    bool Advance(Running& tween, float dt);
    void Finish(Running& tween);
    bool TargetsGone(const Running& tween) const;

    std::vector<std::unique_ptr<Running>> running_;
    TweenId lastId_ = 0;
};

}  // namespace survival
