/*
 * Turns shape settings into vertex and index arrays, and maps shapes to and from their names in
 * content. BuildMesh picks one generator per shape; most of them append through a Builder, and
 * curved shapes and height fields share its Grid, which asks a callback for the position and
 * normal at each (u, v). Triangle meshes write to the output directly. Capsules and cylinders are
 * built upright at the origin, then turned and moved in a last pass.
 */
#include "engine/presentation/mesh_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace survival {

namespace {

// Reading and writing both go through this table, so a new shape needs an entry here to survive a
// round trip.
constexpr struct {
    MeshShape shape;
    const char* name;
} kShapeNames[] = {
    {MeshShape::Box, "box"},
    {MeshShape::Sphere, "sphere"},
    {MeshShape::Capsule, "capsule"},
    {MeshShape::Cylinder, "cylinder"},
    {MeshShape::Plane, "plane"},
    {MeshShape::TriangleMesh, "mesh"},
    {MeshShape::HeightField, "heightField"},
};

constexpr int kSegments = 24;  // around
constexpr int kRings = 12;     // pole to pole

// Appends to a mesh owned by the caller, which must outlive it. Vertex grows positions, normals
// and uvs together, so one index fits all three.
class Builder {
  public:
    explicit Builder(MeshData& out) : out_(out) {}
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        out_.positions.push_back(p);
        out_.normals.push_back(n);
        out_.uvs.push_back(uv);
        return static_cast<uint32_t>(out_.positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        out_.indices.insert(out_.indices.end(), {a, b, c});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    /// A grid of (rows + 1) x (columns + 1) vertices from `at(u, v)`, u and v from 0 to 1.
    template <class F>
    void Grid(int columns, int rows, F&& at) {
        // Indices start after what the mesh already holds, so several grids can share it: a
        // capsule's 24 by 1 side fills vertices 0 to 49 and its first cap starts at 50.
        const uint32_t first = static_cast<uint32_t>(out_.positions.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                const Vec2 uv{float(c) / float(columns), float(r) / float(rows)};
                Vec3 p, n;
                at(uv.x, uv.y, p, n);
                Vertex(p, n, uv);
            }
        // A row holds columns + 1 vertices: with 24 columns, c = 3 and r = 2 give first + 53. On
        // round shapes the last column repeats the first one's place with u = 1, so the texture
        // does not run backwards across the seam.
        const auto index = [&](int c, int r) { return first + uint32_t(r * (columns + 1) + c); };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                Quad(index(c, r), index(c + 1, r), index(c + 1, r + 1), index(c, r + 1));
    }

  private:
    MeshData& out_;
};

// Each face gets four vertices of its own, because corners shared between faces could not hold
// three different normals.
void Box(Builder& b, Vec3 center, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            // Multiplying by h per component keeps only the half extent along the normal: size (2,
            // 4, 6) puts the lower y face at center + (0, -2, 0), with du 3 long on z and dv 1
            // long on x.
            const Vec3 c = center + n * h;
            const Vec3 du = u * h, dv = v * h;
            const uint32_t a = b.Vertex(c - du - dv, n, {0, 0});
            const uint32_t bb = b.Vertex(c + du - dv, n, {1, 0});
            const uint32_t cc = b.Vertex(c + du + dv, n, {1, 1});
            const uint32_t d = b.Vertex(c - du + dv, n, {0, 1});
            b.Quad(a, bb, cc, d);
        }
}

/// A unit direction around the y axis.
Vec3 Around(float u) {
    const float a = u * 2 * math::kPi;
    return {std::cos(a), 0, std::sin(a)};
}

void Sphere(Builder& b, Vec3 center, float radius) {
    b.Grid(kSegments, kRings, [&](float u, float v, Vec3& p, Vec3& n) {
        // Runs from the bottom pole (v = 0) over the equator (v = 0.5) to the top. At a pole the
        // sine is 0, so the whole row falls on one point.
        const float polar = v * math::kPi;
        n = Around(u) * std::sin(polar) + Vec3{0, -std::cos(polar), 0};
        p = center + n * radius;
    });
}

/// Capsule or cylinder standing on y, centred on the origin.
void Upright(Builder& b, float radius, float height, bool capsule) {
    // Half the straight part: a capsule of height 2 and radius 0.5 gives 0.5, and its caps reach
    // out to 1. A capsule shorter than its two caps is clamped to 0 and becomes a sphere, taller
    // than the height asked for.
    const float half = std::max(0.0f, height * 0.5f - (capsule ? radius : 0.0f));
    b.Grid(kSegments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        n = Around(u);
        p = n * radius + Vec3{0, -half + 2 * half * v, 0};
    });
    for (float sign : {-1.0f, 1.0f}) {
        if (capsule) {
            b.Grid(kSegments, kRings / 2, [&](float u, float v, Vec3& p, Vec3& n) {
                // From the pole (v = 0) to the rim (v = 1), where the cap meets the end ring of
                // the side.
                const float polar = v * math::kPi * 0.5f;
                n = Around(u) * std::sin(polar) + Vec3{0, sign * std::cos(polar), 0};
                p = n * radius + Vec3{0, sign * half, 0};
            });
        } else {
            const Vec3 n{0, sign, 0};
            // The flat end is a fan around this middle vertex. Its rim has its own vertices, since
            // the side's ring there carries outward normals.
            const uint32_t middle = b.Vertex(n * half, n, {0.5f, 0.5f});
            uint32_t previous = 0;
            for (int i = 0; i <= kSegments; ++i) {
                const Vec3 d = Around(float(i) / kSegments);
                const uint32_t at =
                    b.Vertex(d * radius + n * half, n, {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
                if (i > 0) b.Triangle(middle, previous, at);
                previous = at;
            }
        }
    }
}

/// Turns a shape built along y onto the x or z axis.
Vec3 OntoAxis(Vec3 v, int direction) {
    // Swapping two components keeps lengths, so the same turn serves positions and unit normals.
    if (direction == 0) return {v.y, v.x, v.z};
    if (direction == 2) return {v.x, v.z, v.y};
    return v;
}

void TriangleMesh(MeshData& out, const ShapeSettings& s) {
    const auto count = static_cast<int>(s.vertices.size());
    bool dropped = false;
    // One or two indices left over at the end are never read: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
        const int a = s.triangles[i], b = s.triangles[i + 1], c = s.triangles[i + 2];
        // Checked before the casts below, which would turn a negative index into a huge one.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            dropped = true;
            continue;
        }
        // Flat shading: each triangle gets its own corners and normal.
        const Vec3 pa = s.vertices[std::size_t(a)] + s.center,
                   pb = s.vertices[std::size_t(b)] + s.center,
                   pc = s.vertices[std::size_t(c)] + s.center;
        const Vec3 n = math::Normalized(math::Cross(pb - pa, pc - pa));
        for (const Vec3& p : {pa, pb, pc}) {
            out.positions.push_back(p);
            out.normals.push_back(n);
            // Texture coordinates are the x and z position, a projection straight down y.
            out.uvs.push_back({p.x, p.z});
            out.indices.push_back(static_cast<uint32_t>(out.positions.size() - 1));
        }
    }
    if (dropped || s.triangles.size() % 3 != 0)
        log::Warning("mesh triangles with indices out of range were dropped");
}

