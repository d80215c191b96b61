#include "engine/physics/detail/primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/detail/bullet.h"

namespace survival::physics_detail {

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();
// A core this close to the other shape has no usable separating direction.
constexpr float kCoreContact = 1e-6f;

float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// Earliest t in [0, 1] at which p + t d enters the sphere (c, r); the start must be outside.
float RaySphere(const Vec3& p, const Vec3& d, const Vec3& c, float r) {
    const Vec3 w = p - c;
    const float B = Dot(w, d);
    if (B >= 0) return kNone;
    const float A = Dot(d, d);
    const float C = Dot(w, w) - r * r;
    const float disc = B * B - A * C;
    if (disc < 0) return kNone;
    const float t = C <= 0 ? 0 : (-B - std::sqrt(disc)) / A;
    return t <= 1 ? t : kNone;
}

/// RayCapsule for a standing core, from `lo` up to the same place at height `hi`: the axis
/// needs no projection.
float RayStandingCapsule(const Vec3& p, const Vec3& d, const Vec3& lo, float hi, float r) {
    const Vec3 top{lo.x, hi, lo.z};
    if (hi - lo.y <= 1e-6f) return RaySphere(p, d, lo, r);
    const float wx = p.x - lo.x, wz = p.z - lo.z;
    const float A = d.x * d.x + d.z * d.z;
    const float B = d.x * wx + d.z * wz;
    const float C = wx * wx + wz * wz - r * r;
    if (C > 0) {
        if (A <= 1e-12f || B >= 0) return kNone;
        const float disc = B * B - A * C;
        if (disc < 0) return kNone;
        const float t = (-B - std::sqrt(disc)) / A;
        if (t > 1) return kNone;
        const float y = p.y + t * d.y;
        if (y < lo.y) return RaySphere(p, d, lo, r);
        if (y > hi) return RaySphere(p, d, top, r);
        return t;
    }
    if (A > 1e-12f && B < 0 && p.y >= lo.y && p.y <= hi) return 0;
    return std::min(RaySphere(p, d, lo, r), RaySphere(p, d, top, r));
}

/// Earliest t in [0, 1] at which p + t d comes within r of the segment (a, b).
float RayCapsule(const Vec3& p, const Vec3& d, const Vec3& a, const Vec3& b, float r) {
    const Vec3 m = b - a;
    if (m.x == 0 && m.z == 0)
        return a.y < b.y ? RayStandingCapsule(p, d, a, b.y, r)
                         : RayStandingCapsule(p, d, b, a.y, r);
    const float mm = Dot(m, m);
    if (mm <= 1e-12f) return RaySphere(p, d, a, r);
    // The capsule lies inside the infinite cylinder around its core: where the ray enters
    // that cylinder beside the core is the first contact, and an entry beyond one end can
    // only meet that end's cap.
    const Vec3 w = p - a;
    const float md = Dot(m, d), mw = Dot(m, w);
    const float A = Dot(d, d) - md * md / mm;
    const float B = Dot(d, w) - md * mw / mm;
    const float C = Dot(w, w) - mw * mw / mm - r * r;
    if (C > 0) {
        if (A <= 1e-12f || B >= 0) return kNone;  // never nearer the axis
        const float disc = B * B - A * C;
        if (disc < 0) return kNone;
        const float t = (-B - std::sqrt(disc)) / A;
        if (t > 1) return kNone;
        const float s = (mw + t * md) / mm;
        if (s < 0) return RaySphere(p, d, a, r);
        if (s > 1) return RaySphere(p, d, b, r);
        return t;
    }
    // Starting inside the cylinder happens only in touch (callers start outside).
    const float s = mw / mm;
    if (A > 1e-12f && B < 0 && s >= 0 && s <= 1) return 0;
    return std::min(RaySphere(p, d, a, r), RaySphere(p, d, b, r));
}

/// Earliest t in [0, 1] at which the line through a along u, moved by t d, comes within r of
/// the line through e along v, with the closest points inside both segments. Only contacts
/// that begin between the segments' interiors count; the others are found from the ends.
float LineLine(const Vec3& a, const Vec3& u, const Vec3& d, const Vec3& e, const Vec3& v, float r) {
    const Vec3 n = Cross(u, v);
    const float nn = Dot(n, n);
    if (nn <= 1e-10f * Dot(u, u) * Dot(v, v)) return kNone;  // parallel
    const float inv = 1 / std::sqrt(nn);
    const float c0 = Dot(a - e, n) * inv;
    const float c1 = Dot(d, n) * inv;
    if (std::fabs(c0) <= r || c0 * c1 >= 0) return kNone;
    const float t = (std::fabs(c0) - r) / std::fabs(c1);
    if (t > 1) return kNone;
    const Vec3 w0 = a + d * t - e;
    const float A = Dot(u, u), B = Dot(u, v), C = Dot(v, v), D = Dot(u, w0), E = Dot(v, w0);
    const float den = A * C - B * B;
    if (den <= 0) return kNone;
    const float s = (B * E - C * D) / den;
    const float w = (A * E - B * D) / den;
    return s >= 0 && s <= 1 && w >= 0 && w <= 1 ? t : kNone;
}

Vec3 Corner(const Vec3& h, int bits) {
    return {bits & 1 ? h.x : -h.x, bits & 2 ? h.y : -h.y, bits & 4 ? h.z : -h.z};
}

/// Earliest t in [0, 1] at which p + t d comes within r of the box (centred, half `h`); the
/// start must be outside that distance (after Ericson, Real-Time Collision Detection 5.5.7).
float RayRoundedBox(const Vec3& p, const Vec3& d, const Vec3& h, float r) {
    float enter = 0, exit = 1;
    for (int i = 0; i < 3; ++i) {
        const float lo = -h[i] - r, hi = h[i] + r;
        if (std::fabs(d[i]) < 1e-12f) {
            if (p[i] < lo || p[i] > hi) return kNone;
            continue;
        }
        float t0 = (lo - p[i]) / d[i], t1 = (hi - p[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return kNone;
    }
    const Vec3 q = p + d * enter;
    int below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        if (q[i] < -h[i]) below |= 1 << i;
        if (q[i] > h[i]) above |= 1 << i;
    }
    const int outside = below | above;
    if ((outside & (outside - 1)) == 0) return enter;  // a face region (or inside)
    if (outside == 7) {
        // A corner region: the three edges that meet at the corner.
        float best = kNone;
        for (int axis = 1; axis < 8; axis <<= 1)
            best = std::min(best, RayCapsule(p, d, Corner(h, above), Corner(h, above ^ axis), r));
        return best;
    }
    // An edge region: the edge along the one axis the point is within.
    return RayCapsule(p, d, Corner(h, above), Corner(h, below ^ 7), r);
}

/// Closest points of two segments (Ericson 5.1.9); returns the squared distance.
float ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2,
                            Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s, t;
    if (a <= 1e-12f && e <= 1e-12f) {
        s = t = 0;
    } else if (a <= 1e-12f) {
        s = 0;
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= 1e-12f) {
            t = 0;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float den = a * e - b * b;
            s = den > 0 ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    const Vec3 diff = c1 - c2;
    return Dot(diff, diff);
}

/// Closest points of a segment and a centred box of half `h`, in the box's frame; returns the
/// squared distance (0 when the segment touches the box).
float ClosestSegmentBox(const Vec3& p, const Vec3& q, const Vec3& h, Vec3& onSegment, Vec3& onBox) {
    // The squared distance along the segment is a convex piecewise quadratic whose pieces
    // change where the segment crosses a face plane; minimise each piece.
    const Vec3 d = q - p;
    float cuts[8];
    int count = 0;
    cuts[count++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) continue;
        for (const float bound : {-h[i], h[i]}) {
            const float s = (bound - p[i]) / d[i];
            if (!(s > 0 && s < 1)) continue;
            int k = count++;
            for (; k > 0 && cuts[k - 1] > s; --k)
                cuts[k] = cuts[k - 1];
            cuts[k] = s;
        }
    }
    cuts[count++] = 1;
    float best = kNone, bestS = 0;
    for (int k = 0; k + 1 < count; ++k) {
        const float mid = 0.5f * (cuts[k] + cuts[k + 1]);
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            const float x = p[i] + d[i] * mid;
            if (x < -h[i] || x > h[i]) {
                const float c = p[i] - (x < -h[i] ? -h[i] : h[i]);
                num += c * d[i];
                den += d[i] * d[i];
            }
        }
        const float s = std::clamp(den > 0 ? -num / den : mid, cuts[k], cuts[k + 1]);
        const Vec3 x = p + d * s;
        const Vec3 c = glm::clamp(x, -h, h);
        const float dist = Dot(x - c, x - c);
        if (dist < best) {
            best = dist;
            bestS = s;
        }
    }
    onSegment = p + d * bestS;
    onBox = glm::clamp(onSegment, -h, h);
    return best;
}

