#pragma once
// The title of a world scene: it grows to 1.5 times its width in 1.5 s, stays 3 s and goes.

#include "engine/core/component.h"

namespace survival {

class GameObject;

class GameComponents : public Component {
  public:
    struct Components {
        /// The scene object to show (the title); it needs an interface rectangle.
        Ref<GameObject> component;
    };
    Components comp;

  protected:
    void Start() override;

  private:
    Routine HideLater();
};

}  // namespace survival
