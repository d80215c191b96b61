#pragma once
// The displays that come and go with what the local player is doing: the respawn timer while
// it is dead, the interaction prompt while it aims at something it can use, and the progress
// bar while it reloads.

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace survival {

class GameObject;
class Slider;
class Text;

class UIRespawn : public Component {
  public:
    Ref<GameObject> panel;
    /// Whole seconds until the respawn.
    Ref<Text> timeText;

  protected:
    void Update() override;
};

class UIInteraction : public Component {
  public:
    Ref<GameObject> panel;
    /// The interaction key's name ("F").
    Ref<Text> hotkeyText;
    /// What the targeted object says it does ("Open").
    Ref<Text> actionText;

  protected:
    void Update() override;
};

class UIProgressBar : public Component {
  public:
    Ref<GameObject> panel;
    Ref<Slider> slider;
    Ref<Text> actionText;
    Ref<Text> progressText;

  protected:
    void Update() override;
};

}  // namespace survival
