// The closed-form sweeps against the closed-form overlap test: a sweep's first contact is where
// the moving capsule starts to overlap, and before it nothing overlaps; a miss overlaps nowhere.
// Random capsules, spheres, turned boxes and capsules cover every feature pair; rays likewise.

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/physics/detail/primitives.h"

namespace survival::physics_detail {
namespace {

// Number of parts into which a path is divided for checking by overlap tests.
constexpr int kSamples = 200;
// Metres of motion either side of the contact within which the overlap test may still differ.
constexpr float kSlack = 2e-4f;

// A moving capsule: the segment from a to b, thickened by r. With a equal to b it is a sphere.
struct Mover {
    Vec3 a, b;
    float r;
};

// Tests the mover after the fraction t of its motion, so t = 0 is the start and t = 1 the end.
bool OverlapsAt(const Mover& m, const Vec3& motion, float t, const Primitive& other) {
    return CapsuleOverlaps(m.a + motion * t, m.b + motion * t, m.r, other, 0);
}

TEST(ClosedFormSweeps, FirstContactIsWhereOverlapBegins) {
    // The fixed seed makes the same shapes on each run, so the index i printed by a failure leads
    // back to its case.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.1f, 1.5f);
    auto vec = [&] { return Vec3(unit(random), unit(random), unit(random)); };
    int hits = 0, misses = 0;
    for (int i = 0; i < 3000; ++i) {
        Primitive other;
        // Even cases are boxes, every other one of them unturned. Odd cases are capsules whose
        // second end depends on i: i = 3 gives a sphere, i = 1 a standing capsule and i = 5 a free
        // direction.
        if (i % 2 == 0) {
            other.kind = Primitive::Kind::Box;
            other.half = Vec3(size(random), size(random), size(random));
            other.rotation = i % 4 == 0 ? quat::identity
                                        : math::Normalized(Quat(unit(random), unit(random),
                                                                unit(random), unit(random)));
        } else {
            other.kind = Primitive::Kind::Capsule;
            other.a = vec() * 0.8f;
            // Spheres, standing capsules (the pair of characters) and any other.
            other.b = i % 3 == 0   ? other.a
                      : i % 7 == 1 ? other.a + Vec3(0, size(random), 0)
                                   : vec() * 0.8f;
            other.radius = size(random) * 0.5f;
        }
        Mover m;
        m.a = vec() * 4.0f;
        // The mover varies with a period of 5, which shares no factor with the periods above, so
        // each kind of mover meets each kind of target.
        m.b = i % 5 == 0 ? m.a : (i % 5 == 1 ? m.a + Vec3(0, 1.2f, 0) : m.a + vec());
        m.r = size(random) * 0.5f;
        if (OverlapsAt(m, {0, 0, 0}, 0, other)) continue;  // starts inside: another case
        // Aim near the other shape so that most sweeps hit something.
        const Vec3 motion = (vec() * 1.5f - m.a) * 1.5f;
        const float length = math::Magnitude(motion);
        SweepContact contact;
        const Answer answer = SweepCapsule(m.a, m.b, m.r, motion, other, contact);
        // Unknown would mean that the closed form gave no answer, which is not accepted for any of
        // these pairs.
        ASSERT_NE(answer, Answer::Unknown) << i;
        // Turns the slack from metres into a fraction of the motion. For a motion of 4 m it is
        // 2e-4 / 4 = 5e-5.
        const float slack = kSlack / length;
        if (answer == Answer::Hit) {
            ++hits;
            // Capped at 1, because a contact at the very end plus the slack would test a place the
            // sweep never reaches.
            EXPECT_TRUE(OverlapsAt(m, motion, std::min(contact.fraction + slack, 1.0f), other))
                << i << " at " << contact.fraction;
            // Samples the way up to the contact and leaves out those within the slack, where
            // rounding may make the two methods disagree.
            for (int k = 0; k < kSamples; ++k) {
                const float t = contact.fraction * k / kSamples;
                if (t < contact.fraction - slack) {
                    ASSERT_FALSE(OverlapsAt(m, motion, t, other)) << i << " earlier at " << t;
                }
            }
            EXPECT_NEAR(math::Magnitude(contact.normal), 1, 1e-4f) << i;
        } else {
            ++misses;
            // The bound is inclusive, so a miss is checked at the start, at the end and at the
            // steps between.
            for (int k = 0; k <= kSamples; ++k)
                ASSERT_FALSE(OverlapsAt(m, motion, float(k) / kSamples, other))
                    << i << " overlaps at " << float(k) / kSamples;
        }
    }
    // Guards the test itself: if the random shapes nearly all hit or nearly all missed, one branch
    // above would go almost unchecked.
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 200);
}

// Same method as for the sweeps, with a tiny sphere in place of the capsule. Boxes keep their
// default rotation here.
TEST(ClosedFormSweeps, RayHitsWhereItFirstEntersTheShape) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.1f, 1.5f);
    auto vec = [&] { return Vec3(unit(random), unit(random), unit(random)); };
    // A point: a sphere too small to matter (a box's inside is at distance 0).
    auto inside = [](const Vec3& p, const Primitive& other) {
        return CapsuleOverlaps(p, p, 1e-6f, other, 0);
    };
    int hits = 0, misses = 0;
    for (int i = 0; i < 3000; ++i) {
        Primitive other;
        if (i % 3 == 0) {
            other.kind = Primitive::Kind::Box;
            other.half = Vec3(size(random), size(random), size(random));
        } else {
            // Standing capsules (a character), spheres and any other.
            other.kind = Primitive::Kind::Capsule;
            other.a = vec() * 0.8f;
            other.b = i % 3 == 1 ? other.a + Vec3(0, size(random), 0)
                                 : (i % 5 == 0 ? other.a : vec() * 0.8f);
            other.radius = size(random) * 0.5f;
        }
        const Vec3 origin = vec() * 4.0f;
        if (inside(origin, other)) continue;
        const Vec3 motion = (vec() * 1.5f - origin) * 1.5f;
        const float slack = kSlack / math::Magnitude(motion);
        // Neither variable has a value until RayPrimitive reports a hit, so they are read only in
        // that case.
        float fraction;
        Vec3 normal;
        const Answer answer = RayPrimitive(origin, motion, other, fraction, normal);
        ASSERT_NE(answer, Answer::Unknown) << i;
        // Lets one loop serve both answers: before a hit the ray must be outside up to the
        // contact, and on a miss along the whole motion, less the slack at its end.
        const float end = answer == Answer::Hit ? fraction : 1;
        for (int k = 0; k <= kSamples; ++k) {
            const float t = end * k / kSamples;
            if (t < end - slack) {
                ASSERT_FALSE(inside(origin + motion * t, other)) << i << " at " << t;
            }
        }
        if (answer == Answer::Hit) {
            ++hits;
            EXPECT_TRUE(inside(origin + motion * std::min(fraction + slack, 1.0f), other)) << i;
            EXPECT_NEAR(math::Magnitude(normal), 1, 1e-4f) << i;
        } else {
            ++misses;
        }
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 200);
}

