// Capsule casts through our query layer against the same casts made directly with Bullet,
// in one run: 200 boxes over a 10,000-triangle terrain mesh, 100,000 casts per batch.
// Prints both rates and the ratio of our time to Bullet's (goal: at most 1.20).

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"

namespace survival {
namespace {

// Times the same list of capsule casts through PhysicsWorld and through a bare Bullet collision
// world, then prints how the two compare. Both sides copy or point at one static scene, so they
// must be given equal shapes, poses and cast lengths for the ratio to mean anything. Each
// benchmark builds its world outside the timed loop and reports its hit count, which shows whether
// the two sides agree. A reporter records the time per batch, and main reads it back by benchmark
// name once the runs are over.
constexpr int kCasts = 100000;
constexpr int kBoxes = 200;
constexpr int kQuadsX = 100, kQuadsZ = 50;  // 10,000 triangles
constexpr float kSpacing = 1.0f;
constexpr float kRadius = 0.4f, kHalfSegment = 0.5f, kCastLength = 8.0f;

float TerrainHeight(float x, float z) {
    return 1.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f);
}

struct Box {
    Vec3 position, size;
    float yaw;
};
struct Cast {
    Vec3 origin, direction;
};

/// One fixed scene and one fixed list of casts, shared by both sides.
struct Scene {
    // BulletWorld hands Bullet a pointer into the triangle list, so these vectors must not change
    // once the scene is built.
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::vector<Box> boxes;
    std::vector<Cast> casts;

    Scene() {
        // Both loops include the end value because a row of 100 quads needs 101 vertices: 101 x 51
        // = 5,151 in all.
        for (int z = 0; z <= kQuadsZ; ++z)
            for (int x = 0; x <= kQuadsX; ++x) {
                const float wx = x * kSpacing, wz = z * kSpacing;
                vertices.push_back({wx, TerrainHeight(wx, wz), wz});
            }
        for (int z = 0; z < kQuadsZ; ++z)
            for (int x = 0; x < kQuadsX; ++x) {
                // Corners of one quad: a at (x, z), b one step along x, c one step along z, d
                // both. For x = 0, z = 1 they are 101, 102, 202 and 203. The order a, c, b and b,
                // c, d makes both triangles face up.
                const int a = z * (kQuadsX + 1) + x, b = a + 1, c = a + kQuadsX + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        // The fixed seed repeats the same scene on each run of a build. Adding or reordering draws
        // below changes all the values that follow.
        std::mt19937 random(42);
        // Positions stay 2 units inside the terrain's edge, so x runs from 2 to 98 and z from 2 to
        // 48.
        std::uniform_real_distribution<float> ux(2, kQuadsX * kSpacing - 2),
            uz(2, kQuadsZ * kSpacing - 2), usize(0.5f, 3), uyaw(0, 90), unit(-1, 1);
        for (int i = 0; i < kBoxes; ++i) {
            const float x = ux(random), z = uz(random);
            const Vec3 size{usize(random), usize(random), usize(random)};
            // The centre sits 0.4 of the height above the ground while half the box is 0.5, so a
            // tenth is sunk at that point. A box 2 high has its centre at 0.8 and its base 0.2
            // below the surface.
            boxes.push_back({{x, TerrainHeight(x, z) + size.y * 0.4f, z}, size, uyaw(random)});
        }
        for (int i = 0; i < kCasts; ++i) {
            const float x = ux(random), z = uz(random);
            // The origin is 1.5 to 3.5 above the ground. The capsule reaches 0.5 + 0.4 = 0.9 below
            // it, so it starts at least 0.6 clear of the terrain height at that point.
            const Vec3 origin{x, TerrainHeight(x, z) + 1.5f + (unit(random) + 1), z};
            // Mostly sideways with some fall, as a character's moves are.
            Vec3 direction{unit(random), unit(random) * 0.5f - 0.2f, unit(random)};
            // A vector this short can't be normalised reliably, and a zero one would give NaN, so
            // a fixed direction replaces it.
            if (glm::length(direction) < 1e-3f) direction = {1, 0, 0};
            casts.push_back({origin, glm::normalize(direction)});
        }
    }
};

// Built on the first call, which comes from a world's constructor and so falls outside the timed
// loops.
const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// --- our layer ----------------------------------------------------------------------------

struct OurWorld {
    World world;
    // Must stay declared after world, since it is bound to that world during construction.
    PhysicsWorld& physics;
    OurWorld() : physics(PhysicsWorld::Of(world)) {
        const Scene& s = TheScene();
        auto& mesh = world.CreateObject("Terrain").AddComponent<MeshCollider>();
        mesh.SetMesh(s.vertices, s.triangles);
        for (const Box& b : s.boxes) {
            GameObject& o = world.CreateObject("Box");
            o.transform().SetPosition(b.position);
            o.transform().SetEulerAngles({0, b.yaw, 0});
            auto& box = o.AddComponent<BoxCollider>();
            box.size = b.size;
            box.Refresh();
        }
    }
};

// --- Bullet alone ---------------------------------------------------------------------------

struct BulletWorld {
    // The declaration order matters: the dispatcher takes the configuration's address, and the
    // collision world takes the addresses of all three members above it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // Bullet reads vertices through a raw pointer and a stride, so this copy has to stay alive and
    // must not grow after its address is taken.
    std::vector<btScalar> vertexData;
    btTriangleIndexVertexArray meshData;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletWorld() {
        const Scene& s = TheScene();
        for (const Vec3& v : s.vertices)
            vertexData.insert(vertexData.end(), {v.x, v.y, v.z});
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(s.triangles.size() / 3);
        // The indices are not copied: this points into the static scene's own list.
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.triangles.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(s.vertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertexData.data());
        mesh.m_vertexStride = 3 * sizeof(btScalar);
        meshData.addIndexedMesh(mesh, PHY_INTEGER);
        // The shape builds its tree from meshData right here, so the mesh must already have been
        // added. The flag asks for quantised bounds in that tree.
        meshShape = std::make_unique<btBvhTriangleMeshShape>(&meshData, true);
        Add(meshShape.get(), btTransform::getIdentity());
        for (const Box& b : s.boxes) {
            // btBoxShape takes half extents, while the scene stores full sizes: a side of 3
            // becomes 1.5.
            auto shape =
                std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
            shape->setMargin(0);
            const Quat q = math::Euler(0, b.yaw, 0);
            Add(shape.get(), btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                                         btVector3(b.position.x, b.position.y, b.position.z)));
            // Moving the unique_ptr leaves the shape at the same address, so the pointer already
            // given to Add stays valid.
            boxShapes.push_back(std::move(shape));
        }
    }
    // Neither the object nor the collision world owns what it is given: shapes stay with meshShape
    // and boxShapes, and the new object is kept in objects.
    void Add(btCollisionShape* shape, const btTransform& transform) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(transform);
        // Set up as our layer sets up scenery, so both sides run the same Bullet paths.
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // The mask has to include DefaultFilter, the group a sweep callback belongs to by default,
        // or the casts would pass through the scenery.
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::DefaultFilter);
        objects.push_back(std::move(object));
    }
};

