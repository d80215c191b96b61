#include "apps/survival/client/collider_placeholders.h"

namespace survival {

// Built without the physics module: there are no colliders to stand in for.
DrawItemSource ColliderPlaceholders() {
    return [](World&, std::vector<DrawItem>&) {};
}

}  // namespace survival
