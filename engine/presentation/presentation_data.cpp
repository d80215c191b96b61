/*
 * Derives boxes, matrices and placements from the plain settings of the presentation components. A
 * mesh's local box comes from its shape settings, and its corners are carried through the object's
 * transform to give the world box. FrameScene joins those boxes to place a camera over the whole
 * scene. The camera functions work left-handed with +z forward and share one view and projection
 * convention, in which screen rows grow downward.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/directional_light.h"
#include "engine/presentation/fog.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/model_renderer.h"
#include "engine/presentation/register_presentation_components.h"
#include "engine/presentation/sky.h"

namespace survival {

RenderBounds MeshRenderer::localBounds() const {
    const ShapeSettings& s = shape;
    auto around = [&](Vec3 half) { return RenderBounds{s.center - half, s.center + half}; };
    // Box for a round shape whose long side lies on axis 0, 1 or 2; other directions are clamped.
    // With along 1, across 0.5 and direction 1 the half size is (0.5, 1, 0.5).
    auto axis = [&](float along, float across) {
        Vec3 h{across, across, across};
        h[std::clamp(s.direction, 0, 2)] = along;
        return around(h);
    };
    switch (s.shape) {
        case MeshShape::Box:
            return around(s.size * 0.5f);
        case MeshShape::Sphere:
            return around(Vec3{s.radius});
        case MeshShape::Capsule:
            // The height includes the round caps, so a capsule is at least as long as its sphere:
            // height 0.5 with radius 0.5 gives a half length of 0.5, not 0.25.
            return axis(std::max(s.height * 0.5f, s.radius), s.radius);
        case MeshShape::Cylinder:
            return axis(s.height * 0.5f, s.radius);
        case MeshShape::Plane:
            return around({s.size.x * 0.5f, 0, s.size.z * 0.5f});
        case MeshShape::TriangleMesh: {
            // Without vertices the loop below would leave the start values, an inside-out box of
            // huge numbers.
            if (s.vertices.empty()) return {s.center, s.center};
            RenderBounds b{Vec3{std::numeric_limits<float>::max()},
                           Vec3{std::numeric_limits<float>::lowest()}};
            for (const Vec3& v : s.vertices) {
                b.min = glm::min(b.min, v + s.center);
                b.max = glm::max(b.max, v + s.center);
            }
            return b;
        }
        case MeshShape::HeightField: {
            float lo = 0, hi = 0;
            if (!s.heights.empty()) {
                const auto [mn, mx] = std::minmax_element(s.heights.begin(), s.heights.end());
                lo = *mn * s.size.y;
                hi = *mx * s.size.y;
            }
            // A height field starts at its center and grows toward +x and +z, while a box or plane
            // lies evenly around it.
            return {s.center + Vec3{0, lo, 0}, s.center + Vec3{s.size.x, hi, s.size.z}};
        }
    }
    return {s.center, s.center};
}

RenderBounds MeshRenderer::bounds() const {
    const RenderBounds local = localBounds();
    const glm::mat4 m = transform().localToWorldMatrix();
    RenderBounds b{Vec3{std::numeric_limits<float>::max()},
                   Vec3{std::numeric_limits<float>::lowest()}};
    // The bits of i choose min or max for each axis, so i = 5 is (max.x, min.y, max.z). All eight
    // corners are needed, because after a rotation any of them can be the outermost.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                          (i & 4) ? local.max.z : local.min.z};
        const Vec3 w = Vec3(m * glm::vec4(corner, 1));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

glm::mat4 Camera::ViewMatrix() const {
    const Vec3 eye = transform().position();
    const Quat rotation = transform().rotation();
    return glm::lookAtLH(eye, eye + rotation * vec3::forward, rotation * vec3::up);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // The projection needs a near plane above zero and a far plane beyond it: near 0 becomes
    // 0.0001, and a far plane closer than twice the near one is pushed out to that.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane * 2);
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)),
                                 aspect > 0 ? aspect : 1.0f, nearPlane, farPlane);
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen, Vec2 screenSize, float distance) const {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Pixels 0 to width map to -1 to 1, and y is flipped. The middle of the screen gives 0 for
    // both, a point straight ahead; distance is measured along forward, not along the slanted ray.
    const float x = (screen.x / screenSize.x * 2 - 1) * tanHalf * aspect * distance;
    const float y = (1 - screen.y / screenSize.y * 2) * tanHalf * distance;
    return transform().position() + transform().rotation() * Vec3{x, y, distance};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    const glm::vec4 clip = ProjectionMatrix(aspect) * view;
    // Here w equals the depth in front of the camera, so a point in the camera's own plane cannot
    // be divided. Points behind it still get a position, and only their negative z tells them
    // apart.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, view.z};
    const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    return {(ndc.x + 1) * 0.5f * screenSize.x, (1 - ndc.y) * 0.5f * screenSize.y, view.z};
}

Camera* Camera::Main(World& world) {
    Camera* best = nullptr;
    // Only a strictly greater depth replaces the choice, so the first camera found wins a tie.
    for (Camera* camera : world.FindObjectsOfType<Camera>())
        if (camera->isActiveAndEnabled() && (!best || camera->depth > best->depth)) best = camera;
    return best;
}

void FrameScene(World& world, Transform& camera) {
    Vec3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    bool any = false;
    world.ForEachObject([&](GameObject& object) {
        // Cameras and objects without components do not count, or a distant camera would widen the
        // view for nothing.
        if (object.components().empty() || object.GetComponent<Camera>()) return;
        if (&object.transform() == &camera) return;
        if (auto* renderer = object.GetComponent<MeshRenderer>()) {
            const RenderBounds b = renderer->bounds();
            lo = glm::min(lo, b.min);
            hi = glm::max(hi, b.max);
        } else {
            lo = glm::min(lo, object.transform().position());
            hi = glm::max(hi, object.transform().position());
        }
        any = true;
    });
    if (!any) lo = hi = vec3::zero;
    const Vec3 center = (lo + hi) * 0.5f;
    // Half the box's diagonal, held between 5 and 150 so that a single point still gets some
    // distance. An extent of 10 puts the camera 6 up and 11 back.
    const float extent = std::clamp(math::Magnitude(hi - lo) * 0.5f, 5.0f, 150.0f);
    camera.SetPosition(center + Vec3{0, extent * 0.6f, -extent * 1.1f});
    camera.LookAt(center);
}

void RegisterPresentationComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<DirectionalLight>("DirectionalLight");
    registry.Register<Fog>("Fog");
    registry.Register<ModelRenderer>("ModelRenderer");
    registry.Register<Sky>("Sky");
}

}  // namespace survival
