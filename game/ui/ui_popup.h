#pragma once
// The popup for errors and notices. Notices that arrive while it shows are added to its text
// after ";" and a line break. Its close control is the layout's.

#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace survival {

class UIPopup : public Component {
  public:
    Ref<GameObject> panel;
    Ref<Text> messageText;

    /// The world's popup: the first one created.
    static UIPopup* singleton(World& world);

    void Show(const std::string& message);

  protected:
    void Awake() override;
};

}  // namespace survival
