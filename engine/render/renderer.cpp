/*
 * Draws one frame of a world with OpenGL in a fixed sequence: gather a flat list of items, sort
 * it, fill the shadow map from the light, paint the sky, then draw the lit scene. Both passes walk
 * the same list through one drawing routine, so a thing is collected and animated once even though
 * it may be drawn twice. Shapes become GPU meshes on first use, shared by a hash of their settings
 * and dropped after a long time undrawn. Much GL state carries over from one step to the next, so
 * the steps depend on their order. Everything here, construction and destruction included, needs a
 * current GL context.
 */
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/directional_light.h"
#include "engine/presentation/fog.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/model_renderer.h"
#include "engine/presentation/sky.h"

namespace survival {

namespace {

// Enough for our rigs with room to spare, and well inside GL 3.3's guaranteed uniforms.
constexpr int kMaxBones = 48;

// Serves both the scene and the shadow program, so both passes place vertices alike. Attributes 0
// to 2 match the layout set up in MeshFor. Shape meshes supply no joints or weights, so uSkinned
// must be 0 for them. The size of uBones is written out here and has to change together with
// kMaxBones.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uTiling;
uniform int uSkinned;
uniform mat4 uBones[48];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uSkinned != 0) {
        mat4 skin = aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
                    aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
        position = skin * position;
        normal = mat3(skin) * normal;
    }
    vec4 world = uModel * position;
    vWorld = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUv = aUv * uTiling;
    gl_Position = uViewProjection * world;
}
)";

// Shadow is looked up only on faces turned to the light, as the others get no direct light anyway.
// Lit averages four depth comparisons: with two of four passing and a strength of 0.8 it returns 1
// - 0.8 * (1 - 0.5) = 0.6. Points outside the shadow map count as lit. Fog is linear between the
// two ranges: from 50 to 150, a point 100 away is half fog.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uTextured;
uniform int uTerrain;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFog;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProjection;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Grass on the flat, sand low down, rock where it is steep; a little noise breaks it up.
vec3 TerrainColor(vec3 world, vec3 n) {
    float noise = Hash(floor(world.xz * 1.5)) * 0.5 + Hash(floor(world.xz * 0.25)) * 0.5;
    vec3 grass = mix(vec3(0.30, 0.50, 0.20), vec3(0.40, 0.56, 0.24), noise);
    vec3 sand = mix(vec3(0.74, 0.67, 0.47), vec3(0.80, 0.74, 0.55), noise);
    vec3 rock = mix(vec3(0.42, 0.40, 0.38), vec3(0.52, 0.50, 0.47), noise);
    float sandy = 1.0 - smoothstep(-0.5, -0.1, world.y + noise * 0.2);
    float rocky = 1.0 - smoothstep(0.72, 0.82, n.y + noise * 0.04);
    return mix(mix(grass, sand, sandy), rock, rocky);
}

float Lit(vec3 n) {
    if (uShadows == 0) return 1.0;
    // Move the lookup along the normal by a texel or so: no acne on faces towards the sun.
    vec3 offset = vWorld + n * uShadowTexel * 1.5;
    vec4 light = uLightViewProjection * vec4(offset, 1.0);
    vec3 p = light.xyz / light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float d = uShadowTexel / 120.0;
    float sum = 0.0;
    sum += texture(uShadowMap, p + vec3(-0.5, -0.5, 0) * vec3(d, d, 0));
    sum += texture(uShadowMap, p + vec3(0.5, -0.5, 0) * vec3(d, d, 0));
    sum += texture(uShadowMap, p + vec3(-0.5, 0.5, 0) * vec3(d, d, 0));
    sum += texture(uShadowMap, p + vec3(0.5, 0.5, 0) * vec3(d, d, 0));
    return 1.0 - uShadowStrength * (1.0 - sum * 0.25);
}

