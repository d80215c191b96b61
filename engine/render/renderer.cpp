#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/render/fog.h"
#include "engine/render/mesh_renderer.h"

namespace survival {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uTiling;
    gl_Position = uViewProjection * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uTextured;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFog;
out vec4 fragColor;
void main() {
    vec3 toCamera = uCameraPosition - vWorld;
    vec3 n = normalize(vNormal);
    // Shapes are drawn from both sides: light the side that faces the camera.
    if (dot(n, toCamera) < 0.0) n = -n;
    vec4 base = uColor;
    if (uTextured != 0) base *= texture(uTexture, vUv);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
    if (uFog != 0) {
        float f = clamp((length(toCamera) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    fragColor = vec4(lit, base.a);
}
)";

GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log::Error(std::string("shader does not compile: ") + text);
    }
    return shader;
}

// FNV-1a over the bytes of the shape settings, so equal shapes share one GPU mesh.
class Hasher {
  public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    uint64_t hash() const { return hash_; }

  private:
    uint64_t hash_ = 1469598103934665603ull;
};

uint64_t ShapeKey(const ShapeSettings& s) {
    Hasher h;
    h.Value(s.shape);
    h.Value(s.center);
    switch (s.shape) {
        case MeshShape::Box:
        case MeshShape::Plane:
            h.Value(s.size);
            break;
        case MeshShape::Sphere:
            h.Value(s.radius);
            break;
        case MeshShape::Capsule:
        case MeshShape::Cylinder:
            h.Value(s.radius);
            h.Value(s.height);
            h.Value(s.direction);
            break;
        case MeshShape::TriangleMesh:
            h.Bytes(s.vertices.data(), s.vertices.size() * sizeof(Vec3));
            h.Bytes(s.triangles.data(), s.triangles.size() * sizeof(int));
            break;
        case MeshShape::HeightField:
            h.Value(s.size);
            h.Value(s.samplesX);
            h.Value(s.samplesZ);
            h.Bytes(s.heights.data(), s.heights.size() * sizeof(float));
            break;
    }
    return h.hash();
}

}  // namespace

struct Renderer::Uniforms {
    GLint model, viewProjection, normalMatrix, tiling, color, texture, textured, lightDirection,
        lightColor, ambient, cameraPosition, fogColor, fogRange, fog;
};

Renderer::Renderer(TextureCache& textures)
    : textures_(textures), uniforms_(std::make_unique<Uniforms>()) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) log::Error("scene shader does not link");
    auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
    *uniforms_ = {at("uModel"),          at("uViewProjection"),
                  at("uNormalMatrix"),   at("uTiling"),
                  at("uColor"),          at("uTexture"),
                  at("uTextured"),       at("uLightDirection"),
                  at("uLightColor"),     at("uAmbient"),
                  at("uCameraPosition"), at("uFogColor"),
                  at("uFogRange"),       at("uFog")};
}

Renderer::~Renderer() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    glDeleteProgram(program_);
}

const Renderer::GpuMesh* Renderer::MeshFor(const ShapeSettings& shape) {
    const uint64_t key = ShapeKey(shape);
    auto it = meshes_.find(key);
    if (it == meshes_.end()) {
        const MeshData data = BuildMesh(shape);
        GpuMesh mesh;
        mesh.indexCount = static_cast<int>(data.indices.size());
        if (mesh.indexCount > 0) {
            std::vector<float> vertices;
            vertices.reserve(data.positions.size() * 8);
            for (std::size_t i = 0; i < data.positions.size(); ++i) {
                const Vec3& p = data.positions[i];
                const Vec3& n = data.normals[i];
                const Vec2& uv = data.uvs[i];
                vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
            }
            glGenVertexArrays(1, &mesh.vao);
            glBindVertexArray(mesh.vao);
            glGenBuffers(1, &mesh.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)),
                         vertices.data(), GL_STATIC_DRAW);
            glGenBuffers(1, &mesh.ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                         GL_STATIC_DRAW);
            const GLsizei stride = 8 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(6 * sizeof(float)));
            glBindVertexArray(0);
        }
        it = meshes_.emplace(key, mesh).first;
    }
    it->second.lastUsed = frame_;
    return it->second.indexCount > 0 ? &it->second : nullptr;
}

void Renderer::DropUnused() {
    // Shapes that changed leave their old mesh behind; forget those not drawn for a while.
    constexpr uint64_t kKeepFrames = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Render(World& world, const Camera* camera, Vec2 viewport) {
    ++frame_;
    stats_ = {};
    glViewport(0, 0, GLsizei(viewport.x), GLsizei(viewport.y));
    const Vec4 background = camera ? camera->backgroundColor : Vec4{0.1f, 0.1f, 0.12f, 1};
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || viewport.x <= 0 || viewport.y <= 0) return;

    items_.clear();
    const DirectionalLight* light = world.FindObjectOfType<DirectionalLight>();
    const Fog* fog = world.FindObjectOfType<Fog>();
    for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled()) continue;
        items_.push_back({&renderer->shape, renderer->transform().localToWorldMatrix(),
                          renderer->material.color, &renderer->material.texture,
                          renderer->material.tiling});
    }
    for (auto& source : sources_)
        source(world, items_);

    const glm::mat4 view = camera->ViewMatrix();
    const glm::mat4 viewProjection = camera->ProjectionMatrix(viewport.x / viewport.y) * view;
    const Vec3 eye = camera->transform().position();
    // Opaque first; then blended ones from far to near.
    auto distance = [&](const DrawItem& item) {
        return math::SqrMagnitude(Vec3(item.model[3]) - eye);
    };
    std::stable_partition(items_.begin(), items_.end(),
                          [](const DrawItem& i) { return i.color.a >= 1; });
    auto firstBlended =
        std::find_if(items_.begin(), items_.end(), [](const DrawItem& i) { return i.color.a < 1; });
    std::sort(firstBlended, items_.end(),
              [&](const DrawItem& a, const DrawItem& b) { return distance(a) > distance(b); });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    const Uniforms& u = *uniforms_;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Vec3 lightDirection = light ? math::Normalized(light->transform().forward())
                                      : math::Normalized(Vec3{0.3f, -1, 0.4f});
    const Vec3 lightColor = light ? light->color * light->intensity : Vec3{0.8f};
    const Vec3 ambient = light ? light->ambient : Vec3{0.35f};
    glUniform3fv(u.lightDirection, 1, glm::value_ptr(lightDirection));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(eye));
    glUniform1i(u.fog, fog && fog->isActiveAndEnabled() ? 1 : 0);
    if (fog) {
        glUniform3fv(u.fogColor, 1, glm::value_ptr(fog->color));
        glUniform2f(u.fogRange, fog->start, fog->end);
    }
    glUniform1i(u.texture, 0);
    glActiveTexture(GL_TEXTURE0);

    bool blending = false;
    for (const DrawItem& item : items_) {
        if (!item.shape) continue;
        const GpuMesh* mesh = MeshFor(*item.shape);
        if (!mesh) continue;
        if (item.color.a < 1 && !blending) {
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const unsigned texture = item.texture ? textures_.Get(*item.texture) : 0;
        glUniform1i(u.textured, texture ? 1 : 0);
        if (texture) glBindTexture(GL_TEXTURE_2D, texture);
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform2fv(u.tiling, 1, glm::value_ptr(item.tiling));
        glUniform4fv(u.color, 1, glm::value_ptr(item.color));
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += mesh->indexCount / 3;
    }
    glBindVertexArray(0);
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    DropUnused();
    stats_.meshesCached = static_cast<int>(meshes_.size());
}

}  // namespace survival
