#pragma once
// The delayed tooltip of slot elements and other elements: the engine's tooltip trigger, whose
// box appears after the pointer has rested on the element for its delay (0.5 s).

#include "engine/ui/tooltip_trigger.h"

namespace survival {

using UIShowToolTip = TooltipTrigger;

}  // namespace survival
