#pragma once
// The construction hotkey hint ("R - Rotate"), shown while the local player holds a structure
// item in the hotbar.

#include "engine/core/component.h"

namespace survival {

class Text;

class UIConstructionHotkeys : public Component {
  public:
    Ref<GameObject> panel;
    /// The rotation key's name followed by " - Rotate".
    Ref<Text> rotationText;

  protected:
    void Update() override;
};

}  // namespace survival
