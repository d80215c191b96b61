#pragma once
// A camera on an object: it looks along the object's forward (+z) with its up (+y). Hang it
// from a parent (a player's head) to follow it.

#include <glm/mat4x4.hpp>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class Camera : public Component {
  public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    /// What shows where nothing is drawn.
    Vec4 backgroundColor{0.53f, 0.70f, 0.88f, 1};
    /// Among enabled cameras the one with the highest depth draws.
    float depth = 0;

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("backgroundColor", backgroundColor);
        v("depth", depth);
    }

    /// World to camera space.
    glm::mat4 ViewMatrix() const;
    /// Camera space to clip space for a picture `aspect` wide per unit of height.
    glm::mat4 ProjectionMatrix(float aspect) const;
    /// The world point at screen position (pixels, y down) `depth` units in front.
    Vec3 ScreenToWorldPoint(Vec2 screen, Vec2 screenSize, float distance) const;
    /// Screen position (pixels, y down) of a world point; z is the distance along forward.
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;

    /// The enabled camera with the highest depth in `world`, or nullptr.
    static Camera* Main(class World& world);
};

/// Places `camera` behind and above the middle of everything in `world`, looking at it, so
/// the whole scene is in view.
void FrameScene(class World& world, class Transform& camera);

}  // namespace survival
