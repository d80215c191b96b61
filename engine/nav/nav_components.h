#pragma once

namespace survival {

class ComponentRegistry;

/// Registers NavMeshAgent under that name.
void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace survival
