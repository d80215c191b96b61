/*
 * Reads glTF, binary or text, into ModelData and turns it from glTF's handedness into the engine's
 * by mirroring x. The bytes are parsed first; then the skeleton, the materials, the node tree with
 * its meshes and finally the clips are read. That order matters: meshes check their joint and
 * material numbers against what is already in the result, and clips need the node-to-joint table
 * made with the skeleton. The readers report bad data by throwing, and LoadModelFromMemory turns
 * that into a logged warning and an empty result.
 */
#include "engine/render/model_loader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <tiny_gltf.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/content.h"
#include "engine/core/log.h"

namespace survival {

namespace {

// glTF models face +z with +x on their left; our space has +x on the right. Mirroring x
// keeps the model facing forward with its left on its left.
Vec3 Mirror(Vec3 v) {
    return {-v.x, v.y, v.z};
}
// Mirroring x keeps a turn about x as it is and reverses turns about y and z, so a quarter turn to
// one side becomes a quarter turn to the other.
Quat Mirror(const Quat& q) {
    return Quat(q.w, q.x, -q.y, -q.z);
}
glm::mat4 Mirror(const glm::mat4& m) {
    // The mirror is its own inverse. Applied on both sides, it makes the matrix take mirrored
    // points straight to mirrored results.
    const glm::mat4 s = glm::scale(glm::mat4(1), Vec3{-1, 1, 1});
    return s * m * s;
}

// Thrown by the readers below and caught in LoadModelFromMemory, which puts the reason into the
// log.
struct Failure {
    std::string reason;
};

/// Reads `count` elements of an accessor as floats (normalised integers scaled to 0..1).
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int width) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size())
        throw Failure{"accessor out of range"};
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (components != width) throw Failure{"accessor of the wrong type"};
    std::vector<float> out(a.count * static_cast<std::size_t>(width), 0.0f);
    if (a.bufferView < 0) return out;  // all zeros, as the format says
    // A bad view or buffer number makes at() throw std::out_of_range, which LoadModelFromMemory
    // catches as well; a negative number becomes a huge one in the cast and ends the same way.
    const tinygltf::BufferView& view = m.bufferViews.at(static_cast<std::size_t>(a.bufferView));
    const tinygltf::Buffer& buffer = m.buffers.at(static_cast<std::size_t>(view.buffer));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (size <= 0) throw Failure{"accessor of an unknown component type"};
    // A stride of 0 means the elements are packed tightly: three floats then give 12 bytes.
    const std::size_t stride =
        view.byteStride ? view.byteStride : static_cast<std::size_t>(size * width);
    const std::size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own size, not a whole stride: two elements of 12 bytes at
    // stride 32 end 44 bytes after the start. Both the buffer and the view must hold them. A count
    // of 0 is left out because count - 1 would wrap round.
    if (a.count > 0 &&
        (start + stride * (a.count - 1) + static_cast<std::size_t>(size * width) >
             buffer.data.size() ||
         a.byteOffset + stride * (a.count - 1) + static_cast<std::size_t>(size * width) >
             view.byteLength))
        throw Failure{"accessor reaches past its buffer"};
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = buffer.data.data() + start + stride * i;
        for (int k = 0; k < width; ++k) {
            const unsigned char* c = p + k * size;
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied byte by byte, since a number in the buffer need not be aligned for
                    // its type.
                    std::memcpy(&v, c, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = a.normalized ? *c / 255.0f : float(*c);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, c, 2);
                    v = a.normalized ? s / 65535.0f : float(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t u;
                    std::memcpy(&u, c, 4);
                    v = float(u);
                    break;
                }
                default:
                    throw Failure{"accessor of an unsupported component type"};
            }
            // The range checks in ReadIndices and ReadPrimitive rely on this: a NaN is neither
            // below 0 nor above the limit and would slip through both comparisons.
            if (!std::isfinite(v)) throw Failure{"accessor holds a number that is not finite"};
            out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)] = v;
        }
    }
    return out;
}

std::vector<uint32_t> ReadIndices(const tinygltf::Model& m, int index, std::size_t vertexCount) {
    std::vector<uint32_t> out;
    // Without an index accessor the vertices are used in the order they stand: 0, 1, 2 and so on.
    if (index < 0) {
        for (std::size_t i = 0; i < vertexCount; ++i)
            out.push_back(static_cast<uint32_t>(i));
        return out;
    }
    for (float f : ReadFloats(m, index, 1)) {
        // With 4 vertices index 3 passes and 4 fails. Checking here keeps draws from reading
        // beyond the vertex buffer.
        if (f < 0 || f >= float(vertexCount)) throw Failure{"index past the vertices"};
        out.push_back(static_cast<uint32_t>(f));
    }
    return out;
}

