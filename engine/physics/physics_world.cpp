/*
 * Keeps a Bullet world in step with the colliders of a World and answers ray, sweep, overlap and
 * penetration queries against it. Add and Remove tie a collider to a Body, which owns the Bullet
 * object; transforms moved later reach those bodies through Impl::Sync, which casts and overlaps
 * run before they search. Callback structs carry a Filter into Bullet's searches, settle boxes,
 * spheres and capsules in closed form where they can, and leave the rest to Bullet. FixedStep
 * syncs, simulates, writes poses back and compares this step's trigger pairs with the last step's
 * to deliver enter, stay and exit calls.
 */
#include "engine/physics/physics_world.h"
#include "engine/physics/detail/deepest_contact.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/prefetch.h"
#include "engine/core/world.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/detail/primitives.h"
#include "engine/physics/rigidbody.h"

namespace survival {

using namespace physics_detail;

namespace {

/// Exact ray tests for boxes, spheres and capsules, since Bullet's iterative ray test against
/// convex shapes is off by millimetres. False when the shape is not one of them; otherwise
/// `fraction` < 1 on a hit. A ray starting inside finds nothing.
bool RayPrimitive(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                  btScalar& fraction, btVector3& normal) {
    const Primitive primitive = PrimitiveOf(object);
    // False sends the caller on to Bullet's own test, while true with `fraction` still at 1 means
    // that the object is settled without a hit. The two must stay distinct, or a miss would be
    // tested a second time.
    if (primitive.kind == Primitive::Kind::None) return false;
    fraction = 1;
    float f;
    Vec3 n;
    // The whole segment goes in as the direction, so `f` is already a fraction of it: a ray from x
    // = 0 to x = 20 that meets a face at x = 5 gives 0.25, the scale Bullet's callbacks use.
    if (physics_detail::RayPrimitive(ToVec(from), ToVec(to - from), primitive, f, n) ==
        Answer::Hit) {
        fraction = f;
        normal = ToBt(n);
    }
    return true;
}

// Decides which colliders a query may see. The callbacks hold it by reference, so it has to
// outlive the search it is passed to.
struct Filter {
    LayerMask mask;
    bool hitTriggers;
    const btCollisionObject* self = nullptr;