/// The box's frame: world = centre + rotation * local; most boxes are not turned at all.
struct BoxFrame {
    Vec3 centre;
    Quat rotation, inverse;
    bool turned;
    Vec3 ToLocal(const Vec3& p) const { return turned ? inverse * (p - centre) : p - centre; }
    Vec3 ToLocalDirection(const Vec3& v) const { return turned ? inverse * v : v; }
    Vec3 ToWorld(const Vec3& p) const { return turned ? centre + rotation * p : centre + p; }
    Vec3 ToWorldDirection(const Vec3& v) const { return turned ? rotation * v : v; }
};

BoxFrame FrameOf(const Primitive& box) {
    const bool turned = box.rotation != Quat(1, 0, 0, 0);
    return {box.centre, box.rotation, turned ? glm::conjugate(box.rotation) : box.rotation, turned};
}

/// The closest points between the capsule's core and the other shape's core (a box has none;
/// its surface is its core) and their squared distance: most callers only compare it.
float SquaredCoreDistance(const Vec3& a, const Vec3& b, const Primitive& other, Vec3& onCapsule,
                          Vec3& onOther) {
    if (other.kind == Primitive::Kind::Capsule) {
        if (a.x == b.x && a.z == b.z && other.a.x == other.b.x && other.a.z == other.b.z) {
            // Two standing cores, the usual pair of characters: their heights overlap, or the
            // nearest ends face each other.
            const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            const float otherLo = std::min(other.a.y, other.b.y);
            const float otherHi = std::max(other.a.y, other.b.y);
            float y = 0, otherY = 0;
            if (hi < otherLo) {
                y = hi;
                otherY = otherLo;
            } else if (otherHi < lo) {
                y = lo;
                otherY = otherHi;
            } else {
                y = otherY = 0.5f * (std::max(lo, otherLo) + std::min(hi, otherHi));
            }
            onCapsule = {a.x, y, a.z};
            onOther = {other.a.x, otherY, other.a.z};
            return math::SqrMagnitude(onCapsule - onOther);
        }
        return ClosestSegmentSegment(a, b, other.a, other.b, onCapsule, onOther);
    }
    if (a.x == b.x && a.z == b.z && other.rotation == Quat(1, 0, 0, 0)) {
        // A standing core and an unturned box, a character and most of a scene: across, the
        // core's place clamped to the box; in height, the points the general search settles
        // on (the nearer end; else halfway from a to where the core leaves the box's height,
        // or where it enters it).
        const Vec3& h = other.half;
        const float p = a.y - other.centre.y, q = b.y - other.centre.y;
        float y;
        if (p >= -h.y && p <= h.y)
            y = 0.5f * (p + std::clamp(q, -h.y, h.y));
        else if ((p > h.y && q > h.y) || (p < -h.y && q < -h.y))
            y = std::fabs(p) < std::fabs(q) ? p : q;
        else
            y = std::clamp(p, -h.y, h.y);
        onCapsule = {a.x, other.centre.y + y, a.z};
        onOther = other.centre + glm::clamp(onCapsule - other.centre, -h, h);
        return math::SqrMagnitude(onCapsule - onOther);
    }
    const BoxFrame frame = FrameOf(other);
    Vec3 s, c;
    const float d2 = ClosestSegmentBox(frame.ToLocal(a), frame.ToLocal(b), other.half, s, c);
    onCapsule = frame.ToWorld(s);
    onOther = frame.ToWorld(c);
    return d2;
}

