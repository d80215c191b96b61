/*
 * Builds animation steps and plays them as sequences. The factory functions pack a start function
 * into each step; Play stores the steps in a Running record and returns a handle that looks the
 * record up by id on each use. Update feeds frame time to Advance, which starts steps, calls their
 * setters and carries spare time into the next step. Stopping only marks a record as done; erasing
 * waits for the end of Update, so callbacks can start or stop tweens during the walk.
 */
#include "engine/ui/tween.h"

#include <algorithm>

#include "engine/math/scalar.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace survival {

float Evaluate(Ease ease, float t) {
    t = math::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1;
            const float u = t - 1;
            // u runs from -1 to 0, so the curve starts at 1 - c3 + c1 = 0 and ends at 1. At t =
            // 0.5 it is already 1 - 0.338 + 0.425 = 1.088, beyond the target.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

namespace {
TweenStep Targeted(Component& target, float duration, Ease ease,
                   std::function<std::function<void(float)>()> begin) {
    TweenStep step;
    step.duration = duration;
    step.ease = ease;
    step.begin = std::move(begin);
    step.target = Ref<Component>(&target);
    // An empty reference alone could mean "no target" or "target destroyed"; this flag lets
    // TargetsGone tell them apart.
    step.hasTarget = true;
    return step;
}
}  // namespace

TweenStep MoveTo(UiRect& rect, Vec2 to, float duration, Ease ease) {
    Ref<UiRect> ref(&rect);
    return Targeted(rect, duration, ease, [ref, to]() -> std::function<void(float)> {
        const Vec2 from = ref ? ref->anchoredPosition : to;
        return [ref, from, to](float t) {
            // t exceeds 1 during OutBack, so a move from 0 to 40 passes through about 43.5 before
            // it returns to 40.
            if (UiRect* r = ref.Get()) r->anchoredPosition = from + (to - from) * t;
        };
    });
}

TweenStep ScaleTo(UiRect& rect, Vec2 to, float duration, Ease ease) {
    Ref<UiRect> ref(&rect);
    return Targeted(rect, duration, ease, [ref, to]() -> std::function<void(float)> {
        const Vec2 from = ref ? ref->scale : to;
        return [ref, from, to](float t) {
            if (UiRect* r = ref.Get()) r->scale = from + (to - from) * t;
        };
    });
}

TweenStep FillTo(Image& image, float to, float duration, Ease ease) {
    Ref<Image> ref(&image);
    return Targeted(image, duration, ease, [ref, to]() -> std::function<void(float)> {
        const float from = ref ? ref->fillAmount : to;
        return [ref, from, to](float t) {
            if (Image* i = ref.Get()) i->fillAmount = from + (to - from) * t;
        };
    });
}

// Here the start value is fixed by the caller, not read when the step begins. Without an owner the
// step has no target: neither TargetsGone nor StopFor will end it, so whatever `set` touches must
// outlive the tween or the caller must stop it.
TweenStep FloatTo(float from, float to, float duration, std::function<void(float)> set, Ease ease,
                  Component* owner) {
    auto begin = [from, to, set]() -> std::function<void(float)> {
        return [from, to, set](float t) { set(from + (to - from) * t); };
    };
    if (owner) return Targeted(*owner, duration, ease, std::move(begin));
    TweenStep step;
    step.duration = duration;
    step.ease = ease;
    step.begin = std::move(begin);
    return step;
}

TweenStep Interval(float seconds) {
    TweenStep step;
    step.duration = seconds;
    return step;
}

TweenStep Callback(std::function<void()> callback) {
    TweenStep step;
    // The call happens as the step starts. With duration 0 and no setter, Advance then moves
    // straight on to the next step.
    step.begin = [callback]() -> std::function<void(float)> {
        if (callback) callback();
        return nullptr;
    };
    return step;
}

// --- handle ---------------------------------------------------------------------------

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (owner_)
        if (auto* t = owner_->FindRunning(id_)) t->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Replaces whatever delay is left. Advance spends the delay before anything else, so setting
    // it on a tween already under way pauses it in place.
    if (owner_)
        if (auto* t = owner_->FindRunning(id_)) t->delay = std::max(0.0f, seconds);
    return *this;
}

bool TweenHandle::IsPlaying() const {
    return owner_ && owner_->FindRunning(id_);
}

void TweenHandle::Stop(bool complete) {
    if (!owner_) return;
    if (auto* t = owner_->FindRunning(id_)) {
        if (complete)
            owner_->Finish(*t);
        else
            t->done = true;
    }
}

// --- runner ---------------------------------------------------------------------------