    Collider* Accept(const btCollisionObject* object) const {
        if (object == self) return nullptr;
        return AcceptCollider(static_cast<Collider*>(object->getUserPointer()));
    }
    /// The same from our own record of the body, without reading Bullet's object.
    Collider* Accept(const Body& body) const {
        if (body.object.get() == self) return nullptr;
        return AcceptCollider(body.collider);
    }
    Collider* AcceptCollider(Collider* collider) const {
        if (!collider) return nullptr;
        // A mask of everything skips the layer lookup, which would otherwise read the game object
        // of each collider the search comes near.
        if (mask != LayerMask::Everything() && !mask.Contains(collider->gameObject().layer()))
            return nullptr;
        if (collider->isTrigger && !hitTriggers) return nullptr;
        return collider;
    }
};

// Bullet hands over no shape info for plain convex shapes, so their hits report -1 as the
// triangle.
int TriangleOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// A NaN or infinite coordinate would make the comparisons of a search meaningless, so queries turn
// such an origin down and report nothing.
bool Usable(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Nearest hit of a ray. The closed form in needsCollision and Bullet's results in addSingleResult
// lower the same m_closestHitFraction, so a hit by either route shortens the ray for the other and
// the order of the broadphase walk does not matter.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const Filter& filter;
    btVector3 from, to;
    mutable RaycastHit hit;
    mutable Collider* collider = nullptr;
    ClosestRay(const Filter& f, const btVector3& a, const btVector3& b)
        : filter(f), from(a), to(b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* accepted = filter.Accept(object);
        if (!accepted) return false;
        btScalar fraction;
        btVector3 normal;
        if (!RayPrimitive(*object, from, to, fraction, normal)) return true;
        // The fraction starts at 1, so a closed-form miss, which leaves 1, never gets in here.
        if (fraction < m_closestHitFraction) {
            // Bullet declares needsCollision const, yet a hit found here has to shorten the ray
            // just as a reported one does; hence the cast and the mutable fields.
            auto* self = const_cast<ClosestRay*>(this);
            self->m_closestHitFraction = fraction;
            self->m_collisionObject = object;
            collider = accepted;
            hit.normal = ToVec(normal);
            hit.triangleIndex = -1;
        }
        // The object is settled, hit or missed. Returning true would let Bullet's less exact ray
        // test answer for it again.
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = static_cast<Collider*>(r.m_collisionObject->getUserPointer());
        // When the normal comes in the object's own space, its basis turns it into world space; a
        // direction needs no translation.
        hit.normal = ToVec(normalInWorld ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal);
        hit.distance = r.m_hitFraction;  // scaled by the caller
        hit.triangleIndex = TriangleOf(r.m_localShapeInfo);
        return r.m_hitFraction;
    }
};

// Every collider along the ray, one entry each. m_closestHitFraction is never lowered here, so
// Bullet goes on searching the full length after a hit.
struct AllRays : btCollisionWorld::RayResultCallback {
    const Filter& filter;
    struct Entry {
        Collider* collider;
        float fraction;
        Vec3 normal;
        int triangle;
    };
    btVector3 from, to;
    mutable std::vector<Entry> entries;
    AllRays(const Filter& f, const btVector3& a, const btVector3& b) : filter(f), from(a), to(b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* accepted = filter.Accept(object);
        if (!accepted) return false;
        btScalar fraction;
        btVector3 normal;
        if (!RayPrimitive(*object, from, to, fraction, normal)) return true;
        // No earlier entry need be looked for: the broadphase offers an object once, and one
        // settled here never reaches addSingleResult.
        if (fraction < 1) entries.push_back({accepted, fraction, ToVec(normal), -1});
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_collisionObject = r.m_collisionObject;
        auto* collider = static_cast<Collider*>(r.m_collisionObject->getUserPointer());
        const Vec3 normal =
            ToVec(normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        // A mesh reports every triangle the ray crosses; keep the nearest per collider.
        for (auto& e : entries)
            if (e.collider == collider) {
                if (r.m_hitFraction < e.fraction)
                    e = {collider, r.m_hitFraction, normal, TriangleOf(r.m_localShapeInfo)};
                // The fraction goes back unchanged, so whatever lies behind this hit is still
                // reported.
                return m_closestHitFraction;
            }
        entries.push_back({collider, r.m_hitFraction, normal, TriangleOf(r.m_localShapeInfo)});
        return m_closestHitFraction;
    }
};

/// Sweep results, nearest only or all; drops starting contacts that the motion leaves. A capsule
/// or sphere cast meets boxes, spheres and capsules in closed form, before Bullet's convex cast.
struct Sweep : btCollisionWorld::ConvexResultCallback {
    const Filter& filter;
    btVector3 direction;
    float length;
    bool all;
    struct Entry {
        Collider* collider;
        float fraction;
        Vec3 normal;
        Vec3 point;
        int triangle;
    };
    std::vector<Entry> entries;
    /// The cast shape as cap centres and radius, when it is a capsule or a sphere.
    std::optional<Primitive> cast;
    Sweep(const Filter& f, const Vec3& dir, float len, bool keepAll)
        : filter(f), direction(ToBt(dir)), length(len), all(keepAll) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* accepted = filter.Accept(object);
        // Without a closed-form cast shape, every accepted collider goes to Bullet's convex cast.
        if (!accepted || !cast) return accepted != nullptr;
        SweepContact contact;
        // Only Unknown hands the object to Bullet; Hit and Miss are final. The motion passed in
        // spans the entire sweep, so contact.fraction is on the same scale as Bullet's hit
        // fractions and Record can compare the two.
        switch (SweepCapsule(cast->a, cast->b, cast->radius, ToVec(direction) * length,
                             PrimitiveOf(*object), contact)) {
            case Answer::Unknown:
                return true;
            case Answer::Hit:
                const_cast<Sweep*>(this)->Record(
                    {accepted, contact.fraction, contact.normal, contact.point, -1});
                return false;
            case Answer::Miss:
                return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 normal = normalInWorld ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // A zero normal stays zero, since normalising it would divide by zero.
        if (normal.length2() > 0) normal.normalize();
        auto* collider = static_cast<Collider*>(r.m_hitCollisionObject->getUserPointer());
        Record({collider, r.m_hitFraction, ToVec(normal), ToVec(r.m_hitPointLocal),
                TriangleOf(r.m_localShapeInfo)});
        return m_closestHitFraction;
    }
    void Record(const Entry& entry) {
        // The dot product is -1 for motion straight into the surface, 0 for sliding along it and
        // positive for leaving it. The contact must be dropped before m_closestHitFraction is
        // lowered: a floor touched at fraction 0 would otherwise end the search and hide a wall
        // further on.
        if (entry.fraction * length <= kContactDistance &&
            math::Dot(entry.normal, ToVec(direction)) > -kParallelCosine)
            return;  // touching at the start and not moving into it
        if (!all) {
            // The empty check lets a first hit in even at a fraction of exactly 1, which the
            // comparison alone would refuse.
            if (!entries.empty() && entry.fraction >= m_closestHitFraction) return;
            entries.assign(1, entry);
            m_closestHitFraction = entry.fraction;
            return;
        }
        // When all are kept, m_closestHitFraction stays at 1 so that Bullet goes on to farther
        // colliders, and a mesh met by several triangles keeps its nearest.
        for (auto& e : entries)
            if (e.collider == entry.collider) {
                if (entry.fraction < e.fraction) e = entry;
                return;
            }
        entries.push_back(entry);
    }
};

/// Every collider touching a query object, each once.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    const Filter& filter;
    // Room provided by the caller. Once it is full, further colliders are dropped and `count`
    // stays at its size.
    std::span<Collider*> results;
    int count = 0;
    std::vector<Collider*>* all = nullptr;  // instead of `results` when set
    /// The query shape, met in closed form where both shapes allow it.
    Primitive probe;
    /// The trigger looking for its pairs, when it is one: what either side leaves out is
    /// never paired.
    const Collider* trigger = nullptr;
    bool triggerStatic = false;
    /// Set when the trigger has no receivers of its own: then only colliders with some pair.
    PhysicsWorld::Impl* receivers = nullptr;
    Overlaps(const Filter& f, std::span<Collider*> out) : filter(f), results(out) {}
    bool Receives(Collider& other) const;
    /// What the trigger and `object` leave out, read from the collision object first, since
    /// a big trigger's box takes in much it never pairs with.
    bool Pairs(const btBroadphaseProxy& proxy, const btCollisionObject& object) const {
        // The proxy's group tells static from moving: Add gives StaticFilter to static bodies and
        // to no others.
        const bool otherStatic = proxy.m_collisionFilterGroup == btBroadphaseProxy::StaticFilter;
        if (otherStatic && !trigger->triggersWithStatic) return false;
        if (!(object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return true;
        const auto* other = static_cast<const Collider*>(object.getUserPointer());
        // Two triggers pair when both accept triggers and neither rules out the other for being
        // static. The answer is the same from either side, which FixedStep relies on when it keeps
        // such a pair only from the lower collider.
        return trigger->triggersWithTriggers && other && other->triggersWithTriggers &&
               (other->triggersWithStatic || !triggerStatic);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Refusals that need no geometry come first: the pairing rules, then the filter, then the
        // search for receivers.
        if (trigger && object != filter.self && !Pairs(*proxy, *object)) return false;
        Collider* accepted = filter.Accept(object);
        if (accepted && receivers && !Receives(*accepted)) return false;
        if (!accepted || probe.kind == Primitive::Kind::None) return accepted != nullptr;
        bool overlaps;
        // A false return means that there is no closed form for these two shapes, so Bullet's
        // narrow phase decides and reports through addSingleResult.
        if (!PrimitivesOverlap(probe, PrimitiveOf(*object), kTouchSlop, overlaps)) return true;
        if (overlaps) const_cast<Overlaps*>(this)->Record(accepted);
        return false;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet's contact distance is negative inside an overlap, so only contacts at least
        // kTouchSlop deep get past this line.
        if (point.getDistance() > -kTouchSlop) return 0;  // touching is not overlapping
        // Bullet may hand over the pair in either order, so the collider wanted is on whichever
        // side is not the query's own object.
        const btCollisionObject* other = a->getCollisionObject() == filter.self
                                             ? b->getCollisionObject()
                                             : a->getCollisionObject();
        if (auto* collider = static_cast<Collider*>(other->getUserPointer())) Record(collider);
        return 0;
    }
    // One collider can report many contact points or triangles, so both forms look for it before
    // storing it.
    void Record(Collider* collider) {
        if (all) {
            if (std::find(all->begin(), all->end(), collider) == all->end())
                all->push_back(collider);
            return;
        }
        for (int i = 0; i < count; ++i)
            if (results[static_cast<std::size_t>(i)] == collider) return;
        if (count < static_cast<int>(results.size()))
            results[static_cast<std::size_t>(count++)] = collider;
    }
};

}  // namespace

// Owns Bullet's objects and the bookkeeping around them. A collider in the physics has one Body in
// `bodies`; the grids, chains and queues hold plain pointers to it, so Remove has to take it out
// of them before it is freed.
struct PhysicsWorld::Impl {
    // The order of these members matters. `bullet` keeps pointers to the four before it, and as
    // members are destroyed in reverse order it goes while they still exist.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bullet{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<Body>> bodies;
    /// The bodies by where their broadphase boxes are, for the closed-form queries.
    BodyGrid grid{&Body::grid};
    /// The same for the bodies with a rigidbody only: a query for moving things need not read
    /// the static world's boxes. Such queries are rare (a player's push), so this grid catches
    /// up when asked instead of at every move.
    BodyGrid movingGrid{&Body::movingGrid};
    std::vector<Body*> movingGridBehind;
    /// The bodies on each object that has any: the head of a chain through nextOnObject.
    /// By the object's slot in its world, which a sync reads without hashing.
    std::vector<Body*> bodiesOn;
    // The reference points into `bodiesOn` and lasts only until another call grows the vector, so
    // it must be used at once.
    Body*& ChainOn(const GameObject& object) {
        const std::size_t slot = object.id().index;
        if (slot >= bodiesOn.size()) bodiesOn.resize(slot + 1, nullptr);
        return bodiesOn[slot];
    }
    Body* FirstOn(const GameObject& object) const {
        const std::size_t slot = object.id().index;
        return slot < bodiesOn.size() ? bodiesOn[slot] : nullptr;
    }
    /// The transforms moved since the last sync, taken from the world.
    std::vector<Transform*> moved;
    /// Moved bodies left where they were by a query that ignores them (a character's move
    /// asks several while it moves its own capsule): the next sync places them.
    std::vector<Body*> syncDeferred;
    // Number of the current sync, stamped on each body it reaches so that none is handled twice.
    uint64_t syncPass = 0;
    int dynamicCount = 0;

