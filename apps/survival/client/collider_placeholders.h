#pragma once
// Objects that carry colliders but no MeshRenderer (the default world's geometry, spawned
// objects without art) are drawn as their collider shapes in a neutral colour.

#include "engine/render/renderer.h"

namespace survival {

/// A draw-item source for the renderer; draws nothing when the physics module is absent.
DrawItemSource ColliderPlaceholders();

}  // namespace survival
