#pragma once
// Draws a shape on its object with a material. Plain data: the server keeps it too, and game
// code reads its bounds.

#include <string>

#include "engine/core/component.h"
#include "engine/presentation/mesh_shape.h"

namespace survival {

struct Material {
    /// Red, green, blue, alpha; alpha below 1 blends.
    Vec4 color{1, 1, 1, 1};
    /// Image file below the content folder; empty for none.
    std::string texture;
    /// Texture repeats across the shape.
    Vec2 tiling{1, 1};
    /// Ground coloured by height and slope (sand low, rock steep, grass elsewhere) instead of
    /// `color` and `texture`.
    bool terrain = false;
};

/// An axis-aligned box in world space.
struct RenderBounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class MeshRenderer : public Component {
  public:
    ShapeSettings shape;
    Material material;
    bool castShadows = true;
    /// Drawn into the shadow map only.
    bool shadowsOnly = false;

    template <class V>
    void Fields(V& v) {
        v("shape", shape.shape);
        v("center", shape.center);
        v("size", shape.size);
        v("radius", shape.radius);
        v("height", shape.height);
        v("direction", shape.direction);
        v("vertices", shape.vertices);
        v("triangles", shape.triangles);
        v("samplesX", shape.samplesX);
        v("samplesZ", shape.samplesZ);
        v("heights", shape.heights);
        v("color", material.color);
        v("texture", material.texture);
        v("tiling", material.tiling);
        v("terrain", material.terrain);
        v("castShadows", castShadows);
        v("shadowsOnly", shadowsOnly);
    }

    /// The world-space box around the shape as it stands now.
    RenderBounds bounds() const;
    /// The shape's box in the object's local space.
    RenderBounds localBounds() const;
};

}  // namespace survival