    // One overlap found by a trigger, which is `a`. The addresses order and compare pairs; the
    // refs tell whether the collider at an address is still the one that was paired, since its
    // memory may have been reused.
    struct Pair {
        Collider* a;
        Collider* b;
        Ref<Collider> refA, refB;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool SameAs(const Pair& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Pair> lastPairs;
    std::vector<Collider*> touching;
    std::vector<Body*> triggers;
    /// What a trigger that leaves out the static world can meet, gathered once per step:
    /// the solid bodies that are not static by the low x of their boxes, and the moving
    /// triggers that pair with triggers. One sorted list serves every such trigger, where a
    /// search of the broadphase's tree per trigger walks the whole static world's boxes.
    struct Mover {
        /// Its box as the step found it, read here rather than through two pointers.
        btVector3 min, max;
        Body* body;
    };
    std::vector<Mover> movers;
    std::vector<Body*> movingTriggers;
    float widestMover = 0;
    /// A collider left the physics since the last trigger step: the last pairs may name one
    /// that is gone.
    bool removedAny = false;

    // Trigger delivery, reused step after step so that a steady state allocates nothing.
    enum class Phase : uint8_t { Enter, Stay, Exit };
    // A delivery noted for later. Receivers are kept as index ranges because their vector may
    // still grow, and so move, while calls are being gathered.
    struct Call {
        Phase phase;
        Collider *a, *b;
        /// The components told about it on each side, in `receivers`.
        uint32_t beginA, endA, beginB, endB;
    };
    std::vector<Pair> pairs;
    std::vector<Call> calls;
    std::vector<Component*> receivers;
    std::vector<std::size_t> exits;
    uint64_t triggerStep = 0;

    /// The components told about `collider`'s triggers this step (its object's, then its
    /// rigid body's object's, those whose types take trigger calls), gathered once per
    /// collider and step from what was found while no component came or went.
    std::pair<uint32_t, uint32_t> ReceiversOf(Collider& collider) {
        // Two caches work here. A body stamped with this step's number has its range in the shared
        // list already. Otherwise the body's own list is copied in, and it is rebuilt first only
        // when the world's component version has changed.
        Body* body = collider.body_;
        if (body && body->receiverStep == triggerStep)
            return {body->receiverBegin, body->receiverEnd};
        const auto begin = static_cast<uint32_t>(receivers.size());
        const uint64_t version = collider.world().componentVersion();
        if (!body || body->receiversFound != version) {
            // Without a body there is nowhere to cache, so the components go straight into the
            // shared list.
            std::vector<Component*>& found = body ? body->receivers : receivers;
            if (body) found.clear();
            GameObject& own = collider.gameObject();
            for (const auto& c : own.components())
                if (c->triggerCalls() != 0) found.push_back(c.get());
            // A rigidbody on the collider's own object is skipped, or its components would be told
            // twice.
            if (Rigidbody* rb = collider.attachedRigidbody(); rb && &rb->gameObject() != &own)
                for (const auto& c : rb->gameObject().components())
                    if (c->triggerCalls() != 0) found.push_back(c.get());
            if (!body) return {begin, static_cast<uint32_t>(receivers.size())};
            body->receiversFound = version;
        }
        receivers.insert(receivers.end(), body->receivers.begin(), body->receivers.end());
        body->receiverStep = triggerStep;
        body->receiverBegin = begin;
        body->receiverEnd = static_cast<uint32_t>(receivers.size());
        return {body->receiverBegin, body->receiverEnd};
    }

    Impl() {
        // Static objects are moved by us (with updateSingleAabb); the step updates the rest.
        bullet.setForceUpdateAllAabbs(false);
        // Pairs only matter to falling bodies, and the step finds them; moving a collision
        // object need not look for its new pairs there and then.
        broadphase.m_deferedcollide = true;
        // A box in the broadphase's tree reaches a step or so ahead of where its body moves,
        // so a walking capsule is put back into the tree every few steps, not at every one.
        broadphase.setVelocityPrediction(1);
    }

    // The order is fixed: updateSingleAabb renews the broadphase box that Regrid copies, so
    // regridding first would file the body under its old place.
    void Place(Body& body, const ShapePose& pose) {
        body.pose = pose;
        body.object->setWorldTransform(ToBt(pose.position, pose.rotation));
        // A rigid body also holds an interpolation transform and a world inertia, which
        // setCenterOfMassTransform renews. It is woken too, since a sleeping body moved into
        // mid-air would hang there.
        if (body.kind == BodyKind::Dynamic) {
            static_cast<btRigidBody*>(body.object.get())
                ->setCenterOfMassTransform(body.object->getWorldTransform());
            body.object->activate(true);
        }
        bullet.updateSingleAabb(body.object.get());
        Regrid(body);
    }

    // Renews what is derived from the body's pose and shape. The object must already be in
    // Bullet's world, because the box is read from its broadphase handle.
    void Regrid(Body& body) {
        body.primitive = PrimitiveOf(*body.object);
        body.boundCentre = Vec3(0);
        // Shapes without a closed form keep an infinite radius, so a test against the bounding
        // sphere cannot rule them out.
        body.boundRadius = std::numeric_limits<float>::infinity();
        if (body.primitive.kind != Primitive::Kind::None)
            BoundingSphere(body.primitive, body.boundCentre, body.boundRadius);
        const btBroadphaseProxy& proxy = *body.object->getBroadphaseHandle();
        grid.Place(body, ToVec(proxy.m_aabbMin), ToVec(proxy.m_aabbMax));
        // The flag keeps a body from being queued twice, however often it moves before the moving
        // grid is next asked.
        if (body.kind != BodyKind::Static && !body.movingGridBehind) {
            body.movingGridBehind = true;
            movingGridBehind.push_back(&body);
        }
    }

    void CatchUpMovingGrid() {
        for (Body* body : movingGridBehind) {
            // The box is read now and not when the body was queued, so many moves since the last
            // query cost one placement.
            const btBroadphaseProxy& proxy = *body->object->getBroadphaseHandle();
            movingGrid.Place(*body, ToVec(proxy.m_aabbMin), ToVec(proxy.m_aabbMax));
            body->movingGridBehind = false;
        }
        movingGridBehind.clear();
    }

    static bool Same(const ShapePose& a, const ShapePose& b) {
        return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
    }

    /// Brings the bodies on moved transforms and below them in step; what did not move costs
    /// nothing. The body of `unasked`, which the query to come leaves out, may stay behind.
    void Sync(World& world, const Collider* unasked = nullptr) {
        world.TakeMovedTransforms(moved);
        // Moves taken while there are no bodies can be dropped, because Add reads the collider's
        // pose afresh.
        if ((moved.empty() && syncDeferred.empty()) || bodies.empty()) return;
        ++syncPass;
        const Body* left = unasked ? unasked->body_ : nullptr;
        // Bodies put off by an earlier query are placed now, except one that this query leaves out
        // again; that one stays queued with its flag set.
        std::erase_if(syncDeferred, [&](Body* body) {
            if (body == left) return false;
            body->syncDeferred = false;
            SyncBody(*body);
            return true;
        });
        for (const Transform* t : moved)
            SyncBelow(*t, left);
    }

    /// Each body watches its transform, so the walk leaves out what carries none.
    void SyncBelow(const Transform& t, const Body* left) {
        if (t.ownWatches() > 0)
            for (Body* body = FirstOn(t.gameObject()); body; body = body->nextOnObject) {
                if (body != left)
                    SyncBody(*body);
                else if (!body->syncDeferred) {
                    body->syncDeferred = true;
                    syncDeferred.push_back(body);
                }
            }
        // Equal counts mean that all the watches are the transform's own, so nothing below it
        // carries a body and the walk ends. One own watch out of three in total would leave two to
        // be found among its descendants.
        if (t.watches() == t.ownWatches()) return;
        for (const Transform* child : t.children())
            if (child->watches() > 0) SyncBelow(*child, left);
    }

    void SyncBody(Body& body) {
        // A parent and its child can both be in the moved list, which brings the walk to the same
        // body twice.
        if (body.syncPass == syncPass) return;
        body.syncPass = syncPass;
        const ShapePose pose = body.collider->pose();
        // An unchanged pose leaves Bullet alone. That also lets a falling body stay asleep after
        // FixedStep has written its pose back.
        if (Same(pose, body.pose)) return;
        // Scale belongs to the shape and not to Bullet's transform, so a new scale asks the
        // collider for another shape. If it has none to give, the former one stays.
        if (pose.scale != body.pose.scale) {
            btCollisionShape* shape = body.collider->shape(pose.scale);
            if (shape) body.object->setCollisionShape(shape);
        }
        Place(body, pose);
    }

    // Boxes are copied as they stand, so this has to come after the step's last sync; a body moved
    // later would be looked for at its old place.
    void GatherMovers() {
        movers.clear();
        movingTriggers.clear();
        widestMover = 0;
        for (auto& body : bodies) {
            if (body->kind == BodyKind::Static) continue;
            const btBroadphaseProxy& proxy = *body->object->getBroadphaseHandle();
            if (body->collider->isTrigger) {
                if (body->collider->triggersWithTriggers) movingTriggers.push_back(body.get());
                continue;
            }
            movers.push_back({proxy.m_aabbMin, proxy.m_aabbMax, body.get()});
            // The widest solid box bounds how far to the left of a trigger a mover can begin and
            // still reach it.
            widestMover = std::max(widestMover, proxy.m_aabbMax.x() - proxy.m_aabbMin.x());
        }
        std::sort(movers.begin(), movers.end(),
                  [](const Mover& a, const Mover& b) { return a.min.x() < b.min.x(); });
    }

    /// What `contactTest` would report for `trigger`, which leaves out the static world.
    void MeetMovers(Body& trigger, Overlaps& overlaps) {
        const btBroadphaseProxy& own = *trigger.object->getBroadphaseHandle();
        const btVector3& lo = own.m_aabbMin;
        const btVector3& hi = own.m_aabbMax;
        auto meet = [&](Body& other, const btVector3& otherMin, const btVector3& otherMax) {
            if (&other == &trigger || !TestAabbAgainstAabb2(lo, hi, otherMin, otherMax)) return;
            // contactPairTest does not ask needsCollision itself, so the filter and the closed
            // form are applied here, and Bullet gets only the pairs that are still undecided.
            if (overlaps.needsCollision(other.object->getBroadphaseHandle()))
                bullet.contactPairTest(trigger.object.get(), other.object.get(), overlaps);
        };
        // With a trigger from x = 10 to 12 and a widest mover of 3, the search starts at movers
        // whose low x is 7, since one beginning further left ends before 10. It stops at the first
        // one that begins beyond 12.
        auto first = std::lower_bound(movers.begin(), movers.end(), lo.x() - widestMover,
                                      [](const Mover& m, float x) { return m.min.x() < x; });
        for (auto it = first; it != movers.end() && it->min.x() <= hi.x(); ++it)
            meet(*it->body, it->min, it->max);
        // Moving triggers are kept out of the sorted list and tried one by one; Overlaps::Pairs
        // then applies what the other side leaves out.
        if (trigger.collider->triggersWithTriggers)
            for (Body* other : movingTriggers) {
                const btBroadphaseProxy& proxy = *other->object->getBroadphaseHandle();
                meet(*other, proxy.m_aabbMin, proxy.m_aabbMax);
            }
    }

    /// Cuts an unbounded cast to where it leaves the box around everything (plus `pad`), so
    /// that Bullet's fractions keep their precision. Negative when the cast misses the box.
    float Reach(const Vec3& origin, const Vec3& direction, float maxDistance, float pad) const {
        if (bodies.empty()) return -1;
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        // The box grows by `pad`, room for the cast shape around its origin, and by 1 more, so
        // that a hit at its very edge is not cut off. With the highest x at 10 and a pad of 0.5,
        // an endless cast from x = 0 along +x ends at 11.5.
        const Vec3 mn = ToVec(lo) - Vec3(pad + 1), mx = ToVec(hi) + Vec3(pad + 1);
        float t0 = 0, t1 = maxDistance;
        for (int axis = 0; axis < 3; ++axis) {
            // Dividing by a component near zero would give a huge or undefined distance. Such a
            // cast hardly moves along this axis, so it misses if it starts outside, and otherwise
            // the axis sets no limit.
            if (std::abs(direction[axis]) < 1e-12f) {
                if (origin[axis] < mn[axis] || origin[axis] > mx[axis]) return -1;
                continue;
            }
            float a = (mn[axis] - origin[axis]) / direction[axis];
            float b = (mx[axis] - origin[axis]) / direction[axis];
            // For a negative direction the high side is met first, hence the swap. What lies
            // between t0 and t1 is inside the box on the axes seen so far. As t0 starts at 0, a
            // box wholly behind the origin, say with b = -3.5, pulls t1 below t0 and counts as
            // missed.
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return -1;
        }
        return t1;
    }
};

namespace {
// Defined down here because it needs Impl complete, and where Overlaps is declared Impl is only a
// name.
bool Overlaps::Receives(Collider& other) const {
    const auto [begin, end] = receivers->ReceiversOf(other);
    return begin != end;
}
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(&world), impl_(std::make_unique<Impl>()) {
    // Bullet's world starts with a default gravity of its own, which would otherwise hold until
    // the first SetGravity.
    impl_->bullet.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& body : impl_->bodies) {
        // Colliders and rigidbodies can outlive the physics, so their pointers to the bodies are
        // cleared. The objects leave Bullet's world here, before the bodies that own them are
        // freed with Impl.
        impl_->bullet.removeCollisionObject(body->object.get());
        body->collider->transform().Unwatch();
        body->collider->body_ = nullptr;
        if (body->rigidbody) body->rigidbody->body_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    // Creates the system on first use, whereas Find gives null in a world that has none.
    if (PhysicsWorld* found = world.GetSystem<PhysicsWorld>()) return *found;
    return world.AddSystem<PhysicsWorld>(world);
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    return world.GetSystem<PhysicsWorld>();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    impl_->bullet.setGravity(ToBt(gravity));
    // Bullet's own setGravity passes over sleeping bodies, so each falling body is told directly.
    // Those with useGravity off keep the zero gravity set in Add.
    for (auto& body : impl_->bodies)
        if (body->kind == BodyKind::Dynamic && body->rigidbody->useGravity)
            static_cast<btRigidBody*>(body->object.get())->setGravity(ToBt(gravity));
}

// --- membership ---------------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& collider) {
    // A collider has at most one body, so adding it again does nothing.
    if (collider.body_) return;
    const ShapePose pose = collider.pose();
    btCollisionShape* shape = collider.shape(pose.scale);
    if (!shape) return;  // nothing to collide with; the collider logged why