void main() {
    vec3 toCamera = uCameraPosition - vWorld;
    vec3 n = normalize(vNormal);
    // Shapes are drawn from both sides: light the side that faces the camera.
    if (dot(n, toCamera) < 0.0) n = -n;
    vec4 base = uColor;
    if (uTerrain != 0) base = vec4(TerrainColor(vWorld, n), 1.0);
    else if (uTextured != 0) base *= texture(uTexture, vUv);
    float facing = dot(n, -uLightDirection);
    float diffuse = max(facing, 0.0) * (facing > 0.0 ? Lit(n) : 1.0);
    // Sky light from above, a little bounce from below.
    vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse);
    if (uFog != 0) {
        float f = clamp((length(toCamera) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    fragColor = vec4(lit, base.a);
}
)";

// The shadow pass needs depth alone, which GL writes without any output from here.
const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// Needs no vertex buffer: the corners come from gl_VertexID as (-1,-1), (3,-1) and (-1,3), and the
// square from -1 to 1 fits inside that triangle.
const char* kSkyVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is unprojected at the near and the far plane, and the difference is its view ray.
// Below the horizon the ground colour is reached in full at dir.y = -0.125, since -dir.y * 8 is
// then 1.
const char* kSkyFragmentShader = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunCos;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 color = dir.y > 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.5))
                             : mix(uHorizon, uGround, min(-dir.y * 8.0, 1.0));
    float toSun = dot(dir, uSunDirection);
    color += uSunColor * 0.25 * pow(max(toSun, 0.0), 64.0);
    if (toSun > uSunCos) color = mix(color, vec3(1.0, 0.98, 0.9), 0.9);
    fragColor = vec4(color, 1.0);
}
)";

// On failure the log gets up to 1023 characters of the compiler's message and the shader is still
// returned, so the link in Link fails and is logged too.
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

// Returns the program even when linking fails; the caller owns it and must delete it.
GLuint Link(const char* vertex, const char* fragment, const char* name) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) log::Error(std::string(name) + " shader does not link");
    return program;
}

// FNV-1a over the bytes of the shape settings, so equal shapes share one GPU mesh.
class Hasher {
  public:
    // Carries on from the current hash, so several calls chain into one key and their order
    // matters.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
    }
    // Hashes the raw bytes of the value, so it suits only types without padding or pointers.
    // Values that compare equal but differ in bytes, such as 0.0 and -0.0, give different keys.
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    uint64_t hash() const { return hash_; }

  private:
    uint64_t hash_ = 1469598103934665603ull;
};

// Takes in only the settings that count for the given kind of shape: changing the radius of a Box
// keeps its key and its mesh. A setting that should alter the built mesh must be hashed here, or
// MeshFor goes on returning the old one.
uint64_t ShapeKey(const ShapeSettings& s) {
    Hasher h;
    // The kind goes in first, so a Capsule and a Cylinder with the same measures get separate
    // meshes.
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
            // The contents are hashed, not the addresses, so an edit in place is noticed. MeshFor
            // does this for each draw, so the cost grows with the size of the mesh.
            h.Bytes(s.vertices.data(), s.vertices.size() * sizeof(Vec3));
            h.Bytes(s.triangles.data(), s.triangles.size() * sizeof(int));
            break;
        case MeshShape::HeightField:
            h.Value(s.size);
            // The sample counts tell grids apart that hold the same heights in another layout,
            // such as 2 by 8 and 4 by 4.
            h.Value(s.samplesX);
            h.Value(s.samplesZ);
            h.Bytes(s.heights.data(), s.heights.size() * sizeof(float));
            break;
    }
    return h.hash();
}

}  // namespace

// Owns a linked program and keeps its uniform locations, so drawing needs no lookups by name. The
// shadow program uses the same struct: uniforms it lacks get location -1, which GL silently
// ignores when set.
struct Renderer::Program {
    GLuint id = 0;
    GLint model, viewProjection, normalMatrix, tiling, skinned, bones, color, texture, textured,
        terrain, lightDirection, lightColor, ambient, cameraPosition, fogColor, fogRange, fog,
        shadowMap, lightViewProjection, shadows, shadowStrength, shadowTexel;

    // Locations are fixed when a program is linked, so `program` must be linked before it comes
    // here.
    explicit Program(GLuint program) : id(program) {
        auto at = [&](const char* name) { return glGetUniformLocation(id, name); };
        model = at("uModel");
        viewProjection = at("uViewProjection");
        normalMatrix = at("uNormalMatrix");
        tiling = at("uTiling");
        skinned = at("uSkinned");
        bones = at("uBones");
        color = at("uColor");
        texture = at("uTexture");
        textured = at("uTextured");
        terrain = at("uTerrain");
        lightDirection = at("uLightDirection");
        lightColor = at("uLightColor");
        ambient = at("uAmbient");
        cameraPosition = at("uCameraPosition");
        fogColor = at("uFogColor");
        fogRange = at("uFogRange");
        fog = at("uFog");
        shadowMap = at("uShadowMap");
        lightViewProjection = at("uLightViewProjection");
        shadows = at("uShadows");
        shadowStrength = at("uShadowStrength");
        shadowTexel = at("uShadowTexel");
    }
    ~Program() { glDeleteProgram(id); }
};

