#pragma once
// Models from the content folder on the GPU, loaded on first use. A model that does not load
// is remembered as missing (and logged once).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/presentation/model_data.h"
#include "engine/render/texture_cache.h"

namespace survival {

struct GpuPrimitive {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    /// 0 for an untextured material.
    unsigned texture = 0;
    Vec4 baseColor{1, 1, 1, 1};
    bool skinned = false;
};

struct GpuModel {
    ModelData data;
    std::vector<GpuPrimitive> primitives;
    bool skinned() const { return !data.skeleton.joints.empty(); }
};

class ModelCache {
  public:
    /// Model images become textures in `textures` (named after the model file).
    explicit ModelCache(TextureCache& textures) : textures_(textures) {}
    ~ModelCache();
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    /// The model of a file below the content folder, or nullptr when it cannot be loaded.
    const GpuModel* Get(const std::string& file);

  private:
    TextureCache& textures_;
    std::unordered_map<std::string, std::unique_ptr<GpuModel>> models_;
};

}  // namespace survival
