#include "apps/survival/components.h"

namespace survival {

ComponentRegistry AllComponents() {
    ComponentRegistry registry;
    return registry;
}

}  // namespace survival