glm::mat4 NodeMatrix(const tinygltf::Node& n) {
    // A node gives either a whole matrix or separate parts. The sixteen numbers are stored column
    // by column, as glm keeps them, so they are copied in order.
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = float(n.matrix[std::size_t(i)]);
        return m;
    }
    glm::mat4 m(1);
    // Each part is multiplied on the right, so a point is scaled first, then rotated, then moved.
    // A missing part changes nothing.
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores rotations as x, y, z, w, while this constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]),
                                 float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, Vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

void ReadSkeleton(const tinygltf::Model& m, const tinygltf::Skin& skin, ModelData& out,
                  std::vector<int>& jointOfNode) {
    // Maps each node to its joint number, with -1 for nodes that are no joints. ReadClips uses the
    // same table to find the joint a channel moves.
    jointOfNode.assign(m.nodes.size(), -1);
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        if (node < 0 || static_cast<std::size_t>(node) >= m.nodes.size())
            throw Failure{"skin joint out of range"};
        jointOfNode[static_cast<std::size_t>(node)] = static_cast<int>(j);
    }
    // Vertices keep their joint numbers in a uint8_t, so a larger skeleton could not be addressed.
    if (skin.joints.size() > 255) throw Failure{"more than 255 joints"};
    // glTF nodes list only their children, so the way up has to be collected first.
    std::vector<int> parentNode(m.nodes.size(), -1);
    for (std::size_t n = 0; n < m.nodes.size(); ++n)
        for (int child : m.nodes[n].children)
            if (child >= 0 && static_cast<std::size_t>(child) < m.nodes.size())
                parentNode[static_cast<std::size_t>(child)] = static_cast<int>(n);
    std::vector<float> inverse;
    if (skin.inverseBindMatrices >= 0) inverse = ReadFloats(m, skin.inverseBindMatrices, 16);
    out.skeleton.joints.resize(skin.joints.size());
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const tinygltf::Node& node = m.nodes[static_cast<std::size_t>(skin.joints[j])];
        Joint& joint = out.skeleton.joints[j];
        joint.name = node.name;
        int p = parentNode[static_cast<std::size_t>(skin.joints[j])];
        // Steps over nodes that are not joints: for a joint below a plain node below another
        // joint, the upper joint becomes the parent. Reaching the top without meeting one leaves
        // -1, a root.
        while (p >= 0 && jointOfNode[static_cast<std::size_t>(p)] < 0)
            p = parentNode[static_cast<std::size_t>(p)];
        joint.parent = p >= 0 ? jointOfNode[static_cast<std::size_t>(p)] : -1;
        if (node.translation.size() == 3)
            joint.translation =
                Mirror(Vec3(node.translation[0], node.translation[1], node.translation[2]));
        if (node.rotation.size() == 4)
            joint.rotation = Mirror(Quat(float(node.rotation[3]), float(node.rotation[0]),
                                         float(node.rotation[1]), float(node.rotation[2])));
        // Scale is a size along each axis and has no left or right, so it is not mirrored.
        if (node.scale.size() == 3) joint.scale = Vec3(node.scale[0], node.scale[1], node.scale[2]);
        // Joints without a matrix in the file keep the identity they start with.
        if (inverse.size() >= (j + 1) * 16) {
            glm::mat4 ib;
            std::copy_n(inverse.begin() + static_cast<std::ptrdiff_t>(j * 16), 16,
                        glm::value_ptr(ib));
            joint.inverseBind = Mirror(ib);
        }
    }
    // Parents must come first for a single pass over the joints.
    for (std::size_t j = 0; j < out.skeleton.joints.size(); ++j)
        if (out.skeleton.joints[j].parent >= static_cast<int>(j))
            throw Failure{"a joint is listed before its parent"};
}

