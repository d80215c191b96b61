#pragma once
// The navigation components and the path-finding budget setting.

#include <cstdint>

#include "engine/core/component.h"

namespace survival {

class ComponentRegistry;

/// Sets the world's path-finding iterations per frame, which all agents share, when its object
/// is created.
class NavMeshPathfindingIterationsPerFrame : public Component {
  public:
    int32_t iterations = 100;

    template <class V>
    void Fields(V& v) {
        v("iterations", iterations);
    }

  protected:
    void Awake() override;
};

/// Registers NavMeshAgent and NavMeshPathfindingIterationsPerFrame under those names.
void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace survival
