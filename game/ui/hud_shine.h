#pragma once
// A shine that sweeps across an element again and again, each sweep after a random pause.

#include <random>

#include "engine/core/component.h"

namespace survival {

class UiRect;

class AnimateShine : public Component {
  public:
    Ref<UiRect> shine;
    /// Seconds per sweep.
    float speed = 1;
    /// Half the sweep's distance in local x: it runs from -offset to offset.
    float offset = 100;
    float mindelay = 1;
    float maxdelay = 3;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("offset", offset);
        v("mindelay", mindelay);
        v("maxdelay", maxdelay);
    }

  protected:
    void Start() override;

  private:
    void Sweep();
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace survival
