// Rigid-body physics on Bullet: rigidbodies, box / sphere / capsule colliders, trigger and
// contact reports, a 32x32 layer collision matrix, and overlap / ray queries.
//
// Rules:
// - A collider uses the nearest enabled Rigidbody on its object or an ancestor; all the solid
//   colliders of one rigidbody form one compound body. A collider without a rigidbody is static.
// - The world scale of a collider's object scales its shape (a sphere by the largest axis, a
//   capsule's radius by the largest of the two cross axes).
// - Contacts are reported when at least one side is a dynamic (non-kinematic) rigidbody.
//   Triggers are reported when at least one side has a rigidbody (dynamic or kinematic); two
//   static colliders never report. Both rules and the layer matrix are applied before Bullet
//   pairs the shapes.
// - Reports are delivered during the physics tick, after the step, sorted by the creation order
//   of the two colliders, to every component (enabled or not) on each collider's object and on
//   its rigidbody's object when that is a different object. Enter comes once, stay on every
//   tick the pair touches (the tick of the enter included, after it), exit once.
// - When a collider is removed (disabled, its object deactivated or destroyed) its pairs end at
//   once: the other side gets the exit; the removed side gets it too unless its object is
//   inactive or being destroyed. If that happens while reports are being delivered, the removal
//   waits until the delivery of the tick's reports is done; otherwise the exits come at the
//   moment of removal (for a destroyed object, at the end of the frame). While a scene unloads,
//   only objects kept across loads hear these exits.
// - Touching is judged at the placements the step starts from (after the components' physics
//   ticks). A body's centre of mass is its object's origin.
// - Dynamic bodies never sleep. A dynamic body whose object game code moves (position or
//   rotation) is teleported there before the next step, keeping its velocity.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
}  // namespace physics_detail

class PhysicsSystem;
class Rigidbody;
class PhysicsSettings;

enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr bool hasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (uint32_t(set) & uint32_t(flags)) != 0;
}

/// How addForce / addTorque read their argument.
enum class ForceMode : uint8_t {
    Force,           // newtons, over the next tick
    Acceleration,    // m/s^2 (mass ignored), over the next tick
    Impulse,         // N*s, at once
    VelocityChange,  // m/s (mass ignored), at once
};

enum class QueryTriggers : uint8_t { Collide, Ignore };

/// A contact report, seen from the receiving side.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    SceneObject* object = nullptr;     // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other collider's rigidbody (null when static)
    Collider* thisCollider = nullptr;  // the receiving side's collider
    Vec3 point;                        // mean of the contact points
    Vec3 normal;                       // unit, from the other collider toward this one
    /// The other side's velocity minus this side's, as they were before the step. On exit,
    /// the values of the last tick the pair touched.
    Vec3 relativeVelocity;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// --- the system ---------------------------------------------------------------------------------

class PhysicsSystem : public WorldSystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    void setGravity(Vec3 gravity);
    Vec3 gravity() const;
    /// Whether colliders on layers a and b touch and trigger each other (default: all do).
    void setLayerCollision(int a, int b, bool collide);
    bool layerCollision(int a, int b) const;
    /// Gravity and ignored layer pairs (pairs it does not list are left as they are).
    void applySettings(const PhysicsSettings& settings);

    /// Colliders (triggers included unless `triggers` is Ignore) on layers in `mask` that touch
    /// or overlap the sphere, in collider creation order. Writes at most `capacity` of them to
    /// `results` and returns how many it wrote. The test is exact for every shape. Shapes are
    /// taken at their objects' current placement.
    int overlapSphere(Vec3 centre, float radius, Collider** results, int capacity,
                      LayerMask mask = LayerMask::all(),
                      QueryTriggers triggers = QueryTriggers::Collide);
    /// Nearest collider hit by the ray within maxDistance. Colliders that contain the origin
    /// are not hit. Triggers are hit unless `triggers` is Ignore.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Collide);

    /// Colliders and rigidbodies currently registered (for diagnostics and tests).
    int colliderCount() const;
    int bodyCount() const;

    void fixedStep(float dt) override;
    void onComponentDestroyed(Component& component) override;
    void onSceneUnload() override;
    void onSceneBuilt() override;

    // Called by the components.
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);

    struct Impl;

  private:
    friend class Collider;
    std::unique_ptr<Impl> impl_;
};

// --- components ---------------------------------------------------------------------------------

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass = 1.0f;
    /// Linear and angular damping: each tick v *= 1 / (1 + drag * dt).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// Radians per second.
    float maxAngularVelocity = 7.0f;
    bool useGravity = true;
    /// Moved only by game code (its object's placement, movePosition / moveRotation); pushes
    /// dynamic bodies but is not pushed.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Radians per second, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Accumulated and applied at the next physics tick.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Applied on every tick until changed.
    void setConstantForce(Vec3 force) { constantForce_ = force; }
    void setConstantTorque(Vec3 torque) { constantTorque_ = torque; }
    Vec3 constantForce() const { return constantForce_; }
    Vec3 constantTorque() const { return constantTorque_; }
    /// Kinematic bodies travel there during the next step (pushing what is in the way) and the
    /// object is placed there after it; a dynamic body is teleported there.
    void movePosition(Vec3 position);
    void moveRotation(Quat rotation);
    /// The body's placement (its object's when the body is not simulated).
    Vec3 position() const;
    Quat rotation() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct PhysicsSystem::Impl;
    physics_detail::BodyRec* rec_ = nullptr;
    PhysicsSystem* system_ = nullptr;
    Vec3 velocity_;
    Vec3 angularVelocity_;
    Vec3 force_;
    Vec3 impulse_;
    Vec3 torque_;
    Vec3 torqueImpulse_;
    Vec3 angularDelta_;
    Vec3 angularAcceleration_;
    Vec3 constantForce_;
    Vec3 constantTorque_;
    Vec3 movePosition_;
    Quat moveRotation_;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
};

class Collider : public Component {
  public:
    enum class Shape : uint8_t { Box, Sphere, Capsule };
    ~Collider() override;

    bool isTrigger = false;
    /// Offset of the shape in the object's local space (scaled with the object).
    Vec3 center;

    Shape shape() const { return shape_; }
    /// The rigidbody that moves this collider (on its object or an ancestor), or null.
    Rigidbody* attachedRigidbody() const;
    /// Order of construction among all colliders; reports and queries are sorted by it.
    uint64_t creationIndex() const { return creationIndex_; }

    void onEnable() override;
    void onDisable() override;

  protected:
    explicit Collider(Shape shape);

  private:
    friend struct PhysicsSystem::Impl;
    Shape shape_;
    uint64_t creationIndex_;
    physics_detail::ColliderRec* rec_ = nullptr;
    PhysicsSystem* system_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;
    /// End to end, caps included (never less than 2 * radius in effect).
    float height = 2.0f;
    /// Axis of the capsule in the object's space: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;
};

/// Optional physics set-up from content; the system applies the first one it finds when a
/// scene is built.
class PhysicsSettings : public Asset {
  public:
    Vec3 gravity{0, -9.81f, 0};
    /// Pairs of layers whose colliders neither touch nor trigger each other.
    std::vector<std::array<int, 2>> ignoredLayerPairs;
};

void registerPhysicsTypes();

}  // namespace engine