void ReadClips(const tinygltf::Model& m, const std::vector<int>& jointOfNode, ModelData& out) {
    for (const tinygltf::Animation& animation : m.animations) {
        AnimationClip clip;
        clip.name = animation.name;
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            if (channel.target_node < 0 ||
                static_cast<std::size_t>(channel.target_node) >= jointOfNode.size())
                continue;
            // Channels that move a node outside the skeleton are dropped without failing the
            // model.
            const int joint = jointOfNode[static_cast<std::size_t>(channel.target_node)];
            if (joint < 0 || channel.sampler < 0 ||
                static_cast<std::size_t>(channel.sampler) >= animation.samplers.size())
                continue;
            const tinygltf::AnimationSampler& sampler =
                animation.samplers[static_cast<std::size_t>(channel.sampler)];
            ClipChannel c;
            c.joint = joint;
            // Three numbers per key suit translation and scale; rotation raises this to four.
            int width = 3;
            if (channel.target_path == "rotation") {
                c.property = ClipChannel::Property::Rotation;
                width = 4;
            } else if (channel.target_path == "translation") {
                c.property = ClipChannel::Property::Translation;
            } else if (channel.target_path == "scale") {
                c.property = ClipChannel::Property::Scale;
            } else {
                continue;  // morph weights: our models have none
            }
            c.times = ReadFloats(m, sampler.input, 1);
            const std::vector<float> values = ReadFloats(m, sampler.output, width);
            // This also turns down cubic spline samplers, which store three values per key: two
            // rotation keys would bring 24 floats where 8 are expected.
            if (values.size() != c.times.size() * static_cast<std::size_t>(width))
                throw Failure{"clip " + clip.name + " has keys without values"};
            // Equal times are accepted, falling ones are not. The duration below takes the last
            // key as the latest, which holds only for sorted times.
            if (!std::is_sorted(c.times.begin(), c.times.end()))
                throw Failure{"clip " + clip.name + " has keys out of order"};
            for (std::size_t i = 0; i < c.times.size(); ++i) {
                const float* v = &values[i * static_cast<std::size_t>(width)];
                if (c.property == ClipChannel::Property::Rotation) {
                    const Quat q = Mirror(Quat(v[3], v[0], v[1], v[2]));
                    c.values.push_back({q.x, q.y, q.z, q.w});
                } else if (c.property == ClipChannel::Property::Translation) {
                    c.values.push_back(glm::vec4(Mirror(Vec3(v[0], v[1], v[2])), 0));
                } else {
                    c.values.push_back({v[0], v[1], v[2], 0});
                }
            }
            // The longest channel sets the length: channels ending at 1.0 and 1.5 seconds give
            // 1.5.
            if (!c.times.empty()) clip.duration = std::max(clip.duration, c.times.back());
            clip.channels.push_back(std::move(c));
        }
        out.clips.push_back(std::move(clip));
    }
}

void ReadMaterials(const tinygltf::Model& m, ModelData& out) {
    for (const tinygltf::Image& image : m.images) {
        ModelImage img;
        // Only 8-bit RGBA of the full size is taken. Any other image is still added, but empty, so
        // that image numbers stay the same as in the file.
        if (image.component == 4 && image.bits == 8 && image.width > 0 && image.height > 0 &&
            image.image.size() == std::size_t(image.width) * std::size_t(image.height) * 4) {
            img.width = image.width;
            img.height = image.height;
            img.rgba = image.image;
        }
        out.images.push_back(std::move(img));
    }
    for (const tinygltf::Material& material : m.materials) {
        ModelMaterial mat;
        const auto& pbr = material.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            mat.baseColor = Vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                 pbr.baseColorFactor[2], pbr.baseColorFactor[3]);
        // A material names a texture, and the texture names an image and a sampler. If a link is
        // missing or the image is empty, the material keeps its colour and goes untextured.
        const int texture = pbr.baseColorTexture.index;
        if (texture >= 0 && static_cast<std::size_t>(texture) < m.textures.size()) {
            const tinygltf::Texture& t = m.textures[static_cast<std::size_t>(texture)];
            if (t.source >= 0 && static_cast<std::size_t>(t.source) < out.images.size() &&
                !out.images[static_cast<std::size_t>(t.source)].rgba.empty()) {
                mat.image = t.source;
                // The filter is kept on the image, not on the material, so when several materials
                // share an image the last one with a valid sampler decides.
                if (t.sampler >= 0 && static_cast<std::size_t>(t.sampler) < m.samplers.size())
                    out.images[static_cast<std::size_t>(t.source)].nearest =
                        m.samplers[static_cast<std::size_t>(t.sampler)].magFilter ==
                        TINYGLTF_TEXTURE_FILTER_NEAREST;
            }
        }
        out.materials.push_back(mat);
    }
}

void ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, const glm::mat4& place,
                   bool skinned, ModelData& out) {
    // An unset mode of -1 counts as triangles, the format's default. Strips and fans are passed
    // over too, because the indices below are read in groups of three.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return;  // points and lines: none
    const auto position = p.attributes.find("POSITION");
    if (position == p.attributes.end()) throw Failure{"a primitive without positions"};
    const std::vector<float> positions = ReadFloats(m, position->second, 3);
    const std::size_t count = positions.size() / 3;
    // A missing attribute gives an empty list, which the callers below test for. One that is
    // present must have an element for each position, since the vertex loop indexes it without
    // further checks.
    auto optional = [&](const char* name, int width) {
        const auto it = p.attributes.find(name);
        std::vector<float> v =
            it == p.attributes.end() ? std::vector<float>() : ReadFloats(m, it->second, width);
        if (!v.empty() && v.size() != count * static_cast<std::size_t>(width))
            throw Failure{std::string(name) + " does not match the positions"};
        return v;
    };
    const std::vector<float> normals = optional("NORMAL", 3);
    const std::vector<float> uvs = optional("TEXCOORD_0", 2);
    const std::vector<float> joints = skinned ? optional("JOINTS_0", 4) : std::vector<float>();
    const std::vector<float> weights = skinned ? optional("WEIGHTS_0", 4) : std::vector<float>();
    ModelPrimitive prim;
    prim.material = p.material;
    // Both joints and weights are needed. A primitive with only one of them is treated as rigid
    // and placed by its node.
    prim.skinned = skinned && !joints.empty() && !weights.empty();
    // Normals need the inverse transpose to stay at right angles to a surface that is scaled
    // unevenly: a scale of (2, 1, 1) acts on them as (0.5, 1, 1).
    const glm::mat3 normalPlace = glm::transpose(glm::inverse(glm::mat3(place)));
    const std::size_t jointCount = out.skeleton.joints.size();
    prim.vertices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        ModelVertex& v = prim.vertices[i];
        Vec3 pos(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
        Vec3 n = normals.empty() ? Vec3{0, 1, 0}
                                 : Vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
        // Rigid vertices are moved into model space here. Skinned ones stay as stored, because the
        // joints place them and the node's transform would be applied on top.
        if (!prim.skinned) {
            pos = Vec3(place * glm::vec4(pos, 1));
            n = normalPlace * n;
        }
        v.position = Mirror(pos);
        // A normal of length zero cannot be normalised, so it becomes straight up, as for a mesh
        // without normals.
        v.normal = glm::length(n) > 0 ? glm::normalize(Mirror(n)) : Vec3{0, 1, 0};
        if (!uvs.empty()) v.uv = {uvs[i * 2], uvs[i * 2 + 1]};
        if (prim.skinned) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                const float j = joints[i * 4 + static_cast<std::size_t>(k)];
                // Checked before the cast to uint8_t, for all four joints, even those whose weight
                // is 0.
                if (j < 0 || j >= float(jointCount)) throw Failure{"a vertex names no joint"};
                v.joints[static_cast<std::size_t>(k)] = static_cast<uint8_t>(j);
                v.weights[k] = weights[i * 4 + static_cast<std::size_t>(k)];
                sum += v.weights[k];
            }
            // Weights are scaled to sum to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). If they
            // sum to nothing, the vertex follows its first joint alone.
            v.weights = sum > 0 ? v.weights / sum : Vec4{1, 0, 0, 0};
        }
    }
    prim.indices = ReadIndices(m, p.indices, count);
    // Checked before the swap below, which works on whole triangles.
    if (prim.indices.size() % 3 != 0) throw Failure{"triangles with a corner missing"};
    // Mirroring turns the winding round; turn it back.
    for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3)
        std::swap(prim.indices[i + 1], prim.indices[i + 2]);
    // A material number past the list falls back to plain white, so whoever uses the number can
    // index the materials directly. The materials must therefore be read before the meshes.
    if (p.material >= static_cast<int>(out.materials.size())) prim.material = -1;
    out.primitives.push_back(std::move(prim));
}