// Keeps a reference to `textures`, which must outlive the renderer. The shadow map is not made
// here but by the first frame that needs one.
Renderer::Renderer(TextureCache& textures) : textures_(textures), models_(textures) {
    lit_ = std::make_unique<Program>(Link(kVertexShader, kFragmentShader, "scene"));
    depth_ = std::make_unique<Program>(Link(kVertexShader, kDepthFragmentShader, "shadow"));
    skyProgram_ = Link(kSkyVertexShader, kSkyFragmentShader, "sky");
    // The sky has no vertex data, but a core profile context still refuses to draw without a
    // vertex array bound.
    glGenVertexArrays(1, &skyVao_);
}

// The lit and shadow programs are deleted by their own destructors after this body, so the context
// must stay current until the whole object is gone.
Renderer::~Renderer() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteProgram(skyProgram_);
}

// Finds the mesh for a shape or builds and uploads it. Returns null for a shape without triangles.
// The pointer stays good until DropUnused erases the entry, as an unordered_map does not move its
// elements when it grows.
const Renderer::GpuMesh* Renderer::MeshFor(const ShapeSettings& shape) {
    const uint64_t key = ShapeKey(shape);
    auto it = meshes_.find(key);
    if (it == meshes_.end()) {
        const MeshData data = BuildMesh(shape);
        GpuMesh mesh;
        mesh.indexCount = static_cast<int>(data.indices.size());
        // An empty mesh is cached as well, with zero handles, so the shape is not built again on
        // every draw.
        if (mesh.indexCount > 0) {
            std::vector<float> vertices;
            vertices.reserve(data.positions.size() * 8);
            // Relies on BuildMesh giving one normal and one uv for each position.
            for (std::size_t i = 0; i < data.positions.size(); ++i) {
                const Vec3& p = data.positions[i];
                const Vec3& n = data.normals[i];
                const Vec2& uv = data.uvs[i];
                vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
            }
            glGenVertexArrays(1, &mesh.vao);
            // The vertex array records the attribute setup and the index buffer, so it must be
            // bound before them.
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
            // A vertex is 8 floats, 32 bytes: position at byte 0, normal at byte 12, uv at byte
            // 24.
            const GLsizei stride = 8 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(6 * sizeof(float)));
            // Unbound so that a later index buffer binding does not end up in this mesh's vertex
            // array.
            glBindVertexArray(0);
        }
        it = meshes_.emplace(key, mesh).first;
    }
    // Stamped on each lookup, in the shadow pass too, so a mesh that only casts shadows is kept.
    it->second.lastUsed = frame_;
    return it->second.indexCount > 0 ? &it->second : nullptr;
}

