#pragma once
// The interface of one world: layout, events and tweens, driven at the start of each frame.
// A world without it (the server) still holds interface components as plain data.

#include <memory>

#include "engine/core/world_system.h"
#include "engine/math/vector.h"
#include "engine/ui/event_system.h"
#include "engine/ui/tween.h"

namespace survival {

class World;
class Input;

class UiSystem final : public WorldSystem {
  public:
    explicit UiSystem(World& world);
    /// The world's interface system, added on first use.
    static UiSystem& Install(World& world);
    /// The world's interface system, or nullptr when it has none.
    static UiSystem* Find(World& world);

    World& world() const { return world_; }
    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    /// Lays out every element now (also done at the start of each frame and before events).
    void Layout();

    UiEventSystem& events() { return events_; }
    Tweens& tweens() { return tweens_; }

    /// Whether each frame feeds the pointer, wheel, touches, text and keys from the world's
    /// Input into the events (the client window does; tests call the events directly).
    /// It also pastes from that Input's clipboard.
    void SetReadsInput(bool reads);

    /// Whether a control of the client's immediate-mode debug overlay is under the pointer or
    /// in use; the client sets it each frame so game code can leave such clicks alone.
    bool debugOverlayHot() const { return debugOverlayHot_; }
    void SetDebugOverlayHot(bool hot) { debugOverlayHot_ = hot; }

    void BeginFrame() override;

  private:
    void FeedInput(Input& input);

    World& world_;
    Vec2 screenSize_{1280, 720};
    UiEventSystem events_;
    Tweens tweens_;
    bool readsInput_ = false;
    bool debugOverlayHot_ = false;
    Vec2 lastMouse_{-1, -1};
};

}  // namespace survival