// The floor's top is y = 0. The capsule's lower centre is at 0.49 with radius 0.5, so its lowest
// point is at -0.01. Moving down is a hit at fraction 0, while sliding along or lifting off is a
// miss although the shapes already overlap.
TEST(ClosedFormSweeps, StartingInContactHitsOnlyWhenMovingIn) {
    Primitive floor;
    floor.kind = Primitive::Kind::Box;
    floor.half = {5, 0.5f, 5};
    floor.centre = {0, -0.5f, 0};
    // A capsule sunk 1 cm into the floor.
    const Vec3 a{0, 0.49f, 0}, b{0, 1.49f, 0};
    SweepContact contact;
    EXPECT_EQ(SweepCapsule(a, b, 0.5f, {0, -1, 0}, floor, contact), Answer::Hit);
    EXPECT_EQ(contact.fraction, 0);
    EXPECT_NEAR(contact.normal.y, 1, 1e-5f);
    EXPECT_EQ(SweepCapsule(a, b, 0.5f, {1, 0, 0}, floor, contact), Answer::Miss);
    EXPECT_EQ(SweepCapsule(a, b, 0.5f, {0, 1, 0}, floor, contact), Answer::Miss);
    Vec3 direction;
    float depth;
    // The capsule is filled in by position, so this line depends on the order of Primitive's
    // members. The direction found is the one that moves the first shape out of the second: up, by
    // the 0.01 it is sunk.
    ASSERT_EQ(PrimitivePenetration({Primitive::Kind::Capsule, {}, {}, {}, a, b, 0.5f}, floor, 1e-5f,
                                   direction, depth),
              Answer::Hit);
    EXPECT_NEAR(depth, 0.01f, 1e-5f);
    EXPECT_NEAR(direction.y, 1, 1e-5f);
}

}  // namespace
}  // namespace survival::physics_detail