void Renderer::DropUnused() {
    // Shapes that changed leave their old mesh behind; forget those not drawn for a while.
    constexpr uint64_t kKeepFrames = 600;
    // A mesh last used in frame 100 survives frame 700 and goes in frame 701, where the difference
    // is 601. No stamp is ever ahead of frame_, so the unsigned subtraction cannot wrap.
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

// Rebuilds items_ from models, then shapes, then the sources. Run it once per frame: it passes the
// frame time to the animation controllers, so a second run would pass it twice.
void Renderer::CollectItems(World& world) {
    items_.clear();
    std::size_t boneSets = 0;
    const float dt = world.time().deltaTime();
    for (ModelRenderer* renderer : world.FindObjectsOfType<ModelRenderer>()) {
        if (!renderer->enabled()) continue;
        const GpuModel* model = models_.Get(renderer->model);
        if (!model) continue;
        const glm::mat4 place = renderer->transform().localToWorldMatrix();
        int bones = -1;
        if (model->skinned()) {
            // bones_ only grows, so the matrix vectors keep their memory from frame to frame.
            // Growing can move them, which is why items hold an index and why the reference is
            // taken after the resize.
            if (bones_.size() <= boneSets) bones_.resize(boneSets + 1);
            std::vector<glm::mat4>& matrices = bones_[boneSets];
            if (auto* controller = renderer->GetComponent<AnimationController>()) {
                controller->Evaluate(model->data, place, dt, matrices);
            } else {
                // Without a controller each joint gets the identity, which leaves the vertices as
                // the mesh stores them.
                matrices.assign(model->data.skeleton.joints.size(), glm::mat4(1));
            }
            // The first skinned model gets set 0, the next one set 1; all primitives of one model
            // share its set.
            bones = static_cast<int>(boneSets++);
            ++stats_.skinnedModels;
        }
        for (const GpuPrimitive& p : model->primitives) {
            DrawItem item;
            item.model = place;
            // Multiplied per channel, so an alpha below 1 on either side makes the item blended
            // and keeps it out of the shadow map.
            item.color = renderer->color * p.baseColor;
            item.primitive = &p;
            // A rigid primitive inside a skinned model follows only the model's transform.
            item.bones = p.skinned ? bones : -1;
            item.castShadows = renderer->castShadows;
            item.shadowsOnly = renderer->shadowsOnly;
            items_.push_back(item);
        }
    }
    for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled()) continue;
        // A model that draws takes the place of its stand-in shape.
        if (const auto* model = renderer->GetComponent<ModelRenderer>())
            if (model->enabled() && models_.Get(model->model)) continue;
        DrawItem item;
        // The shape and the texture name are borrowed from the component, which must stay alive
        // and in place until both passes are drawn.
        item.shape = &renderer->shape;
        item.model = renderer->transform().localToWorldMatrix();
        item.color = renderer->material.color;
        item.texture = &renderer->material.texture;
        item.tiling = renderer->material.tiling;
        item.castShadows = renderer->castShadows;
        item.shadowsOnly = renderer->shadowsOnly;
        item.terrain = renderer->material.terrain;
        items_.push_back(item);
    }
    // Sources run before the sort in Render, so blended items they add are ordered along with the
    // others.
    for (auto& source : sources_)
        source(world, items_);
}