float CoreDistance(const Vec3& a, const Vec3& b, const Primitive& other, Vec3& onCapsule,
                   Vec3& onOther) {
    return std::sqrt(SquaredCoreDistance(a, b, other, onCapsule, onOther));
}

/// Earliest fraction at which the capsule touches the box, in the box's frame.
float SweepBoxLocal(const Vec3& a, const Vec3& b, float r, const Vec3& d, const Vec3& h) {
    const Vec3 u = b - a;
    const float uu = Dot(u, u);
    if (uu <= 1e-12f) return RayRoundedBox(a, d, h, r);
    // A core parallel to a box axis widens the box along that axis: a sphere at its middle.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        if (u[i] * u[i] + u[j] * u[j] <= 1e-12f * uu) {
            Vec3 widened = h;
            widened[k] += 0.5f * std::fabs(u[k]);
            return RayRoundedBox((a + b) * 0.5f, d, widened, r);
        }
    }
    // Otherwise the first contact is between an end of the core and the box, a corner of the
    // box and the capsule, or an edge of the box and the core's interior.
    float best = std::min(RayRoundedBox(a, d, h, r), RayRoundedBox(b, d, h, r));
    for (int corner = 0; corner < 8; ++corner)
        best = std::min(best, RayCapsule(Corner(h, corner), -d, a, b, r));
    for (int axis = 0; axis < 3; ++axis) {
        const int bit = 1 << axis;
        for (int corner = 0; corner < 8; ++corner) {
            if (corner & bit) continue;
            const Vec3 e = Corner(h, corner);
            best = std::min(best, LineLine(a, u, d, e, Corner(h, corner | bit) - e, r));
        }
    }
    return best;
}