void HeightField(Builder& b, const ShapeSettings& s) {
    const int nx = s.samplesX, nz = s.samplesZ;
    // The spacing below divides by samples - 1, hence at least 2 each way. Returning here leaves
    // the mesh empty.
    if (nx < 2 || nz < 2 || s.heights.size() != std::size_t(nx) * std::size_t(nz)) {
        log::Warning("height field needs samplesX * samplesZ heights, at least 2 by 2");
        return;
    }
    const auto height = [&](int x, int z) {
        // Slopes at the border ask for x = -1 or x = nx; clamping keeps those reads inside the
        // grid.
        x = std::clamp(x, 0, nx - 1);
        z = std::clamp(z, 0, nz - 1);
        return s.heights[std::size_t(z) * std::size_t(nx) + std::size_t(x)] * s.size.y;
    };
    const float dx = s.size.x / float(nx - 1), dz = s.size.z / float(nz - 1);
    b.Grid(nx - 1, nz - 1, [&](float u, float v, Vec3& p, Vec3& n) {
        // Grid passes u as a fraction, and multiplying back can land just under a whole number.
        // Rounding restores the sample index where truncation could pick the one before.
        const int x = int(std::lround(u * float(nx - 1))), z = int(std::lround(v * float(nz - 1)));
        p = s.center + Vec3{float(x) * dx, height(x, z), float(z) * dz};
        const float sx = (height(x + 1, z) - height(x - 1, z)) / (2 * dx);
        const float sz = (height(x, z + 1) - height(x, z - 1)) / (2 * dz);
        // A surface y = f(x, z) has the normal (-df/dx, 1, -df/dz): a rise of 1 per unit along x
        // gives about (-0.71, 0.71, 0).
        n = math::Normalized({-sx, 1, -sz});
    });
}

}  // namespace

const char* MeshShapeName(MeshShape shape) {
    for (const auto& entry : kShapeNames)
        if (entry.shape == shape) return entry.name;
    return "box";
}

// Names must match exactly, case included. Anything else throws and leaves `v` as it was.
void FieldCodec<MeshShape>::Read(const Json& j, MeshShape& v) {
    if (j.is_string())
        for (const auto& entry : kShapeNames)
            if (j.get<std::string>() == entry.name) {
                v = entry.shape;
                return;
            }
    throw FieldTypeError(
        "expected one of box, sphere, capsule, cylinder, plane, mesh, heightField");
}

MeshData BuildMesh(const ShapeSettings& s) {
    MeshData out;
    Builder b(out);
    switch (s.shape) {
        case MeshShape::Box:
            Box(b, s.center, s.size);
            break;
        case MeshShape::Sphere:
            Sphere(b, s.center, s.radius);
            break;
        case MeshShape::Capsule:
        case MeshShape::Cylinder: {
            Upright(b, s.radius, s.height, s.shape == MeshShape::Capsule);
            for (std::size_t i = 0; i < out.positions.size(); ++i) {
                // Turn first, then offset; the other order would swap the components of the center
                // too. Normals are directions and take no offset.
                out.positions[i] = OntoAxis(out.positions[i], s.direction) + s.center;
                out.normals[i] = OntoAxis(out.normals[i], s.direction);
            }
            break;
        }
        case MeshShape::Plane: {
            const Vec3 n{0, 1, 0};
            // The plane lies flat at the center's height, so size.y has no effect.
            const Vec3 h{s.size.x * 0.5f, 0, s.size.z * 0.5f};
            const uint32_t a = b.Vertex(s.center + Vec3{-h.x, 0, -h.z}, n, {0, 0});
            const uint32_t c1 = b.Vertex(s.center + Vec3{h.x, 0, -h.z}, n, {1, 0});
            const uint32_t c2 = b.Vertex(s.center + Vec3{h.x, 0, h.z}, n, {1, 1});
            const uint32_t d = b.Vertex(s.center + Vec3{-h.x, 0, h.z}, n, {0, 1});
            b.Quad(a, c1, c2, d);
            break;
        }
        case MeshShape::TriangleMesh:
            TriangleMesh(out, s);
            break;
        case MeshShape::HeightField:
            HeightField(b, s);
            break;
    }
    return out;
}

}  // namespace survival
