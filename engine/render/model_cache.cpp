/*
 * Turns loaded models into vertex arrays and textures, kept by file name. Get answers from the map
 * when it can; otherwise it loads the file, adds the images to the texture cache, and uploads each
 * primitive with the colour and texture of its material. The map owns the models, and the
 * destructor deletes their vertex arrays and buffers but leaves the textures alone. Loading and
 * destruction both make OpenGL calls, so they need a current context.
 */
#include "engine/render/model_cache.h"

#include <epoxy/gl.h>

#include "engine/render/model_loader.h"

namespace survival {

namespace {

GpuPrimitive Upload(const ModelPrimitive& p) {
    GpuPrimitive gpu;
    gpu.indexCount = static_cast<int>(p.indices.size());
    gpu.skinned = p.skinned;
    std::vector<float> vertices;
    vertices.reserve(p.vertices.size() * 16);
    for (const ModelVertex& v : p.vertices)
        vertices.insert(vertices.end(), {v.position.x, v.position.y, v.position.z, v.normal.x,
                                         v.normal.y, v.normal.z, v.uv.x, v.uv.y, float(v.joints[0]),
                                         float(v.joints[1]), float(v.joints[2]), float(v.joints[3]),
                                         v.weights.x, v.weights.y, v.weights.z, v.weights.w});
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(p.indices.size() * sizeof(uint32_t)),
                 p.indices.data(), GL_STATIC_DRAW);
    // Attributes 0 to 4 are position, normal, uv, joints and weights, starting at floats 0, 3, 6,
    // 8 and 12 of each vertex. Joint numbers travel as floats, and a shader has to use the same
    // locations.
    const GLsizei stride = 16 * sizeof(float);
    const int sizes[] = {3, 3, 2, 4, 4};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[i]);
    }
    // The vertex array remembers its element buffer, so it is unbound while that buffer is still
    // attached.
    glBindVertexArray(0);
    return gpu;
}

}  // namespace

ModelCache::~ModelCache() {
    for (auto& [file, model] : models_) {
        // A file that failed to load has a null entry.
        if (!model) continue;
        for (GpuPrimitive& p : model->primitives) {
            glDeleteVertexArrays(1, &p.vao);
            glDeleteBuffers(1, &p.vbo);
            glDeleteBuffers(1, &p.ebo);
        }
    }
}

const GpuModel* ModelCache::Get(const std::string& file) {
    if (file.empty()) return nullptr;
    if (auto it = models_.find(file); it != models_.end()) return it->second.get();
    std::optional<ModelData> data = LoadModel(textures_.root(), file);
    // The entry is made before the result is checked, so a failed file stays behind as null and
    // the next call returns without loading it again.
    std::unique_ptr<GpuModel>& slot = models_[file];
    if (!data) return nullptr;
    slot = std::make_unique<GpuModel>();
    slot->data = std::move(*data);
    std::vector<unsigned> textures;
    for (std::size_t i = 0; i < slot->data.images.size(); ++i) {
        const ModelImage& image = slot->data.images[i];
        // An image without pixels still takes a place, as 0, so that the materials' image numbers
        // keep matching.
        textures.push_back(image.rgba.empty()
                               ? 0u
                               : textures_.Add(file + "#" + std::to_string(i), image.rgba.data(),
                                               image.width, image.height, image.nearest));
    }
    for (const ModelPrimitive& p : slot->data.primitives) {
        GpuPrimitive gpu = Upload(p);
        if (p.material >= 0) {
            const ModelMaterial& m = slot->data.materials[static_cast<std::size_t>(p.material)];
            gpu.baseColor = m.baseColor;
            if (m.image >= 0) gpu.texture = textures[static_cast<std::size_t>(m.image)];
        }
        slot->primitives.push_back(gpu);
    }
    return slot.get();
}

}  // namespace survival