/// Earliest fraction at which the capsule (a, b, r) touches the capsule (c0, c1) within R.
float SweepCapsuleLocal(const Vec3& a, const Vec3& b, const Vec3& d, const Vec3& c0, const Vec3& c1,
                        float R) {
    const Vec3 u = b - a, v = c1 - c0;
    if (u.x == 0 && u.z == 0 && v.x == 0 && v.z == 0) {
        // Two standing cores (or spheres), as the parallel cores below without the square root.
        const float half = 0.5f * std::fabs(u.y);
        return RayStandingCapsule((a + b) * 0.5f, d, {c0.x, std::min(c0.y, c1.y) - half, c0.z},
                                  std::max(c0.y, c1.y) + half, R);
    }
    const float uu = Dot(u, u), vv = Dot(v, v);
    if (uu <= 1e-12f) return RayCapsule(a, d, c0, c1, R);
    if (vv <= 1e-12f) return RayCapsule(c0, -d, a, b, R);
    const Vec3 n = Cross(u, v);
    if (Dot(n, n) <= 1e-10f * uu * vv) {
        // Parallel cores: the other core lengthened by this one's half, a point at its middle.
        const Vec3 half = v * (0.5f * std::sqrt(uu / vv));
        return RayCapsule((a + b) * 0.5f, d, c0 - half, c1 + half, R);
    }
    return std::min({RayCapsule(a, d, c0, c1, R), RayCapsule(b, d, c0, c1, R),
                     RayCapsule(c0, -d, a, b, R), RayCapsule(c1, -d, a, b, R),
                     LineLine(a, u, d, c0, v, R)});
}

}  // namespace

