#pragma once
// The network latency readout: the measured round-trip time in milliseconds, coloured by how
// good it is, shown while the client is connected.

#include "engine/core/component.h"
#include "game/ui/hud_text.h"

namespace survival {

class Text;

class UILatency : public Component, public hud_text::LatencyColors {
  public:
    Ref<Text> latencyText;

    template <class V>
    void Fields(V& v) {
        v("goodThreshold", goodThreshold);
        v("okayThreshold", okayThreshold);
        v("goodColor", goodColor);
        v("okayColor", okayColor);
        v("badColor", badColor);
    }

  protected:
    void Update() override;
};

}  // namespace survival