int CastOurs(OurWorld& ours) {
    int hits = 0;
    for (const Cast& c : TheScene().casts) {
        // The capsule is given by the centres of its end spheres, 0.5 below and above the origin,
        // so with the radius it stands 1.8 tall.
        const Vec3 p1 = c.origin - Vec3(0, kHalfSegment, 0),
                   p2 = c.origin + Vec3(0, kHalfSegment, 0);
        auto hit = ours.physics.CapsuleCast(p1, p2, kRadius, c.direction, kCastLength);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    return hits;
}

int CastBullet(BulletWorld& bullet) {
    int hits = 0;
    // Bullet's height is the distance between the sphere centres, here 1.0, which matches p1 and
    // p2 in CastOurs. The shape lies along Y, so the identity rotation below keeps it upright.
    const btCapsuleShape capsule(kRadius, 2 * kHalfSegment);
    for (const Cast& c : TheScene().casts) {
        const btVector3 from(c.origin.x, c.origin.y, c.origin.z);
        // The direction has unit length, so the sweep is exactly kCastLength long, as on our side.
        const btVector3 to =
            from + btVector3(c.direction.x, c.direction.y, c.direction.z) * kCastLength;
        // A new callback for each cast, because it keeps the closest fraction found and would
        // carry an earlier hit into the next sweep.
        btCollisionWorld::ClosestConvexResultCallback callback(from, to);
        bullet.world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                                     btTransform(btQuaternion::getIdentity(), to), callback, 0);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    return hits;
}

void BM_CapsuleCastOurs(benchmark::State& state) {
    OurWorld ours;
    int hits = 0;
    for (auto _ : state)
        hits = CastOurs(ours);
    state.SetItemsProcessed(state.iterations() * kCasts);
    // The casts are the same in each batch, so the count of the last one stands for them all.
    state.counters["hits"] = hits;
}

void BM_CapsuleCastBullet(benchmark::State& state) {
    BulletWorld bullet;
    int hits = 0;
    for (auto _ : state)
        hits = CastBullet(bullet);
    state.SetItemsProcessed(state.iterations() * kCasts);
    state.counters["hits"] = hits;
}

// The minimum time becomes part of the benchmark's name, which main uses as its key; change it
// here and the lookups there must change too.
BENCHMARK(BM_CapsuleCastBullet)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CapsuleCastOurs)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// Keeps each run's time per batch, to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class still prints the normal table.
        ConsoleReporter::ReportRuns(runs);
        // Aggregate rows are left out. The accumulated time covers all iterations, so 2.5 s over 5
        // iterations is stored as 0.5 s per batch. A repeated run overwrites the earlier value.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    survival::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looking up a name that did not run, for instance because of a filter, inserts 0, and the
    // test below then skips the summary.
    const double ours = reporter.seconds["BM_CapsuleCastOurs/min_time:1.000"];
    const double bullet = reporter.seconds["BM_CapsuleCastBullet/min_time:1.000"];
    if (ours > 0 && bullet > 0) {
        // At 0.6 s per batch for ours and 0.5 s for Bullet the ratio is 1.2, and our rate is about
        // 167,000 casts a second.
        std::printf(
            "capsule casts: ours %.0f/s, Bullet alone %.0f/s, ours/Bullet time %.3f "
            "(goal <= 1.20)\n",
            survival::kCasts / ours, survival::kCasts / bullet, ours / bullet);
    }
    benchmark::Shutdown();
    return 0;
}
