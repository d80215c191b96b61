#pragma once
// The heads-up display: the five survival stats and the selected weapon's ammunition, and the
// status panel with the same stats plus damage and defense. Both read the local player each
// frame and hold no game state.

#include "engine/core/component.h"
#include "game/ui/hud_stats.h"

namespace survival {

class GameObject;
class Text;

class UIHud : public Component, public HudStatElements {
  public:
    /// Shown while the local player exists.
    Ref<GameObject> panel;
    Ref<Text> ammoText;

    template <class V>
    void Fields(V& v) {
        StatFields(v);
    }

  protected:
    void Update() override;
};

class UIStatus : public Component, public HudStatElements {
  public:
    /// Opened and closed by others; the status never changes its visibility.
    Ref<GameObject> panel;
    Ref<Text> damageText;
    Ref<Text> defenseText;

    template <class V>
    void Fields(V& v) {
        StatFields(v);
    }

  protected:
    void Update() override;
};

}  // namespace survival
