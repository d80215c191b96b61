#pragma once
// Draws a world through a camera: the sky, every enabled MeshRenderer and ModelRenderer
// (skinned models posed by their AnimationController), then whatever the placeholder sources
// add (collider shapes of objects that have no renderer). The scene's directional light casts
// shadows from a shadow map around the camera; its fog fades the distance. Needs the window's
// GL context.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/presentation/mesh_shape.h"
#include "engine/render/model_cache.h"
#include "engine/render/texture_cache.h"

namespace survival {

class World;
class Camera;

/// One thing to draw: a shape (built and cached here) or a primitive already on the GPU.
struct DrawItem {
    const ShapeSettings* shape = nullptr;
    glm::mat4 model{1};
    Vec4 color{1, 1, 1, 1};
    const std::string* texture = nullptr;
    Vec2 tiling{1, 1};
    /// A model's primitive instead of a shape.
    const GpuPrimitive* primitive = nullptr;
    /// Index of the skinning matrices for a skinned primitive; -1 for none.
    int bones = -1;
    bool castShadows = true;
    bool shadowsOnly = false;
    bool terrain = false;
};

/// Adds draw items for a world (the shapes stay valid until the frame is drawn).
using DrawItemSource = std::function<void(World& world, std::vector<DrawItem>& items)>;

struct RenderStats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;
    int triangles = 0;
    int meshesCached = 0;
    int skinnedModels = 0;
};

class Renderer {
  public:
    /// Textures and models are looked up below the texture cache's content folder.
    explicit Renderer(TextureCache& textures);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Adds items after the renderers each frame (collider placeholders, debug shapes).
    void AddSource(DrawItemSource source) { sources_.push_back(std::move(source)); }

    /// Clears the picture and draws `world` through `camera` on a `viewport` of pixels.
    /// Without a camera only the background is drawn. Animation moves on by the world's
    /// frame time.
    void Render(World& world, const Camera* camera, Vec2 viewport);
    const RenderStats& stats() const { return stats_; }
    ModelCache& models() { return models_; }

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        uint64_t lastUsed = 0;
    };
    struct Program;
    const GpuMesh* MeshFor(const ShapeSettings& shape);
    void DropUnused();
    void CollectItems(World& world);
    bool RenderShadowMap(World& world, const Camera& camera, glm::mat4& lightViewProjection);
    void DrawSky(World& world, const Camera& camera, Vec2 viewport);
    void DrawItems(const Program& program, bool shadowPass);
    void EnsureShadowMap(int size);

    TextureCache& textures_;
    ModelCache models_;
    std::unique_ptr<Program> lit_, depth_;
    unsigned skyProgram_ = 0, skyVao_ = 0;
    unsigned shadowFramebuffer_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::vector<DrawItemSource> sources_;
    std::vector<DrawItem> items_;
    std::vector<std::vector<glm::mat4>> bones_;
    RenderStats stats_;
    uint64_t frame_ = 0;
};

}  // namespace survival