// Remakes the shadow texture and its framebuffer only when the size changes. Ends with the default
// framebuffer bound.
void Renderer::EnsureShadowMap(int size) {
    if (size == shadowSize_ && shadowTexture_) return;
    if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    shadowSize_ = size;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader reads this through a sampler2DShadow, which needs compare mode: a lookup returns
    // whether the point's depth is at most the stored one, 1 meaning lit. Linear filtering may
    // then blend neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is no colour attachment, so drawing to and reading from colour must be switched off
    // for the framebuffer to be complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::Error("shadow map framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the casters in items_ as seen from the light. Returns false, with `lightViewProjection`
// untouched, when no active light wants shadows. CollectItems must have run before, and the
// viewport is left at the shadow map's size for the caller to reset.
bool Renderer::RenderShadowMap(World& world, const Camera& camera, glm::mat4& lightViewProjection) {
    const DirectionalLight* light = world.FindObjectOfType<DirectionalLight>();
    if (!light || !light->isActiveAndEnabled() || !light->shadows) return false;
    // Render repeats this clamp to work out the texel size; the two must stay the same.
    const float reach = std::clamp(light->shadowDistance, 1.0f, 1000.0f);
    EnsureShadowMap(std::clamp(light->shadowResolution, 256, 4096));
    const Vec3 direction = math::Normalized(light->transform().forward());
    const Vec3 forward = camera.transform().forward();
    // The centre lies ahead of the camera, as little behind it is seen. With a reach of 64 and a
    // level view it is 32 ahead. Height is left out of the shift, so looking straight down centres
    // the map on the camera.
    Vec3 center = camera.transform().position() + Vec3{forward.x, 0, forward.z} * (reach * 0.5f);
    // lookAt breaks down when the up vector is parallel to the view, so a nearly vertical light
    // uses z instead.
    const Vec3 up = std::abs(direction.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    glm::mat4 view = glm::lookAt(Vec3{0}, direction, up);
    // Whole texels only: the shadow's edges stay put as the camera moves.
    const float texel = 2 * reach / float(shadowSize_);
    // This first view only rotates, so its grid does not move with the camera. With a reach of 64
    // and 2048 texels, a texel is 0.0625 wide and an x of 10.10 snaps to 161 * 0.0625 = 10.0625.
    glm::vec4 c = view * glm::vec4(center, 1);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    center = Vec3(glm::inverse(view) * c);
    // The eye stands two reaches before the centre and the far plane is four reaches away, so
    // casters well above or outside the view still get into the map.
    view = glm::lookAt(center - direction * (reach * 2), center, up);
    lightViewProjection = glm::ortho(-reach, reach, -reach, reach, 0.1f, reach * 4) * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depth slightly away from the light, so that surfaces do not shadow
    // themselves. It is switched off again below, or the scene pass would be shifted too.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_->id);
    glUniformMatrix4fv(depth_->viewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    DrawItems(*depth_, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Paints the background before any item. It leaves the depth test off, and Render turns it on
// again afterwards.
void Renderer::DrawSky(World& world, const Camera& camera, Vec2 viewport) {
    const Sky* sky = world.FindObjectOfType<Sky>();
    if (!sky || !sky->isActiveAndEnabled()) return;
    const DirectionalLight* light = world.FindObjectOfType<DirectionalLight>();
    // The default without a light is the exact opposite of the default light direction in Render,
    // so the sun stands where the light comes from; change them together.
    const Vec3 toSun = light ? -math::Normalized(light->transform().forward())
                             : math::Normalized(Vec3{-0.3f, 1, -0.4f});
    glm::mat4 view = camera.ViewMatrix();
    // Drops the camera's position, so the sky turns with the view but never comes nearer.
    view[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 inverse = glm::inverse(camera.ProjectionMatrix(viewport.x / viewport.y) * view);
    glUseProgram(skyProgram_);
    auto at = [&](const char* name) { return glGetUniformLocation(skyProgram_, name); };
    glUniformMatrix4fv(at("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(at("uZenith"), 1, glm::value_ptr(sky->zenithColor));
    glUniform3fv(at("uHorizon"), 1, glm::value_ptr(sky->horizonColor));
    glUniform3fv(at("uGround"), 1, glm::value_ptr(sky->groundColor));
    glUniform3fv(at("uSunDirection"), 1, glm::value_ptr(toSun));
    const Vec3 sunColor = light ? light->color : Vec3{1};
    glUniform3fv(at("uSunColor"), 1, glm::value_ptr(sunColor));
    // sunSize is in degrees from the centre of the disc to its edge. No cosine exceeds 1, so 2
    // switches the disc off while the glow around it stays.
    glUniform1f(at("uSunCos"), sky->sunSize > 0 ? std::cos(glm::radians(sky->sunSize)) : 2.0f);
    // With no depth written, whatever is drawn later covers the sky.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Draws items_ with `program`, which must already be in use with its per-frame uniforms set. The
// scene pass counts on Render's order, opaque before blended: once blending is on, it stays on to
// the end of the list.
void Renderer::DrawItems(const Program& program, bool shadowPass) {
    bool blending = false;
    for (const DrawItem& item : items_) {
        // Blended items cast no shadow. An item with shadowsOnly set and castShadows off is drawn
        // in neither pass.
        if (shadowPass ? (!item.castShadows || item.color.a < 1) : item.shadowsOnly) continue;
        unsigned vao = 0;
        int indexCount = 0;
        if (item.primitive) {
            vao = item.primitive->vao;
            indexCount = item.primitive->indexCount;
        } else if (item.shape) {
            const GpuMesh* mesh = MeshFor(*item.shape);
            if (!mesh) continue;
            vao = mesh->vao;
            indexCount = mesh->indexCount;
        }
        // Also skips an item that has neither a shape nor a primitive.
        if (!vao || indexCount == 0) continue;
        // A bone index outside bones_, which a source could supply, draws the item as rigid.
        const bool skinned =
            item.bones >= 0 && static_cast<std::size_t>(item.bones) < bones_.size();
        glUniform1i(program.skinned, skinned ? 1 : 0);
        if (skinned) {
            // The set must hold at least one matrix for front(). No more than 48 are sent, the
            // size of the shader's array.
            const auto& bones = bones_[static_cast<std::size_t>(item.bones)];
            glUniformMatrix4fv(program.bones,
                               GLsizei(std::min<std::size_t>(bones.size(), kMaxBones)), GL_FALSE,
                               glm::value_ptr(bones.front()));
        }
        glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(item.model));
        if (shadowPass) {
            ++stats_.shadowDrawCalls;
        } else {
            // Blended items are still hidden by opaque ones in front, but write no depth
            // themselves, so they do not cut each other out.
            if (item.color.a < 1 && !blending) {
                blending = true;
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            const unsigned texture = item.primitive ? item.primitive->texture
                                     : item.texture ? textures_.Get(*item.texture)
                                                    : 0;
            // With texture 0 the shader does not sample, so a texture left bound by an earlier
            // item does no harm.
            glUniform1i(program.textured, texture ? 1 : 0);
            if (texture) glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(program.terrain, item.terrain ? 1 : 0);
            // Plain scaling would tilt normals. With a scale of (2,1,1) the normal (1,1,0) becomes
            // (0.5,1,0), still at right angles to the surface direction (1,-1,0), now (2,-1,0).
            const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
            glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform2fv(program.tiling, 1, glm::value_ptr(item.tiling));
            glUniform4fv(program.color, 1, glm::value_ptr(item.color));
            ++stats_.drawCalls;
            stats_.triangles += indexCount / 3;
        }
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    if (blending) {
        glDisable(GL_BLEND);
        // Must be restored: glClear obeys the depth mask, so the next frame's depth would
        // otherwise not be cleared.
        glDepthMask(GL_TRUE);
    }
}

void Renderer::Render(World& world, const Camera* camera, Vec2 viewport) {
    // Counted up before any lookup, so that meshes used in this frame carry its number.
    ++frame_;
    stats_ = {};
    glViewport(0, 0, GLsizei(viewport.x), GLsizei(viewport.y));
    const Vec4 background = camera ? camera->backgroundColor : Vec4{0.1f, 0.1f, 0.12f, 1};
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // An empty viewport would divide by zero in the aspect ratio. Leaving here also skips
    // CollectItems, so no animation advances in such a frame.
    if (!camera || viewport.x <= 0 || viewport.y <= 0) return;

    CollectItems(world);
    const Vec3 eye = camera->transform().position();
    // Opaque first; then blended ones from far to near.
    auto distance = [&](const DrawItem& item) {
        // The squared distance to the item's origin gives the same order as the real one without a
        // square root.
        return math::SqrMagnitude(Vec3(item.model[3]) - eye);
    };
    // Stable, so opaque items keep the order in which they were collected.
    std::stable_partition(items_.begin(), items_.end(),
                          [](const DrawItem& i) { return i.color.a >= 1; });
    auto firstBlended =
        std::find_if(items_.begin(), items_.end(), [](const DrawItem& i) { return i.color.a < 1; });
    std::sort(firstBlended, items_.end(),
              [&](const DrawItem& a, const DrawItem& b) { return distance(a) > distance(b); });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides are drawn; the fragment shader turns the normal towards the camera to match.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glm::mat4 lightViewProjection(1);
    const bool shadows = RenderShadowMap(world, *camera, lightViewProjection);
    // The shadow pass may have left its own viewport.
    glViewport(0, 0, GLsizei(viewport.x), GLsizei(viewport.y));
    DrawSky(world, *camera, viewport);
    glEnable(GL_DEPTH_TEST);

    const DirectionalLight* light = world.FindObjectOfType<DirectionalLight>();
    const Fog* fog = world.FindObjectOfType<Fog>();
    const glm::mat4 viewProjection =
        camera->ProjectionMatrix(viewport.x / viewport.y) * camera->ViewMatrix();
    const Program& u = *lit_;
    // glUniform calls act on the program in use, so this must come after the sky and shadow
    // passes, which set their own.
    glUseProgram(u.id);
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
    glUniform1i(u.shadows, shadows ? 1 : 0);
    // Set even without shadows: two samplers of different types on the same unit make GL refuse
    // the draw, and uTexture uses unit 0.
    glUniform1i(u.shadowMap, 1);
    if (shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        glUniform1f(u.shadowStrength, std::clamp(light->shadowStrength, 0.0f, 1.0f));
        // The width of a shadow texel in world units, 2 * 64 / 2048 = 0.0625 for a distance of 64.
        // `light` is not null here, since RenderShadowMap returned true after the same lookup.
        glUniform1f(u.shadowTexel,
                    2 * std::clamp(light->shadowDistance, 1.0f, 1000.0f) / float(shadowSize_));
    }
    glUniform1i(u.texture, 0);
    // DrawItems binds textures to the active unit; left on unit 1, they would replace the shadow
    // map.
    glActiveTexture(GL_TEXTURE0);
    DrawItems(u, false);
    // Comes after drawing, when everything used in this frame is stamped and no mesh pointer is
    // still held.
    DropUnused();
    stats_.meshesCached = static_cast<int>(meshes_.size());
}

}  // namespace survival
