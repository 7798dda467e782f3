// Private to engine/physics: the records that tie components to Bullet objects, and the
// system's state. Only the physics .cpp files include this.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/physics/bullet_includes.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"

namespace engine::physics_detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 toVec(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())}.normalized();
}

/// Bullet's world, whose step makes again the bounding box of every moving object but not of a
/// static collider: that one's box is made when it is added to the world and whenever it is
/// placed again (placeStandalone), so a step costs what moves, not what the island holds.
class StepWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // A kinematic body carries the static flag too (Bullet sets it with zero mass).
            if (o->isStaticObject() && !o->isKinematicObject()) continue;
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        }
    }
};

/// What a collider's shape is made of, as authored (before the object's scale).
struct ShapeParams {
    Collider::Shape shape = Collider::Shape::Box;
    bool trigger = false;
    Vec3 center;
    Vec3 size;
    float radius = 0;
    float height = 0;
    int direction = 1;
    bool operator==(const ShapeParams&) const = default;
};
ShapeParams paramsOf(const Collider& c);

/// Shape measures after scaling: box half extents, sphere / capsule radius, capsule half
/// segment (centre to the centre of a cap) along `axis` (0..2) of the object.
struct ShapeDims {
    Vec3 halfExtents;
    float radius = 0;
    float halfSegment = 0;
    int axis = 1;
};
ShapeDims dimsOf(const ShapeParams& p, Vec3 lossyScale);

/// A collider's shape placed in the world, for queries.
struct WorldShape {
    Collider::Shape shape = Collider::Shape::Box;
    Vec3 centre;
    Quat rotation;
    ShapeDims dims;
    Vec3 axis;  // capsule axis in world space (unit)
    Vec3 aabbMin, aabbMax;
};
WorldShape worldShapeOf(const Collider& c, const ShapeParams& p);
bool sphereOverlaps(const WorldShape& s, Vec3 centre, float radius);
/// `direction` is a unit vector. Shapes that contain the origin are not hit.
bool rayHits(const WorldShape& s, Vec3 origin, Vec3 direction, float maxDistance, float& t,
             Vec3& normal);

struct BodyRec;
struct ColliderRec;

/// User pointer of every Bullet collision object.
struct ProxyRec {
    BodyRec* body = nullptr;        // the rigidbody that owns the object (null: static)
    ColliderRec* single = nullptr;  // the collider of a one-collider object; null for a body
};

struct ColliderRec {
    PhysicsSystem::Impl* sys = nullptr;
    Collider* collider = nullptr;
    Ref<Collider> ref;
    uint64_t id = 0;
    int layer = 0;
    bool trigger = false;
    BodyRec* owner = nullptr;
    Ref<Rigidbody> lastOwner;  // kept for the exit reports of a removed collider
    bool removed = false;

    // Bullet: the shape is a child of the owner's compound, or the shape of `object` (static
    // colliders and triggers).
    ProxyRec proxy;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool built = false;
    ShapeParams builtParams;
    Vec3 builtScale;
    uint32_t syncedVersion = 0;
    btTransform childTransform;  // in the owner's compound

    // Queries.
    WorldShape query;
    ShapeParams queryParams;
    uint32_t queryVersion = 0;
    bool queryValid = false;
};

struct BodyRec {
    PhysicsSystem::Impl* sys = nullptr;
    Rigidbody* rb = nullptr;
    Ref<Rigidbody> ref;
    ProxyRec proxy;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> children;  // compound child i = children[i], by collider order
    bool inWorld = false;
    bool dirty = true;
    uint32_t writtenVersion = 0;
    /// The pose the last write-back gave the object (valid once `written`).
    bool written = false;
    Vec3 writtenPosition;
    Quat writtenRotation;
    float appliedMass = -1;
    bool kinematic = false;
    bool appliedGravity = true;
    RigidbodyConstraints appliedConstraints = RigidbodyConstraints::None;
    Vec3 linearFactor{1, 1, 1};
    Vec3 angularFactor{1, 1, 1};
    Vec3 preVelocity;
};

/// Two colliders touching (a before b in collider order).
struct Pair {
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool trigger = false;
    Vec3 point;
    Vec3 normal;            // from b toward a
    Vec3 relativeVelocity;  // b's velocity minus a's
    float distance = 0;
    int count = 1;
};

enum class Phase : uint8_t { Enter, Stay, Exit };

struct Event {
    Phase phase;
    Pair pair;
};

struct PairFilter : btOverlapFilterCallback {
    PhysicsSystem::Impl* sys = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace engine::physics_detail

namespace engine {

struct PhysicsSystem::Impl {
    using ColliderRec = physics_detail::ColliderRec;
    using BodyRec = physics_detail::BodyRec;
    using ProxyRec = physics_detail::ProxyRec;
    using Pair = physics_detail::Pair;
    using Event = physics_detail::Event;
    using Phase = physics_detail::Phase;

    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::StepWorld world;
    physics_detail::PairFilter filter;

    Vec3 gravity{0, -9.81f, 0};
    std::array<uint32_t, 32> matrix;
    bool filtersDirty = false;
    bool ownersDirty = false;
    bool settingsApplied = false;
    bool delivering = false;
    bool ending_ = false;    // delivering the exits of a removed collider
    bool unloading = false;  // the scene is being unloaded

    std::vector<ColliderRec*> colliders;  // registered, by collider order
    std::vector<BodyRec*> bodies;         // registered, by registration order
    std::vector<Pair> points;             // per contact point, this tick
    std::vector<Pair> current;            // per collider pair, this tick
    std::vector<Pair> previous;           // per collider pair, last tick
    std::vector<Pair> ending;
    std::vector<Event> events;
    std::vector<ColliderRec*> deferred;  // removed while reports were delivered

    bool layersCollide(int a, int b) const;
    bool mayPair(const ProxyRec& a, const ProxyRec& b) const;

    // Registration.
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool report);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    BodyRec* findOwner(const Collider& c) const;

    // Before the step.
    void sync(float dt);
    void syncCollider(ColliderRec& r);
    void syncBody(BodyRec& b, float dt);
    void detach(ColliderRec& r);
    void attach(ColliderRec& r);
    void buildShape(ColliderRec& r);
    void placeStandalone(ColliderRec& r, bool teleport);
    btTransform childTransform(const ColliderRec& r, const BodyRec& b) const;
    void takeOutOfWorld(BodyRec& b);
    void rebuildBody(BodyRec& b);
    void applyMass(BodyRec& b);
    void applyGravity(BodyRec& b);
    void applyConstraints(BodyRec& b);
    void readdAll();

    // After the step.
    void writeBack();
    void collectPairs();
    void deliverReports();
    void deliver(Phase phase, const Pair& p);
    void finishRemoval(ColliderRec* r, bool report);
    void flushDeferred(bool report);
    void endPairs(ColliderRec* r, bool report);
    Vec3 velocityOf(const ColliderRec& r) const;

    // Queries.
    const physics_detail::WorldShape& queryShape(ColliderRec& r);
};

}  // namespace engine
