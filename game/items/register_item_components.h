#pragma once

namespace survival {

class ComponentRegistry;

/// The item components that content may place (item drops).
void RegisterItemComponents(ComponentRegistry& registry);

}  // namespace survival
