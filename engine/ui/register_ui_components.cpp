/*
 * Makes one Register call per component class, passing the type as template argument and its name
 * as a string.
 */
#include "engine/ui/register_ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/tooltip_trigger.h"
#include "engine/ui/ui_rect.h"

namespace survival {

// The strings are independent of the class names, so renaming a class leaves the registered name
// alone. The shared bases Graphic and Selectable are not registered, only the classes built on
// them.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas");
    registry.Register<UiRect>("UiRect");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<Slider>("Slider");
    registry.Register<InputField>("InputField");
    registry.Register<Dropdown>("Dropdown");
    registry.Register<ScrollRect>("ScrollRect");
    registry.Register<TooltipTrigger>("TooltipTrigger");
}

}  // namespace survival
