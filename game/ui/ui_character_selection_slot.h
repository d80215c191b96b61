#pragma once
// One entry of the character list: the character's name and class, and its buttons.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace survival {

class UICharacterSelectionSlot : public Component {
  public:
    Ref<Text> nameText;
    /// The class's name under the character's name.
    Ref<Text> classText;
    Ref<Image> image;
    Ref<Button> selectButton;
    Ref<Button> deleteButton;
};

}  // namespace survival