    auto body = std::make_unique<Body>();
    body->collider = &collider;
    body->ref = Ref<Collider>(collider);
    Rigidbody* rigidbody = collider.attachedRigidbody();
    // A rigidbody that is not active counts as none, which makes the collider static.
    if (rigidbody && !rigidbody->isActiveAndEnabled()) rigidbody = nullptr;
    // One collider at most gets the falling body, and it must sit on the rigidbody's own object.
    // Once body_ is set, further colliders of that rigidbody fail this test and become kinematic.
    const bool ownsBody = rigidbody && !rigidbody->isKinematic && !rigidbody->body_ &&
                          &rigidbody->gameObject() == &collider.gameObject() && !collider.isTrigger;
    if (ownsBody && shape->isConcave())
        log::Warning("Rigidbody on " + collider.gameObject().name() +
                     ": a mesh or height field cannot fall; it moves with its transform");

    int group, mask;
    if (ownsBody && !shape->isConcave()) {
        btVector3 inertia(0, 0, 0);
        // Bullet takes a mass of 0 to mean a body that cannot move, so the mass is held at 0.001
        // or more.
        const float mass = std::max(rigidbody->mass, 1e-3f);
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto* rb = new btRigidBody(info);
        // Gives back the velocity that Remove saved, so that a Refresh in mid-fall does not stop
        // the body.
        rb->setLinearVelocity(ToBt(rigidbody->velocity_));
        if (rigidbody->freezeRotation) rb->setAngularFactor(0);
        body->object.reset(rb);
        body->kind = BodyKind::Dynamic;
        body->rigidbody = rigidbody;
        rigidbody->body_ = rb;
        group = btBroadphaseProxy::DefaultFilter;
        mask = btBroadphaseProxy::AllFilter;
        ++impl_->dynamicCount;
    } else {
        body->object = std::make_unique<btCollisionObject>();
        body->object->setCollisionShape(shape);
        body->kind = rigidbody ? BodyKind::Kinematic : BodyKind::Static;
        // setCollisionFlags replaces all the flags, so the trigger flag further down is joined to
        // what is read back.
        body->object->setCollisionFlags(body->kind == BodyKind::Static
                                            ? btCollisionObject::CF_STATIC_OBJECT
                                            : btCollisionObject::CF_KINEMATIC_OBJECT);
        // Only falling bodies need contacts with these.
        group = body->kind == BodyKind::Static ? btBroadphaseProxy::StaticFilter
                                               : btBroadphaseProxy::KinematicFilter;
        mask = btBroadphaseProxy::DefaultFilter;
    }
    if (collider.isTrigger)
        body->object->setCollisionFlags(body->object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
    body->object->setUserPointer(&collider);
    body->object->setWorldTransform(ToBt(pose.position, pose.rotation));
    body->pose = pose;
    if (body->kind == BodyKind::Dynamic) {
        auto* rb = static_cast<btRigidBody*>(body->object.get());
        impl_->bullet.addRigidBody(rb, group, mask);
        // This must follow addRigidBody, which gives the body the world's gravity and would
        // overwrite an earlier zero. The flag keeps later changes of the world's gravity away from
        // the body.
        if (!rigidbody->useGravity) {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
    } else {
        impl_->bullet.addCollisionObject(body->object.get(), group, mask);
    }
    // Only after being added does the object have the broadphase handle that Regrid reads.
    impl_->Regrid(*body);
    collider.transform().Watch();
    // The new body becomes the head of its object's chain. The pointer holds when the unique_ptr
    // moves into `bodies`, since the Body itself stays where it is.
    Body*& onObject = impl_->ChainOn(collider.gameObject());
    body->nextOnObject = onObject;
    onObject = body.get();
    body->index = impl_->bodies.size();
    collider.body_ = body.get();
    impl_->bodies.push_back(std::move(body));
}

void PhysicsWorld::Remove(Collider& collider) {
    Body* body = collider.body_;
    if (!body) return;
    collider.body_ = nullptr;
    impl_->removedAny = true;
    // From here the body leaves each structure that holds its pointer. It must live until the
    // pop_back at the end, which frees it and its Bullet object.
    impl_->grid.Erase(*body);
    impl_->movingGrid.Erase(*body);
    if (body->movingGridBehind) std::erase(impl_->movingGridBehind, body);
    if (body->syncDeferred) std::erase(impl_->syncDeferred, body);
    if (body->kind == BodyKind::Dynamic) {
        // Keep the velocity for when the body comes back.
        auto* rb = static_cast<btRigidBody*>(body->object.get());
        body->rigidbody->velocity_ = ToVec(rb->getLinearVelocity());
        body->rigidbody->body_ = nullptr;
        impl_->bullet.removeRigidBody(rb);
        --impl_->dynamicCount;
    } else {
        impl_->bullet.removeCollisionObject(body->object.get());
    }
    collider.transform().Unwatch();
    // `link` is the place that holds the pointer, either the chain's head or an earlier body's
    // nextOnObject, so removing the first body needs no case of its own.
    for (Body** link = &impl_->ChainOn(collider.gameObject()); *link; link = &(*link)->nextOnObject)
        if (*link == body) {
            *link = body->nextOnObject;
            break;
        }
    auto& bodies = impl_->bodies;
    const std::size_t index = body->index;
    // The last body fills the gap, so no other element shifts, and its stored index has to follow.
    // Of five bodies, removing index 1 puts the one from index 4 into slot 1.
    if (index != bodies.size() - 1) {
        std::swap(bodies[index], bodies.back());
        bodies[index]->index = index;
    }
    bodies.pop_back();
}

void PhysicsWorld::Refresh(Rigidbody& rigidbody) {
    // All the colliders leave before the first comes back. Add gives out the falling body only
    // while rigidbody.body_ is null, which holds once its former owner has been removed.
    std::vector<Collider*> colliders =
        rigidbody.gameObject().GetComponentsInChildren<Collider>(true);
    for (Collider* c : colliders)
        Remove(*c);
    // Colliders on their way out (the whole object being destroyed) stay out.
    for (Collider* c : colliders)
        if (c->isActiveAndEnabled() && !c->isBeingDestroyed()) Add(*c);
}

// --- stepping -----------------------------------------------------------------------------------

void PhysicsWorld::SetColliderPosition(Collider& collider, const Vec3& position) {
    // Only the transform moves here; the body follows at the next sync.
    collider.transform().SetPosition(position);
}

void PhysicsWorld::SyncTransforms() {
    // With no collider named to stay behind, this also places the bodies that GatherCandidates had
    // put off.
    impl_->Sync(*world_);
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& m = *impl_;
    SyncTransforms();
    // Without a falling body there is nothing to integrate, and the step goes straight on to the
    // triggers.
    if (m.dynamicCount > 0 && dt > 0) {
        for (auto& body : m.bodies) {
            if (body->kind != BodyKind::Dynamic) continue;
            Rigidbody& rb = *body->rigidbody;
            auto* bt = static_cast<btRigidBody*>(body->object.get());
            // Impulses and forces wait in the rigidbody until a step uses them up. The body is
            // woken first, because Bullet does not integrate sleeping ones.
            if (rb.pendingImpulse_ != Vec3(0)) {
                bt->activate(true);
                bt->applyCentralImpulse(ToBt(rb.pendingImpulse_));
            }
            if (rb.pendingForce_ != Vec3(0)) {
                bt->activate(true);
                bt->applyCentralForce(ToBt(rb.pendingForce_));
            }
            rb.pendingImpulse_ = rb.pendingForce_ = Vec3(0);
        }
        // With 0 sub-steps allowed, Bullet takes dt as a single step of that length instead of
        // cutting it into fixed pieces.
        m.bullet.stepSimulation(dt, 0);
        // Write the integrated poses back to the transforms.
        for (std::size_t i = 0; i < m.bodies.size(); ++i) {
            Body& body = *m.bodies[i];
            if (body.kind != BodyKind::Dynamic) continue;
            const btTransform& t = body.object->getWorldTransform();
            const Quat rotation = ToQuat(t.getRotation());
            Collider& c = *body.collider;
            // Bullet's origin is that of the shape, not of the game object. With a shape origin of
            // (0, 1, 0), scale 2 and no rotation the offset is (0, 2, 0), so a body at height 5
            // puts the transform at height 3.
            const Vec3 origin = rotation * (c.ShapeOrigin() * body.pose.scale);
            c.transform().SetPositionAndRotation(ToVec(t.getOrigin()) - origin, rotation);
            // Keeping the pose as the collider now reports it makes the next sync find this body
            // in place. Otherwise its own written-back transform would have it placed again, and
            // woken, at each step.
            body.pose = c.pose();
            m.Regrid(body);
        }
        // Writing a transform carries its children along, so bodies on them are brought up to date
        // before triggers are tested.
        SyncTransforms();
    }

    // Trigger pairs of this step, in a stable order; a pair nobody takes calls for is left out.
    using Phase = Impl::Phase;
    // A new number voids the ranges cached by ReceiversOf, which point into the list cleared just
    // below.
    ++m.triggerStep;
    m.calls.clear();
    m.receivers.clear();
    // Triggers in address order, each one's partners in address order: the pairs come out
    // sorted without sorting them all. Of two triggers, the lower one keeps their pair.
    m.triggers.clear();
    for (auto& body : m.bodies)
        if (body->collider->isTrigger) m.triggers.push_back(body.get());
    std::sort(m.triggers.begin(), m.triggers.end(),
              [](const Body* x, const Body* y) { return x->collider < y->collider; });
    std::vector<Impl::Pair>& pairs = m.pairs;
    pairs.clear();
    if (!m.triggers.empty()) m.GatherMovers();
    for (Body* body : m.triggers) {
        Collider* self = body->collider;
        // With the trigger's own object as `self`, it never pairs with itself, and contact reports
        // can tell which side is the other.
        Filter filter{LayerMask::Everything(), self->triggersWithTriggers, body->object.get()};
        m.touching.clear();
        Overlaps overlaps(filter, {});
        overlaps.all = &m.touching;
        overlaps.probe = PrimitiveOf(*body->object);
        overlaps.trigger = self;
        overlaps.triggerStatic = body->kind == BodyKind::Static;
        const auto [begin, end] = m.ReceiversOf(*self);
        // When nobody listens on the trigger's side, a partner without listeners is dropped as
        // well, before its geometry is tested.
        if (begin == end) overlaps.receivers = &m;
        // MeetMovers knows only bodies that are not static, so a trigger that wants static ones
        // has to search Bullet's whole tree.
        if (self->triggersWithStatic)
            m.bullet.contactTest(body->object.get(), overlaps);
        else
            m.MeetMovers(*body, overlaps);
        std::sort(m.touching.begin(), m.touching.end());
        const Ref<Collider> selfRef(self);
        // Two triggers find each other in both of their turns, and keeping the pair only where
        // `self` is lower leaves one copy. A solid collider never has a turn of its own, so its
        // pair is kept at once.
        for (Collider* other : m.touching)
            if (!other->isTrigger || self < other)
                pairs.push_back({self, other, selfRef, Ref<Collider>(other)});
    }

    auto call = [&m](Phase phase, const Impl::Pair& p) {
        const auto [beginA, endA] = m.ReceiversOf(*p.a);
        const auto [beginB, endB] = m.ReceiversOf(*p.b);
        m.calls.push_back({phase, p.a, p.b, beginA, endA, beginB, endB});
    };
    // Read and reset together before any callback runs, so that removals made by the callbacks
    // count for the next step.
    const bool removedAny = std::exchange(m.removedAny, false);
    auto alive = [removedAny](const Impl::Pair& p) {
        // A stored address can only be stale after a removal, so the refs are followed just then.
        return !removedAny || (p.refA.Get() == p.a && p.refB.Get() == p.b);
    };
    // Both lists are sorted: one walk pairs them up. Exits follow the pairs of this step.
    m.exits.clear();
    std::size_t j = 0;
    // With last pairs P1, P2, P4 and present pairs P2, P3, the walk sends P1 to the exits, P2
    // stays and P3 enters; the loop after this one sends P4 to the exits.
    for (const auto& pair : pairs) {
        for (; j < m.lastPairs.size() && m.lastPairs[j] < pair; ++j)
            m.exits.push_back(j);
        const bool before =
            j < m.lastPairs.size() && m.lastPairs[j].SameAs(pair) && alive(m.lastPairs[j]);
        // Equal addresses with refs that no longer match mean that another collider sits where the
        // old one was. The new pair then enters instead of staying, and the old one is listed as
        // an exit, which the alive test below drops.
        if (j < m.lastPairs.size() && m.lastPairs[j].SameAs(pair) && !before) m.exits.push_back(j);
        if (j < m.lastPairs.size() && m.lastPairs[j].SameAs(pair)) ++j;
        call(before ? Phase::Stay : Phase::Enter, pair);
    }
    for (; j < m.lastPairs.size(); ++j)
        m.exits.push_back(j);
    for (const std::size_t k : m.exits)
        if (alive(m.lastPairs[k])) call(Phase::Exit, m.lastPairs[k]);
    // The present pairs become the last ones, and the former list keeps its memory for the next
    // step to fill.
    std::swap(m.lastPairs, m.pairs);

    // Callbacks may move, disable or destroy anything. Destruction waits for the end of the
    // frame, so the colliders and receivers found here stay valid through the step; a
    // receiver disabled meanwhile hears no more.
    auto deliver = [&m](Phase phase, Collider& other, uint32_t begin, uint32_t end) {
        const uint8_t wanted = phase == Phase::Enter  ? Component::kTriggerEnter
                               : phase == Phase::Stay ? Component::kTriggerStay
                                                      : Component::kTriggerExit;
        for (uint32_t i = begin; i < end; ++i) {
            Component* c = m.receivers[i];
            // A component is listed if it takes trigger calls of any kind, so its bits are checked
            // again for this phase.
            if (!(c->triggerCalls() & wanted) || !c->isActiveAndEnabled()) continue;
            switch (phase) {
                case Phase::Enter:
                    c->OnTriggerEnter(other);
                    break;
                case Phase::Stay:
                    c->OnTriggerStay(other);
                    break;
                case Phase::Exit:
                    c->OnTriggerExit(other);
                    break;
            }
        }
    };
    // Every call was gathered before the first is made, so moving or disabling something in a
    // callback does not change which pairs are reported. Each side hears of the other: the
    // receivers of `a` get `b`, and those of `b` get `a`.
    for (const auto& c : m.calls) {
        deliver(c.phase, *c.b, c.beginA, c.endA);
        deliver(c.phase, *c.a, c.beginB, c.endB);
    }
}

// --- casts --------------------------------------------------------------------------------------

namespace {
// UseGlobal falls back on the world's setting, while Collide takes triggers whatever that setting
// is.
bool TriggersOn(QueryTriggerInteraction q, bool global) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && global);
}
}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, LayerMask mask,
                                                QueryTriggerInteraction triggers) {
    const Vec3 dir = math::Normalized(direction);
    // Written as a negated comparison so that a NaN distance fails along with negative ones.
    // Infinity passes and is cut to a finite length by Reach.
    if (dir == Vec3(0) || !Usable(origin) || !(maxDistance >= 0)) return std::nullopt;
    SyncTransforms();
    const float reach = impl_->Reach(origin, dir, maxDistance, 0);
    if (reach < 0) return std::nullopt;
    const Filter filter{mask, TriggersOn(triggers, queriesHitTriggers)};
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    ClosestRay callback(filter, from, to);
    impl_->bullet.rayTest(from, to, callback);
    if (!callback.collider) return std::nullopt;
    RaycastHit hit = callback.hit;
    // Fractions are of the shortened ray, so `reach` scales them and not maxDistance: a fraction
    // of 0.25 with a reach of 20 is a distance of 5.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = math::Normalized(hit.normal);
    hit.collider = Ref<Collider>(callback.collider);
    return hit;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                             std::vector<RaycastHit>& hits, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction triggers) {
    hits.clear();
    const Vec3 dir = math::Normalized(direction);
    if (dir == Vec3(0) || !Usable(origin) || !(maxDistance >= 0)) return 0;
    SyncTransforms();
    const float reach = impl_->Reach(origin, dir, maxDistance, 0);
    if (reach < 0) return 0;
    const Filter filter{mask, TriggersOn(triggers, queriesHitTriggers)};
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    AllRays callback(filter, from, to);
    impl_->bullet.rayTest(from, to, callback);
    for (const auto& e : callback.entries) {
        RaycastHit hit;
        hit.distance = e.fraction * reach;
        hit.point = origin + dir * hit.distance;
        hit.normal = math::Normalized(e.normal);
        hit.collider = Ref<Collider>(e.collider);
        hit.triangleIndex = e.triangle;
        hits.push_back(hit);
    }
    // Entries arrive in the order of the broadphase walk, which says nothing about distance.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, LayerMask mask,
                                                 QueryTriggerInteraction triggers) {
    // The difference serves as the direction and its length as the limit. When both points
    // coincide the direction is zero, and Raycast reports nothing.
    return Raycast(start, end - start, math::Distance(start, end), mask, triggers);
}

int PhysicsWorld::LinecastAll(const Vec3& start, const Vec3& end, std::vector<RaycastHit>& hits,
                              LayerMask mask, QueryTriggerInteraction triggers) {
    return RaycastAll(start, end - start, hits, math::Distance(start, end), mask, triggers);
}

namespace {

/// Runs a sweep of `shape` (at rotation `rotation`, centred at `origin`) along `dir`.
int SweepShape(PhysicsWorld::Impl& m, const btConvexShape& shape, const Vec3& origin,
               const Quat& rotation, const Vec3& direction, float maxDistance, float pad,
               const Filter& filter, bool all, std::vector<RaycastHit>& hits) {
    // Emptied first, so that an early return of 0 leaves no old hits with the caller. Nothing is
    // synced here; the public casts do that before they call.
    hits.clear();
    const Vec3 dir = math::Normalized(direction);
    if (dir == Vec3(0) || !Usable(origin) || !(maxDistance >= 0)) return 0;
    const float reach = m.Reach(origin, dir, maxDistance, pad);
    if (reach < 0) return 0;
    Sweep callback(filter, dir, reach, all);
    const btQuaternion q = ToBt(rotation);
    // When the shape reduces to a Capsule primitive, Sweep can settle many colliders itself. The
    // primitive is taken at the start of the sweep, and the motion is supplied separately.
    if (const Primitive cast = PrimitiveOf(shape, btTransform(q, ToBt(origin)));
        cast.kind == Primitive::Kind::Capsule)
        callback.cast = cast;
    m.bullet.convexSweepTest(&shape, btTransform(q, ToBt(origin)),
                             btTransform(q, ToBt(origin + dir * reach)), callback, 0);
    for (const auto& e : callback.entries) {
        RaycastHit hit;
        hit.distance = e.fraction * reach;
        // The contact lies on the surface of the swept shape and not on the path of its centre, so
        // unlike a ray's point it cannot be worked out from the distance.
        hit.point = e.point;
        hit.normal = e.normal;
        hit.collider = Ref<Collider>(e.collider);
        hit.triangleIndex = e.triangle;
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

// Bullet's capsule lies along its own y axis, and its height is the distance between the cap
// centres. The points (0, 0, 0) and (0, 0, 2) give the centre (0, 0, 1), a length of 2 and a turn
// from up to +z.
void CapsuleFrame(const Vec3& p1, const Vec3& p2, Vec3& centre, Quat& rotation, float& length) {
    centre = (p1 + p2) * 0.5f;
    length = math::Distance(p1, p2);
    // Points that nearly coincide give no usable direction; the capsule is then as good as a
    // sphere, and any rotation would do.
    rotation = length > 1e-6f ? math::FromToRotation(vec3::up, p2 - p1) : quat::identity;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius,
                                                   const Vec3& direction, float maxDistance,
                                                   LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    SyncTransforms();
    // A negative radius counts by its magnitude, here and in the pad.
    const btSphereShape sphere(std::abs(radius));
    std::vector<RaycastHit> hits;
    const Filter filter{mask, TriggersOn(triggers, queriesHitTriggers)};
    if (SweepShape(*impl_, sphere, origin, quat::identity, direction, maxDistance, std::abs(radius),
                   filter, false, hits) == 0)
        return std::nullopt;
    // With `all` false the sweep keeps at most one entry, so the front one is the nearest.
    return hits.front();
}

int PhysicsWorld::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                std::vector<RaycastHit>& hits, float maxDistance, LayerMask mask,
                                QueryTriggerInteraction triggers) {
    SyncTransforms();
    const btSphereShape sphere(std::abs(radius));
    const Filter filter{mask, TriggersOn(triggers, queriesHitTriggers)};
    return SweepShape(*impl_, sphere, origin, quat::identity, direction, maxDistance,
                      std::abs(radius), filter, true, hits);
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2,
                                                    float radius, const Vec3& direction,
                                                    float maxDistance, LayerMask mask,
                                                    QueryTriggerInteraction triggers) {
    SyncTransforms();
    Vec3 centre;
    Quat rotation;
    float length;
    CapsuleFrame(point1, point2, centre, rotation, length);
    const btCapsuleShape capsule(std::abs(radius), length);
    std::vector<RaycastHit> hits;
    const Filter filter{mask, TriggersOn(triggers, queriesHitTriggers)};
    // The pad must cover the capsule's extent around its centre, which is the radius plus half the
    // length. A radius of 0.5 and a length of 1 extend 1.0 and get 1.5, so the box is never cut
    // too tight.
    if (SweepShape(*impl_, capsule, centre, rotation, direction, maxDistance,
                   std::abs(radius) + length, filter, false, hits) == 0)
        return std::nullopt;
    return hits.front();
}

int PhysicsWorld::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius,
                                 const Vec3& direction, std::vector<RaycastHit>& hits,
                                 float maxDistance, LayerMask mask,
                                 QueryTriggerInteraction triggers) {
    SyncTransforms();
    Vec3 centre;
    Quat rotation;
    float length;
    CapsuleFrame(point1, point2, centre, rotation, length);
    const btCapsuleShape capsule(std::abs(radius), length);
    const Filter filter{mask, TriggersOn(triggers, queriesHitTriggers)};
    return SweepShape(*impl_, capsule, centre, rotation, direction, maxDistance,
                      std::abs(radius) + length, filter, true, hits);
}

// --- overlaps
// -------------------------------------------------------------------------------------

namespace {
int Overlap(PhysicsWorld::Impl& m, btCollisionShape& shape, const Vec3& centre,
            const Quat& rotation, std::span<Collider*> results, LayerMask mask, bool triggers) {
    if (!Usable(centre)) return 0;
    // The probe lives on the stack and never joins the world. It has no collider behind it, so
    // naming it as the filter's `self` is what lets a contact report find the other side.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(centre, rotation));
    const Filter filter{mask, triggers, &probe};
    Overlaps callback(filter, results);
    callback.probe = PrimitiveOf(probe);
    m.bullet.contactTest(&probe, callback);
    // The count never exceeds the span's size, so a full span may mean that more colliders
    // overlapped than were stored.
    return callback.count;
}
}  // namespace

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                             std::span<Collider*> results, const Quat& rotation, LayerMask mask,
                             QueryTriggerInteraction triggers) {
    SyncTransforms();
    btBoxShape box(ToBt(glm::abs(halfExtents)));
    box.setMargin(0);
    return Overlap(*impl_, box, center, rotation, results, mask,
                   TriggersOn(triggers, queriesHitTriggers));
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::span<Collider*> results,
                                LayerMask mask, QueryTriggerInteraction triggers) {
    SyncTransforms();
    btSphereShape sphere(std::abs(radius));
    return Overlap(*impl_, sphere, center, quat::identity, results, mask,
                   TriggersOn(triggers, queriesHitTriggers));
}

int PhysicsWorld::OverlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                 std::span<Collider*> results, LayerMask mask,
                                 QueryTriggerInteraction triggers) {
    SyncTransforms();
    Vec3 centre;
    Quat rotation;
    float length;
    CapsuleFrame(point1, point2, centre, rotation, length);
    btCapsuleShape capsule(std::abs(radius), length);
    return Overlap(*impl_, capsule, centre, rotation, results, mask,
                   TriggersOn(triggers, queriesHitTriggers));
}

// --- candidates for closed-form queries ------------------------------------------------------

namespace {
/// Calls `visit(collider, body, boxMin, boxMax)` for each collider the filter takes whose
/// broadphase box meets the box from `min` to `max`; `body` is null when Bullet's tree
/// answered (the collider knows it).
template <class Visit>
void ForEachInBounds(PhysicsWorld::Impl& m, const Vec3& min, const Vec3& max, const Filter& filter,
                     Visit&& visit, bool movingOnly = false) {
    // The moving grid lags behind the bodies, so it has to catch up before it is read.
    if (movingOnly) m.CatchUpMovingGrid();
    BodyGrid& grid = movingOnly ? m.movingGrid : m.grid;
    // The grid does not answer for every box. When it declines, Bullet's tree below is walked with
    // the same filter and visitor.
    if (grid.Answers(min, max)) {
        const std::vector<BodyGrid::Item>& near = grid.Near(min, max);
        // Each item leads through its body to its collider: both asked for at once.
        for (const BodyGrid::Item& item : near)
            PrefetchQueried(*item.body);
        // The start of a collider holds its game object and trigger flag.
        for (const BodyGrid::Item& item : near)
            Prefetch(item.body->collider, 128);
        for (const BodyGrid::Item& item : near)
            if (Collider* collider = filter.Accept(*item.body))
                visit(*collider, item.body, item.min, item.max);
        return;
    }
    struct Callback : btBroadphaseAabbCallback {
        const Filter& filter;
        Visit& visit;
        Callback(const Filter& f, Visit& v) : filter(f), visit(v) {}
        bool movingOnly = false;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // The tree holds static and moving bodies together, so static ones are passed over to
            // match what the moving grid would give.
            if (movingOnly && (object->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT))
                return true;
            if (Collider* collider = filter.Accept(object))
                visit(*collider, nullptr, ToVec(proxy->m_aabbMin), ToVec(proxy->m_aabbMax));
            return true;
        }
    } callback(filter, visit);
    callback.movingOnly = movingOnly;
    m.broadphase.aabbTest(ToBt(min), ToBt(max), callback);
}
}  // namespace

int PhysicsWorld::OverlapBounds(const Vec3& min, const Vec3& max, std::span<Collider*> results,
                                LayerMask mask, QueryTriggerInteraction triggers, BodiesOf bodies) {
    SyncTransforms();
    std::size_t count = 0;
    // Only boxes are compared, so a collider can be reported although its shape itself stays clear
    // of the bounds.
    ForEachInBounds(
        *impl_, min, max, {mask, TriggersOn(triggers, queriesHitTriggers)},
        [&](Collider& collider, const Body*, const Vec3&, const Vec3&) {
            if (count < results.size()) results[count++] = &collider;
        },
        bodies == BodiesOf::RigidbodiesOnly);
    return static_cast<int>(count);
}

void PhysicsWorld::GatherCandidates(const Vec3& min, const Vec3& max, LayerMask mask,
                                    QueryTriggerInteraction triggers, const Collider* ignore,
                                    std::vector<Candidate>& out) {
    out.clear();
    // The ignored collider's body may stay at its old place in Bullet, which spares a placement
    // between queries. Its box can therefore be out of date, and the visitor below leaves it out
    // by address.
    impl_->Sync(*world_, ignore);
    ForEachInBounds(
        *impl_, min, max, {mask, TriggersOn(triggers, queriesHitTriggers)},
        [&](Collider& collider, const Body* found, const Vec3& boxMin, const Vec3& boxMax) {
            if (&collider == ignore) return;
            // The tree route passes no body, but a collider it found is in the physics and so has
            // one of its own.
            const Body& body = found ? *found : *collider.body_;
            out.push_back(
                {&collider, body.primitive, boxMin, boxMax, body.boundCentre, body.boundRadius});
        });
}

// --- penetration
// ----------------------------------------------------------------------------------

std::optional<Penetration> PhysicsWorld::ComputePenetration(
    const Collider& a, const Vec3& positionA, const Quat& rotationA, const Collider& b,
    const Vec3& positionB, const Quat& rotationB) {
    // Positions and rotations come from the caller, so a pose can be tried without moving
    // anything. Only the scales are read from the colliders themselves.
    const Vec3 scaleA = a.pose().scale, scaleB = b.pose().scale;
    btCollisionShape* shapeA = a.shape(scaleA);
    btCollisionShape* shapeB = b.shape(scaleB);
    if (!shapeA || !shapeB) return std::nullopt;
    const Quat rotA = math::Normalized(rotationA), rotB = math::Normalized(rotationB);
    // The given position is the object's; the scaled and rotated shape origin leads from there to
    // where Bullet's shape belongs.
    const Vec3 originA = positionA + rotA * (a.ShapeOrigin() * scaleA);
    const Vec3 originB = positionB + rotB * (b.ShapeOrigin() * scaleB);
    if (const auto known = ClosedFormPenetration(PrimitiveOf(*shapeA, ToBt(originA, rotA)),
                                                 PrimitiveOf(*shapeB, ToBt(originB, rotB))))
        return *known;
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(shapeA);
    objectB.setCollisionShape(shapeB);
    objectB.setWorldTransform(ToBt(originB, rotB));

    // A concave collider reports one contact per triangle; pushing out of the deepest one and
    // looking again merges them into one vector instead of adding them up.
    constexpr int iterations = 8;
    constexpr float kSlop = 1e-5f;
    Vec3 moved{0, 0, 0};
    for (int i = 0; i < iterations; ++i) {
        // Only A is moved. Each round tests it where the earlier pushes have brought it, for at
        // most eight rounds.
        objectA.setWorldTransform(ToBt(originA + moved, rotA));
        detail::DeepestContact contacts;
        contacts.first = &objectA;
        impl_->bullet.contactPairTest(&objectA, &objectB, contacts);
        // A depth within the slop counts as free, and a zero normal shows no way out, so either
        // ends the search.
        if (contacts.deepest <= kSlop || contacts.normal.length2() == 0) break;
        moved += math::Normalized(ToVec(contacts.normal)) * contacts.deepest;
    }
    const float distance = math::Magnitude(moved);
    if (distance <= kSlop) return std::nullopt;
    // Pushes add up as vectors, so the result is the straight way from start to end, not the sum
    // of the depths. With `moved` at (0, 0.3, 0.4) the distance is 0.5 and the direction (0, 0.6,
    // 0.8).
    return Penetration{moved / distance, distance};
}

}  // namespace survival