Primitive PrimitiveOf(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    return shape ? PrimitiveOf(*shape, object.getWorldTransform()) : Primitive{};
}

Primitive PrimitiveOf(const btCollisionShape& shapeRef, const btTransform& t) {
    Primitive p;
    const btCollisionShape* shape = &shapeRef;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto* box = static_cast<const btBoxShape*>(shape);
            p.kind = Primitive::Kind::Box;
            p.centre = ToVec(t.getOrigin());
            // Most boxes stand unturned; the conversion to a quaternion is not free.
            if (!(t.getBasis() == btMatrix3x3::getIdentity())) p.rotation = ToQuat(t.getRotation());
            p.half = ToVec(box->getHalfExtentsWithMargin());
            return p;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            p.kind = Primitive::Kind::Capsule;
            p.a = p.b = ToVec(t.getOrigin());
            p.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            return p;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            const btVector3 offset = t.getBasis() * axis;
            p.kind = Primitive::Kind::Capsule;
            p.a = ToVec(t.getOrigin() - offset);
            p.b = ToVec(t.getOrigin() + offset);
            p.radius = capsule->getRadius();
            return p;
        }
        default:
            return p;
    }
}

void BoundingSphere(const Primitive& p, Vec3& centre, float& radius) {
    if (p.kind == Primitive::Kind::Box) {
        centre = p.centre;
        radius = math::Magnitude(p.half);
    } else {
        centre = (p.a + p.b) * 0.5f;
        const bool standing = p.a.x == p.b.x && p.a.z == p.b.z;
        radius =
            0.5f * (standing ? std::fabs(p.b.y - p.a.y) : math::Magnitude(p.b - p.a)) + p.radius;
    }
}

CoreGap GapBetweenCores(const Vec3& a, const Vec3& b, const Primitive& other) {
    CoreGap gap;
    if (other.kind != Primitive::Kind::None)
        gap.squaredDistance = SquaredCoreDistance(a, b, other, gap.onCapsule, gap.onOther);
    return gap;
}

Answer SweepCapsule(const Vec3& a, const Vec3& b, float r, const Vec3& motion,
                    const Primitive& other, SweepContact& contact) {
    return SweepCapsule(a, b, r, motion, other, GapBetweenCores(a, b, other), contact);
}

Answer SweepCapsule(const Vec3& a, const Vec3& b, float r, const Vec3& motion,
                    const Primitive& other, const CoreGap& gap, SweepContact& contact) {
    if (other.kind == Primitive::Kind::None) return Answer::Unknown;
    const float reach = r + RadiusOf(other);
    if (gap.squaredDistance <= reach * reach) {
        // Already touching: a hit at the start when moving further in.
        const float start = std::sqrt(gap.squaredDistance);
        if (start < kCoreContact) return Answer::Unknown;
        const Vec3 n = (gap.onCapsule - gap.onOther) / start;
        if (Dot(motion, n) >= 0) return Answer::Miss;
        contact = {0, n, gap.onOther + n * RadiusOf(other)};
        return Answer::Hit;
    }
    float t;
    if (other.kind == Primitive::Kind::Capsule) {
        t = SweepCapsuleLocal(a, b, motion, other.a, other.b, reach);
    } else {
        const BoxFrame frame = FrameOf(other);
        t = SweepBoxLocal(frame.ToLocal(a), frame.ToLocal(b), r, frame.ToLocalDirection(motion),
                          other.half);
    }
    if (!(t <= 1)) return Answer::Miss;
    t = std::max(t, 0.0f);
    const Vec3 at = motion * t;
    Vec3 onCapsule, onOther;
    const float dist = CoreDistance(a + at, b + at, other, onCapsule, onOther);
    if (dist < kCoreContact) return Answer::Unknown;
    const Vec3 n = (onCapsule - onOther) / dist;
    contact = {t, n, onOther + n * RadiusOf(other)};
    return Answer::Hit;
}