// Walks the tree from parent to child and hands each mesh the product of all transforms above it.
// A mesh used by two nodes is added twice, once in each place.
void ReadNodes(const tinygltf::Model& m, int node, const glm::mat4& parent, ModelData& out,
               int depth) {
    // The depth limit also ends the walk when nodes name each other as children in a circle.
    if (node < 0 || static_cast<std::size_t>(node) >= m.nodes.size() || depth > 64) return;
    const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(node)];
    const glm::mat4 place = parent * NodeMatrix(n);
    if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) < m.meshes.size())
        for (const tinygltf::Primitive& p : m.meshes[static_cast<std::size_t>(n.mesh)].primitives)
            ReadPrimitive(m, p, place, n.skin >= 0, out);
    for (int child : n.children)
        ReadNodes(m, child, place, out, depth + 1);
}

// Stands in for the parser's file reading: a model that names an outside buffer gets an error
// instead of data, so everything must be contained in the bytes passed in.
bool RefuseFiles(std::vector<unsigned char>*, std::string* err, const std::string& file, void*) {
    if (err) *err = "refers to another file (" + file + ")";
    return false;
}
bool NoFileExists(const std::string&, void*) {
    return false;
}
std::string SamePath(const std::string& path, void*) {
    return path;
}

}  // namespace

std::optional<ModelData> LoadModelFromMemory(const std::string& bytes, const std::string& name) {
    tinygltf::TinyGLTF loader;
    // Set before parsing, since the parser resolves buffers and images while it loads.
    loader.SetFsCallbacks({&NoFileExists, &SamePath, &RefuseFiles, nullptr, nullptr});
    tinygltf::Model m;
    std::string err, warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Binary files begin with these four letters; anything else is parsed as JSON text. The length
    // is tested first so that a shorter input is not read past its end.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const bool ok = binary ? loader.LoadBinaryFromMemory(&m, &err, &warn, data,
                                                         static_cast<unsigned>(bytes.size()))
                           : loader.LoadASCIIFromString(&m, &err, &warn, bytes.data(),
                                                        static_cast<unsigned>(bytes.size()), "");
    if (!ok) {
        log::Warning("model " + name + " cannot be loaded: " + (err.empty() ? warn : err));
        return std::nullopt;
    }
    try {
        ModelData out;
        std::vector<int> jointOfNode;
        // Only the first skin is read. Without one the skeleton stays empty, and the clips are
        // left out too, having no joints to move.
        if (!m.skins.empty()) ReadSkeleton(m, m.skins.front(), out, jointOfNode);
        ReadMaterials(m, out);
        // A file that names no default scene uses its first.
        const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
        if (static_cast<std::size_t>(scene) < m.scenes.size())
            for (int node : m.scenes[static_cast<std::size_t>(scene)].nodes)
                ReadNodes(m, node, glm::mat4(1), out, 0);
        if (!m.skins.empty()) ReadClips(m, jointOfNode, out);
        if (out.primitives.empty()) throw Failure{"no triangles"};
        // Starts inside out, so the first vertex sets both corners. The box is taken from the
        // finished vertices, after mirroring and placing.
        out.boundsMin = Vec3{std::numeric_limits<float>::max()};
        out.boundsMax = Vec3{std::numeric_limits<float>::lowest()};
        for (const ModelPrimitive& p : out.primitives)
            for (const ModelVertex& v : p.vertices) {
                out.boundsMin = glm::min(out.boundsMin, v.position);
                out.boundsMax = glm::max(out.boundsMax, v.position);
            }
        return out;
    } catch (const Failure& f) {
        log::Warning("model " + name + " cannot be loaded: " + f.reason);
    } catch (const std::out_of_range&) {
        log::Warning("model " + name + " cannot be loaded: an index out of range");
    }
    return std::nullopt;
}

std::optional<ModelData> LoadModel(const std::filesystem::path& contentRoot,
                                   const std::string& file) {
    const std::optional<std::filesystem::path> path = FileInside(contentRoot, file);
    std::ifstream in;
    // Binary mode keeps the bytes unchanged; translated line ends would damage a binary model on
    // Windows.
    if (path) in.open(*path, std::ios::binary);
    if (!in) {
        log::Warning("model " + file + " cannot be loaded: " +
                     (path ? "no such file" : "outside the content folder"));
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The parser gets the whole content at once, and the file name goes along only for the
    // messages.
    return LoadModelFromMemory(bytes.str(), file);
}

}  // namespace survival
