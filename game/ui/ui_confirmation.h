#pragma once
// The yes/no panel: a question and the action its confirm button runs. The no button and the
// closing are the layout's.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace survival {

class UIConfirmation : public Component {
  public:
    Ref<GameObject> panel;
    Ref<Text> messageText;
    Ref<Button> confirmButton;

    static UIConfirmation* singleton(World& world);

    /// Shows `message`; the confirm button then runs `onConfirm` (and only that) and closes.
    void Show(const std::string& message, std::function<void()> onConfirm);

  protected:
    void Awake() override;
};

}  // namespace survival