TweenHandle Tweens::Play(std::vector<TweenStep> steps) {
    auto tween = std::make_unique<Running>();
    // Ids start at 1, so the id 0 of a default handle matches no tween. No step begins here; that
    // waits until the tween is next advanced.
    tween->id = ++lastId_;
    tween->steps = std::move(steps);
    running_.push_back(std::move(tween));
    return {this, lastId_};
}

Tweens::Running* Tweens::FindRunning(TweenId id) {
    for (auto& t : running_)
        if (t->id == id && !t->done) return t.get();
    return nullptr;
}

bool Tweens::TargetsGone(const Running& tween) const {
    // Only the current and later steps count: an element whose steps are all finished may go away
    // without ending the sequence.
    for (std::size_t i = tween.index; i < tween.steps.size(); ++i)
        if (tween.steps[i].hasTarget && !tween.steps[i].target) return true;
    return false;
}

bool Tweens::Advance(Running& tween, float dt) {
    if (tween.delay > 0) {
        // A frame longer than the remaining delay gives the rest to the steps: 0.1 s of delay and
        // a dt of 0.25 leave 0.15 s.
        const float used = std::min(dt, tween.delay);
        tween.delay -= used;
        dt -= used;
        if (tween.delay > 0) return true;
    }
    while (!tween.done && tween.index < tween.steps.size()) {
        // Checked again before each step, because a callback in the previous one may have
        // destroyed an element.
        if (TargetsGone(tween)) return false;
        TweenStep& step = tween.steps[tween.index];
        if (!tween.started) {
            tween.started = true;
            tween.elapsed = 0;
            tween.setter = step.begin ? step.begin() : nullptr;
            if (tween.done) return false;  // a callback stopped it
        }
        const float left = step.duration - tween.elapsed;
        // Frames of 0.02 s must end a 0.2 s step on the tenth frame despite float rounding.
        constexpr float kTolerance = 1e-5f;
        if (dt < left - kTolerance) {
            tween.elapsed += dt;
            if (tween.setter) tween.setter(Evaluate(step.ease, tween.elapsed / step.duration));
            return true;
        }
        // Spare time goes to the next step: a 0.05 s frame with 0.03 s left hands on 0.02 s, so a
        // sequence does not stretch with the frame length. Steps of zero duration come through
        // here too, not through the division above.
        dt -= std::max(0.0f, left);
        if (tween.setter) tween.setter(Evaluate(step.ease, 1));
        tween.setter = nullptr;
        tween.started = false;
        ++tween.index;
    }
    // The last step's setter may have stopped the tween, and a stopped tween must not report
    // completion.
    if (tween.done) return false;
    // Set before the handler runs, so that inside it the tween no longer counts as playing and a
    // Stop finds nothing to do.
    tween.done = true;
    if (tween.onComplete) {
        auto callback = std::move(tween.onComplete);
        callback();
    }
    return false;
}

void Tweens::Finish(Running& tween) {
    // Run every remaining step to its end at once, callbacks included.
    tween.delay = 0;
    while (!tween.done && tween.index < tween.steps.size()) {
        if (TargetsGone(tween)) {
            tween.done = true;
            return;
        }
        // The extra second makes sure the current step ends. What remains flows on, so one call
        // may finish several steps and even run onComplete.
        Advance(tween, tween.steps[tween.index].duration + 1.0f);
    }
    // Reached with an empty step list, for example: Advance then has only the completion left to
    // do.
    if (!tween.done) Advance(tween, 0);
    tween.done = true;
}

void Tweens::Update(float dt) {
    // Callbacks may start or stop tweens: walk what exists now, then drop the finished ones.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The reference survives a callback that calls Play: the vector may reallocate, but each
        // record stays where its unique_ptr points. New records lie beyond count and wait for the
        // next Update.
        Running& tween = *running_[i];
        if (tween.done) continue;
        if (!Advance(tween, dt)) tween.done = true;
    }
    std::erase_if(running_, [](const auto& t) { return t->done; });
}

void Tweens::StopAll(bool complete) {
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (running_[i]->done) continue;
        if (complete)
            Finish(*running_[i]);
        else
            running_[i]->done = true;
    }
}

void Tweens::StopFor(const Component& target, bool complete) {
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& tween = *running_[i];
        if (tween.done) continue;
        bool animates = false;
        // Looks at every step, played ones included, so a sequence stops even if this element's
        // part is over or still to come.
        for (const auto& step : tween.steps)
            if (step.hasTarget && step.target.Get() == &target) animates = true;
        if (!animates) continue;
        if (complete)
            Finish(tween);
        else
            tween.done = true;
    }
}

std::size_t Tweens::playingCount() const {
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const auto& t) { return !t->done; }));
}

}  // namespace survival
