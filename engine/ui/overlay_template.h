#pragma once
// Boxes drawn over the whole interface (tooltips, dragged icons) made from a designer's
// template: hung from the root of the interface and kept clear of the pointer.

#include <string>

namespace survival {

class GameObject;
class Transform;
class World;

/// An instance of the template `name` under `root`, or nullptr (with a warning naming `what`)
/// when the content has no such template.
GameObject* InstantiateOverlay(World& world, const std::string& name, Transform& root,
                               const std::string& what);

}  // namespace survival