Answer PenetrationOfCapsule(const Vec3& a, const Vec3& b, float r, const Primitive& other,
                            float slop, Vec3& direction, float& depth) {
    if (other.kind == Primitive::Kind::None) return Answer::Unknown;
    Vec3 onCapsule, onOther;
    const float dist = CoreDistance(a, b, other, onCapsule, onOther);
    const float overlap = r + RadiusOf(other) - dist;
    if (overlap <= slop) return Answer::Miss;
    if (dist < kCoreContact) return Answer::Unknown;
    direction = (onCapsule - onOther) / dist;
    depth = overlap;
    return Answer::Hit;
}

bool PrimitivesOverlap(const Primitive& x, const Primitive& y, float slop, bool& overlaps) {
    if (x.kind == Primitive::Kind::None || y.kind == Primitive::Kind::None) return false;
    if (x.kind == Primitive::Kind::Capsule) {
        overlaps = CapsuleOverlaps(x.a, x.b, x.radius, y, slop);
        return true;
    }
    if (y.kind == Primitive::Kind::Capsule) {
        overlaps = CapsuleOverlaps(y.a, y.b, y.radius, x, slop);
        return true;
    }
    return false;
}

Answer RayPrimitive(const Vec3& origin, const Vec3& motion, const Primitive& other, float& fraction,
                    Vec3& normal) {
    if (other.kind == Primitive::Kind::None) return Answer::Unknown;
    if (other.kind == Primitive::Kind::Capsule) {
        Vec3 onCore, unused;
        if (ClosestSegmentSegment(origin, origin, other.a, other.b, unused, onCore) <=
            other.radius * other.radius)
            return Answer::Miss;  // starts inside
        const float t = RayCapsule(origin, motion, other.a, other.b, other.radius);
        if (!(t <= 1)) return Answer::Miss;
        const Vec3 at = origin + motion * t;
        ClosestSegmentSegment(at, at, other.a, other.b, unused, onCore);
        fraction = t;
        normal = glm::normalize(at - onCore);
        return Answer::Hit;
    }
    const BoxFrame frame = FrameOf(other);
    const Vec3 o = frame.ToLocal(origin), d = frame.ToLocalDirection(motion);
    const Vec3& h = other.half;
    float enter = -kNone, exit = kNone;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return Answer::Miss;
            continue;
        }
        float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        float s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        exit = std::min(exit, t1);
    }
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return Answer::Miss;
    Vec3 n{0, 0, 0};
    n[axis] = sign;
    fraction = enter;
    normal = frame.ToWorldDirection(n);
    return Answer::Hit;
}

Answer PrimitivePenetration(const Primitive& x, const Primitive& y, float slop, Vec3& direction,
                            float& depth) {
    if (x.kind == Primitive::Kind::None || y.kind == Primitive::Kind::None) return Answer::Unknown;
    if (x.kind == Primitive::Kind::Capsule)
        return PenetrationOfCapsule(x.a, x.b, x.radius, y, slop, direction, depth);
    if (y.kind != Primitive::Kind::Capsule) return Answer::Unknown;
    const Answer answer = PenetrationOfCapsule(y.a, y.b, y.radius, x, slop, direction, depth);
    direction = -direction;
    return answer;
}

std::optional<std::optional<Penetration>> ClosedFormPenetration(const Primitive& x,
                                                                const Primitive& y) {
    Vec3 direction;
    float depth;
    switch (PrimitivePenetration(x, y, kTouchSlop, direction, depth)) {
        case Answer::Hit:
            return std::optional<Penetration>(Penetration{direction, depth});
        case Answer::Miss:
            return std::optional<Penetration>();
        case Answer::Unknown:
            break;
    }
    return std::nullopt;
}

bool CapsuleOverlaps(const Vec3& a, const Vec3& b, float r, const Primitive& other, float slop) {
    Vec3 onCapsule, onOther;
    const float limit = r + RadiusOf(other) - slop;
    return limit > 0 && SquaredCoreDistance(a, b, other, onCapsule, onOther) < limit * limit;
}

}  // namespace survival::physics_detail
