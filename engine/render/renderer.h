#pragma once
// Draws a world through a camera: every enabled MeshRenderer, then whatever the placeholder
// source adds (collider shapes of objects that have no renderer), lit by the scene's
// directional light and faded by its fog. Needs the window's GL context.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/mesh_shape.h"
#include "engine/render/texture_cache.h"

namespace survival {

class World;
class Camera;

/// One shape to draw: its settings, where it stands, and its colour.
struct DrawItem {
    const ShapeSettings* shape = nullptr;
    glm::mat4 model{1};
    Vec4 color{1, 1, 1, 1};
    const std::string* texture = nullptr;
    Vec2 tiling{1, 1};
};

/// Adds draw items for a world (the shapes stay valid until the frame is drawn).
using DrawItemSource = std::function<void(World& world, std::vector<DrawItem>& items)>;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshesCached = 0;
};

class Renderer {
  public:
    /// Textures are looked up below `contentRoot`.
    explicit Renderer(TextureCache& textures);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Adds items after the mesh renderers each frame (collider placeholders, debug shapes).
    void AddSource(DrawItemSource source) { sources_.push_back(std::move(source)); }

    /// Clears the picture and draws `world` through `camera` on a `viewport` of pixels.
    /// Without a camera only the background is drawn.
    void Render(World& world, const Camera* camera, Vec2 viewport);
    const RenderStats& stats() const { return stats_; }

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        uint64_t lastUsed = 0;
    };
    const GpuMesh* MeshFor(const ShapeSettings& shape);
    void DropUnused();

    TextureCache& textures_;
    unsigned program_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::vector<DrawItemSource> sources_;
    std::vector<DrawItem> items_;
    RenderStats stats_;
    uint64_t frame_ = 0;
    struct Uniforms;
    std::unique_ptr<Uniforms> uniforms_;
};

}  // namespace survival
