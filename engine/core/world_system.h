#pragma once
// A subsystem that a world drives at fixed points of its frame (networking, physics).

namespace survival {

class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    /// First thing in a frame: the network receives here.
    virtual void BeginFrame() {}
    /// After every fixed step's FixedUpdate calls: physics steps and triggers fire here.
    virtual void FixedStep(float /*dt*/) {}
    /// Last thing in a frame, after deferred destruction: the network sends here.
    virtual void EndFrame() {}
};

}  // namespace survival
