/*
 * Runs the scene's rigidbodies and colliders through a Bullet world and tells components what
 * touched. A fixed step copies component and object state into Bullet, steps it, writes the new
 * poses back to the scene objects, then compares this tick's touching pairs with the last tick's
 * to send enter, stay and exit calls. Enabling a component just makes a record for it; the Bullet
 * objects are built at the next sync, colliders before bodies. Solid colliders under a rigidbody
 * share its compound shape, while triggers and static colliders get a collision object of their
 * own. Ray and sphere queries bypass Bullet and test the collider records directly.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/library.h"
#include "engine/physics/physics_impl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Grows with each collider constructed. The number orders colliders, compound children and contact
// pairs, so results do not depend on memory addresses.
uint64_t gNextColliderIndex = 1;

// Compound children of one rigidbody may sit on different layers: Bullet asks this for every
// pair of leaf shapes it is about to test.
bool childShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* r0 = static_cast<const ColliderRec*>(s0->getUserPointer());
    auto* r1 = static_cast<const ColliderRec*>(s1->getUserPointer());
    // A shape without a record, such as the compound itself, has no layer to judge, so Bullet may
    // go on to its leaves.
    if (!r0 || !r1) return true;
    return r0->sys->layersCollide(r0->layer, r1->layer);
}

// Collision objects carry a ProxyRec in their user pointer, whereas shapes carry a ColliderRec;
// the two casts must not be mixed up.
const ProxyRec* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<const ProxyRec*>(o->getUserPointer()) : nullptr;
}

ColliderRec* resolveChild(const ProxyRec& p, int index) {
    // A standalone object names its collider directly, so the index does not matter.
    if (p.single) return p.single;
    if (!p.body || p.body->children.empty()) return nullptr;
    // Bullet's child index fits this list because rebuildBody adds the shapes in list order. An
    // index outside it, such as -1, falls back to the first child.
    if (index >= 0 && size_t(index) < p.body->children.size())
        return p.body->children[size_t(index)];
    return p.body->children.front();
}

// Orders pairs by first id, then second id, then trigger flag: (2,5) comes before (2,7), and that
// before (3,4). deliverReports needs both of its lists sorted this way.
bool pairLess(const Pair& x, const Pair& y) {
    if (x.a->id != y.a->id) return x.a->id < y.a->id;
    if (x.b->id != y.b->id) return x.b->id < y.b->id;
    return x.trigger < y.trigger;
}

bool nearlyEqual(const btTransform& x, const btTransform& y) {
    const float eps = 1e-5f;
    if ((x.getOrigin() - y.getOrigin()).length2() > eps * eps) return false;
    btQuaternion qx = x.getRotation(), qy = y.getRotation();
    // q and -q are the same rotation, hence the absolute value of the dot product. The tolerance
    // lets through a turn of about half a degree.
    return std::fabs(std::fabs(float(qx.dot(qy))) - 1.0f) < eps;
}

// Must agree with pairLess: two pairs share a key exactly when neither sorts before the other. As
// the trigger flag is part of the key, a collider that changes kind ends its old pair and starts a
// new one.
bool sameKey(const Pair& x, const Pair& y) {
    return x.a->id == y.a->id && x.b->id == y.b->id && x.trigger == y.trigger;
}

Vec3 factorFor(RigidbodyConstraints c, RigidbodyConstraints fx, RigidbodyConstraints fy,
               RigidbodyConstraints fz) {
    // A frozen axis gives 0 and a free one 1, so freezing just X gives (0, 1, 1).
    return {hasAny(c, fx) ? 0.0f : 1.0f, hasAny(c, fy) ? 0.0f : 1.0f, hasAny(c, fz) ? 0.0f : 1.0f};
}

/// Calls `f` on every live component of the object (added ones included).
template <class F>
void forEachComponent(SceneObject* o, F&& f) {
    // Null is expected here: deliver passes an empty second slot when there is no separate
    // rigidbody object.
    if (!o) return;
    const auto& list = o->components();
    // Goes by index and reads the size again each turn, because a callback may add components
    // while the loop runs.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c && !c->destroyed()) f(*c);
    }
}

}  // namespace

// Bullet asks this when two bounding boxes start to overlap and then remembers the pair. A later
// change of layer or matrix therefore needs the object removed and added again.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = proxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = proxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    return sys->mayPair(*a, *b);
}

// --- Impl: set-up --------------------------------------------------------------------------------

PhysicsSystem::Impl::Impl()
    : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    // With all bits set, every layer collides with every other until settings say otherwise.
    matrix.fill(0xFFFFFFFFu);
    filter.sys = this;
    // Once a filter callback is set, Bullet's pair cache ignores its own group and mask bits, so
    // mayPair alone decides.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(toBt(gravity));
    // These two hooks are Bullet globals shared by all worlds in the process. That is why the
    // function finds its layer matrix through the shape's record and not through this object.
    gCompoundChildShapePairCallback = &childShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &childShapesMayTouch;
}

PhysicsSystem::Impl::~Impl() {
    for (ColliderRec* r : colliders) {
        if (r->object && r->inWorld) world.removeCollisionObject(r->object.get());
        // A component may outlive the system. With rec_ cleared, its destructor does not call back
        // into it.
        if (Collider* c = r->ref.get()) c->rec_ = nullptr;
        delete r;
    }
    // These records have already left the collider list and the world, so nothing but their memory
    // remains.
    for (ColliderRec* r : deferred) delete r;
    for (BodyRec* b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        if (Rigidbody* rb = b->ref.get()) rb->rec_ = nullptr;
        delete b;
    }
}

bool PhysicsSystem::Impl::layersCollide(int a, int b) const {
    // A layer outside 0 to 31 has no row in the matrix and collides with everything.
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    // Row a, bit b. setLayerCollision writes both directions, so the order of the arguments makes
    // no difference.
    return ((matrix[size_t(a)] >> uint32_t(b)) & 1u) != 0;
}

bool PhysicsSystem::Impl::mayPair(const ProxyRec& a, const ProxyRec& b) const {
    // Parts of one rigidbody do not meet each other. This covers its triggers too, since their
    // proxies also name the body.
    if (a.body && a.body == b.body) return false;
    bool trigger = (a.single && a.single->trigger) || (b.single && b.single->trigger);
    if (trigger) {
        // A trigger needs a rigidbody on at least one side, kinematic or not; two static colliders
        // do not report each other.
        if (!a.body && !b.body) return false;
    } else {
        // Solid contact needs at least one dynamic side, so kinematic against static or against
        // kinematic is dropped here.
        bool dynA = a.body && !a.body->kinematic, dynB = b.body && !b.body->kinematic;
        if (!dynA && !dynB) return false;
    }
    // One allowed pair of layers is enough to let two compounds through; childShapesMayTouch then
    // sorts out the leaves. A body without children matches nothing.
    auto layersOf = [](const ProxyRec& p, auto&& each) {
        if (p.single) return each(p.single->layer);
        for (ColliderRec* c : p.body->children)
            if (each(c->layer)) return true;
        return false;
    };
    return layersOf(
        a, [&](int la) { return layersOf(b, [&](int lb) { return layersCollide(la, lb); }); });
}

// --- registration --------------------------------------------------------------------------------

void PhysicsSystem::Impl::addCollider(Collider& c) {
    // Adding a collider twice leaves the first record in place.
    if (c.rec_) return;
    auto* r = new ColliderRec();
    r->sys = this;
    r->collider = &c;
    r->ref.reset(&c);
    r->id = c.creationIndex_;
    r->layer = c.object()->layer();
    c.rec_ = r;
    // Keeps the list in creation order, which sets the order of query results and who wins a
    // raycast tie. The record has no shape yet; syncCollider builds it because built is still
    // unset.
    auto at = std::upper_bound(colliders.begin(), colliders.end(), r->id,
                               [](uint64_t id, const ColliderRec* x) { return id < x->id; });
    colliders.insert(at, r);
}

void PhysicsSystem::Impl::removeCollider(Collider& c, bool report) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    // Cut first, so that a collider enabled again from an exit callback gets a fresh record.
    c.rec_ = nullptr;
    auto it = std::find(colliders.begin(), colliders.end(), r);
    if (it != colliders.end()) colliders.erase(it);
    // The exit calls run after the owner link is gone, so the rigidbody is kept here for them.
    // detach still needs owner, which is why it is cleared after that call.
    r->lastOwner = r->owner ? r->owner->ref : Ref<Rigidbody>();
    detach(*r);
    r->owner = nullptr;
    r->removed = true;
    // This may delete the record at once, so r must not be used afterwards.
    finishRemoval(r, report);
}

void PhysicsSystem::Impl::addBody(Rigidbody& rb) {
    if (rb.rec_) return;
    auto* b = new BodyRec();
    b->sys = this;
    b->rb = &rb;
    b->ref.reset(&rb);
    b->proxy.body = b;
    rb.rec_ = b;
    bodies.push_back(b);
    // A new rigidbody can take over colliders below it that have not moved, so all of them look
    // for their owner again at the next sync.
    ownersDirty = true;
}

void PhysicsSystem::Impl::removeBody(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    // The last velocities go back to the component: its getters keep answering, and a body built
    // later starts with them.
    if (b->body) {
        rb.velocity_ = toVec(b->body->getLinearVelocity());
        rb.angularVelocity_ = toVec(b->body->getAngularVelocity());
    }
    rb.rec_ = nullptr;
    takeOutOfWorld(*b);
    // Its colliders become static (or join another rigidbody) at the next sync.
    for (ColliderRec* r : colliders)
        if (r->owner == b) {
            // Removes a solid collider from the children list and a trigger's own object from the
            // world. Every owner pointer must be cleared before the body record is deleted below.
            detach(*r);
            r->owner = nullptr;
            r->built = false;
        }
    std::erase(bodies, b);
    delete b;
    ownersDirty = true;
}

PhysicsSystem::Impl::BodyRec* PhysicsSystem::Impl::findOwner(const Collider& c) const {
    // Takes the nearest registered rigidbody at or above the collider. A disabled one has no
    // record and is passed over, so a rigidbody further up can own the collider.
    for (const SceneObject* o = c.object(); o; o = o->parent())
        if (Rigidbody* rb = o->getComponent<Rigidbody>())
            if (rb->rec_) return rb->rec_;
    return nullptr;
}

// --- before the step -----------------------------------------------------------------------------

void PhysicsSystem::Impl::detach(ColliderRec& r) {
    // Undoes either result of attach. The object must leave the world before it is freed, as
    // Bullet keeps a plain pointer to it.
    if (r.object) {
        if (r.inWorld) world.removeCollisionObject(r.object.get());
        r.inWorld = false;
        r.object.reset();
    }
    if (r.owner) {
        auto& list = r.owner->children;
        auto it = std::find(list.begin(), list.end(), &r);
        // A trigger has an owner but is not in its children list, so removing one does not disturb
        // the body.
        if (it != list.end()) {
            list.erase(it);
            takeOutOfWorld(*r.owner);
        }
    }
}

void PhysicsSystem::Impl::takeOutOfWorld(BodyRec& b) {
    // A body that was never built is not in the world and has no compound, so just the dirty mark
    // has an effect.
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    b.dirty = true;
    // The compound must not keep shapes that may be freed before the rebuild.
    if (b.compound)
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
}

void PhysicsSystem::Impl::buildShape(ColliderRec& r) {
    // The scale is baked into the shape's dimensions, so a change of scale means building a new
    // shape.
    ShapeDims d = dimsOf(r.builtParams, r.builtScale);
    switch (r.builtParams.shape) {
        case Collider::Shape::Box: {
            auto box = std::make_unique<btBoxShape>(toBt(d.halfExtents));
            float minHalf = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
            // Keeps the collision margin small against a thin box: a smallest half extent of 0.05
            // gives 0.0125, while 0.16 or more gives the full 0.04.
            box->setMargin(std::min(0.04f, minHalf * 0.25f));
            r.shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere:
            r.shape = std::make_unique<btSphereShape>(d.radius);
            break;
        case Collider::Shape::Capsule: {
            // Bullet's capsule height runs between the centres of the end caps. A half segment of
            // 0.5 with radius 0.5 gives h = 1 and a total length of 2.
            float h = 2.0f * d.halfSegment;
            if (d.axis == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(d.radius, h);
            else if (d.axis == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(d.radius, h);
            else
                r.shape = std::make_unique<btCapsuleShape>(d.radius, h);
            break;
        }
    }
    // childShapesMayTouch reads the layer through this pointer, so each newly built shape needs
    // it.
    r.shape->setUserPointer(&r);
}

void PhysicsSystem::Impl::placeStandalone(ColliderRec& r, bool teleport) {
    const SceneObject& o = *r.collider->object();
    btTransform t(toBt(o.rotation()), toBt(o.transformPoint(r.builtParams.center)));
    r.object->setWorldTransform(t);
    if (teleport) r.object->setInterpolationWorldTransform(t);
    // attach calls this before adding the object, when it has no broadphase entry to update.
    if (r.inWorld) world.updateSingleAabb(r.object.get());
}

btTransform PhysicsSystem::Impl::childTransform(const ColliderRec& r, const BodyRec& b) const {
    const SceneObject& o = *r.collider->object();
    const SceneObject& bo = *b.rb->object();
    // Expresses the collider's centre and rotation in the body's frame, without scale. For an
    // unrotated body at (10,0,0), a centre at world (10,1,0) becomes (0,1,0).
    Quat inv = bo.rotation().inverse();
    Vec3 p = inv * (o.transformPoint(r.builtParams.center) - bo.position());
    return btTransform(toBt((inv * o.rotation()).normalized()), toBt(p));
}

void PhysicsSystem::Impl::attach(ColliderRec& r) {
    if (r.owner && !r.trigger) {
        auto& list = r.owner->children;
        // The place in this list is also the child index in the compound, which resolveChild and
        // syncCollider rely on. The shape itself goes in when rebuildBody runs.
        auto at = std::upper_bound(list.begin(), list.end(), r.id,
                                   [](uint64_t id, const ColliderRec* x) { return id < x->id; });
        list.insert(at, &r);
        takeOutOfWorld(*r.owner);
        return;
    }
    // A trigger under a rigidbody still names that body, so mayPair can count it as having one and
    // can skip its siblings.
    r.proxy.body = r.owner;
    r.proxy.single = &r;
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    r.object->setUserPointer(&r.proxy);
    int flags =
        r.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds contacts for a trigger, which collectPairs needs, but does not push
    // anything apart.
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    // Bullet skips a pair when both sides sleep, which would make a resting trigger contact
    // vanish.
    r.object->setActivationState(DISABLE_DEACTIVATION);
    placeStandalone(r, true);
    world.addCollisionObject(r.object.get());
    r.inWorld = true;
}

void PhysicsSystem::Impl::syncCollider(ColliderRec& r) {
    Collider& c = *r.collider;
    SceneObject& o = *c.object();
    ShapeParams p = paramsOf(c);
    uint32_t version = o.placementVersion();
    bool moved = !r.built || version != r.syncedVersion;
    // Walking up the parents is done just when it could matter. A new parent is therefore noticed
    // through a changed placement version or through a rigidbody that came or went.
    BodyRec* owner = (moved || ownersDirty) ? findOwner(c) : r.owner;
    Vec3 scale = moved ? o.lossyScale() : r.builtScale;
    int layer = o.layer();
    if (!r.built || owner != r.owner || !(p == r.builtParams) || !(scale == r.builtScale)) {
        // Must come before owner and shape are replaced: it takes the record out of the old
        // owner's list and empties that compound before the old shape is freed.
        detach(r);
        r.owner = owner;
        r.trigger = p.trigger;
        r.layer = layer;
        r.builtParams = p;
        r.builtScale = scale;
        buildShape(r);
        r.built = true;
        r.syncedVersion = version;
        attach(r);
        return;
    }
    // Bullet does not filter existing pairs again, so a standalone object is removed and added
    // back. For a compound child the whole body is taken out, and syncBody rebuilds it later in
    // the same sync.
    if (layer != r.layer) {
        r.layer = layer;
        if (r.object && r.inWorld) {
            world.removeCollisionObject(r.object.get());
            world.addCollisionObject(r.object.get());
        } else if (r.owner) {
            takeOutOfWorld(*r.owner);
        }
    }
    if (!moved) return;
    r.syncedVersion = version;
    if (r.object) {
        placeStandalone(r, false);
    } else if (r.owner && !r.owner->dirty && r.owner->compound) {
        btTransform t = childTransform(r, *r.owner);
        // When the whole body moves, the relative pose stays the same and the compound is left
        // alone. The comparison is with the last applied pose, so small shifts add up until they
        // count.
        if (!nearlyEqual(t, r.childTransform)) {
            r.childTransform = t;
            auto& list = r.owner->children;
            int index = int(std::find(list.begin(), list.end(), &r) - list.begin());
            if (index < r.owner->compound->getNumChildShapes())
                r.owner->compound->updateChildTransform(index, t);
        }
    }
}

void PhysicsSystem::Impl::applyMass(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    b.appliedMass = rb.mass;
    // Bullet takes mass 0 as immovable, so contacts cannot push a kinematic body.
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        // A dynamic body must not reach mass 0, which Bullet would treat as static.
        float m = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        // Without shapes there is nothing to derive inertia from, and zero would block all
        // turning. A mass of 5 then gets 0.5 on each axis.
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(m, m, m) * 0.1f;
        b.body->setMassProps(m, inertia);
    }
    b.body->updateInertiaTensor();
    // Bullet stores gravity as a force, so it has to be worked out again for the new mass.
    applyGravity(b);
}

void PhysicsSystem::Impl::applyGravity(BodyRec& b) {
    b.appliedGravity = b.rb->useGravity;
    int flags = b.body->getFlags();
    if (b.appliedGravity) {
        // The flag decides whether the world may overwrite this body's gravity, both when the body
        // is added and when world gravity changes.
        b.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(toBt(gravity));
    } else {
        b.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsSystem::Impl::applyConstraints(BodyRec& b) {
    using C = RigidbodyConstraints;
    C c = b.rb->constraints;
    b.appliedConstraints = c;
    // Bullet's factors act on forces and impulses but not on a velocity set directly, so they are
    // kept for syncBody to apply itself.
    b.linearFactor = factorFor(c, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
    b.angularFactor = factorFor(c, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
    b.body->setLinearFactor(toBt(b.linearFactor));
    b.body->setAngularFactor(toBt(b.angularFactor));
}

void PhysicsSystem::Impl::rebuildBody(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    SceneObject& o = *rb.object();
    if (!b.body) {
        b.compound = std::make_unique<btCompoundShape>(false);
        // Mass 1 is a placeholder until applyMass runs below. There is no motion state, as poses
        // are copied to and from the body directly.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b.proxy);
        b.body->setActivationState(DISABLE_DEACTIVATION);
        // Bullet's damping stays off because syncBody applies drag itself.
        b.body->setDamping(0, 0);
        b.body->setSleepingThresholds(0, 0);
        // Just a newly created body takes the stored velocities; on a later rebuild a dynamic body
        // keeps the ones it has.
        b.body->setLinearVelocity(toBt(rb.velocity_));
        b.body->setAngularVelocity(toBt(rb.angularVelocity_));
    }
    // Bullet sorts a body into its lists when it is added, so shape, mass and kinematic flag
    // change while it is outside the world.
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (ColliderRec* r : b.children) {
        r->childTransform = childTransform(*r, b);
        // Marks the child as up to date, so the next syncCollider does not take it for moved.
        r->syncedVersion = r->collider->object()->placementVersion();
        b.compound->addChildShape(r->childTransform, r->shape.get());
    }
    b.compound->recalculateLocalAabb();
    b.body->setCollisionShape(b.compound.get());
    b.kinematic = rb.isKinematic;
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    // Has to follow the child loop, because inertia is computed from the compound's shapes.
    applyMass(b);
    applyConstraints(b);
    // The body restarts from the object's pose, which writeBack filled in after the last step.
    btTransform t(toBt(o.rotation()), toBt(o.position()));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    b.writtenVersion = o.placementVersion();
    // Makes the next writeBack store its pose even if the numbers have not changed.
    b.written = false;
    world.addRigidBody(b.body.get());
    if (!b.appliedGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.dirty = false;
}

void PhysicsSystem::Impl::syncBody(BodyRec& b, float dt) {
    Rigidbody& rb = *b.rb;
    SceneObject& o = *rb.object();
    if (b.body && rb.isKinematic != b.kinematic) b.dirty = true;
    // A rebuild also applies mass, gravity and constraints, so the three checks below then
    // normally find nothing to do.
    if (b.dirty || !b.body) rebuildBody(b);
    if (rb.mass != b.appliedMass) applyMass(b);
    if (rb.useGravity != b.appliedGravity) applyGravity(b);
    if (rb.constraints != b.appliedConstraints) applyConstraints(b);
    btRigidBody& body = *b.body;

    if (b.kinematic) {
        Vec3 p = rb.hasMovePosition_ ? rb.movePosition_ : o.position();
        Quat q = rb.hasMoveRotation_ ? rb.moveRotation_ : o.rotation();
        // Must be read before the body is moved. A shift of 0.2 in a step of 0.02 gives a speed of
        // 10; a zero step gives zero.
        b.preVelocity = dt > 0 ? (p - toVec(body.getWorldTransform().getOrigin())) / dt : Vec3{};
        // The interpolation pose is left behind on purpose: Bullet derives a kinematic body's
        // velocity from the gap between the two. The move flags stay set for writeBack.
        body.setWorldTransform(btTransform(toBt(q), toBt(p)));
        rb.force_ = rb.impulse_ = rb.torque_ = rb.torqueImpulse_ = {};
        rb.angularDelta_ = rb.angularAcceleration_ = {};
        return;
    }

    // The version differs when something other than writeBack placed the object, and the body then
    // jumps there with its velocity kept.
    bool moved = o.placementVersion() != b.writtenVersion;
    if (moved || rb.hasMovePosition_ || rb.hasMoveRotation_) {
        Vec3 p = rb.hasMovePosition_ ? rb.movePosition_ : o.position();
        Quat q = rb.hasMoveRotation_ ? rb.moveRotation_ : o.rotation();
        btTransform t(toBt(q), toBt(p));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        world.updateSingleAabb(&body);
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    }

    // Bullet clears forces after the step, so the constant ones are added again each tick.
    body.applyCentralForce(toBt(rb.force_ + rb.constantForce_));
    body.applyTorque(toBt(rb.torque_ + rb.constantTorque_));
    // Impulses change the velocity at once, so they must come before it is read below; the forces
    // above act during the step.
    body.applyCentralImpulse(toBt(rb.impulse_));
    body.applyTorqueImpulse(toBt(rb.torqueImpulse_));
    Vec3 v = toVec(body.getLinearVelocity());
    // These two bypass inertia: an angular acceleration of 10 over 0.02 seconds adds 0.2.
    Vec3 w = toVec(body.getAngularVelocity()) + rb.angularDelta_ + rb.angularAcceleration_ * dt;
    rb.force_ = rb.impulse_ = rb.torque_ = rb.torqueImpulse_ = {};
    rb.angularDelta_ = rb.angularAcceleration_ = {};

    // Dividing by 1 + drag * dt slows the body without ever reversing it. Speed 10 with drag 1 and
    // dt 0.02 becomes about 9.8.
    v = scale(v, b.linearFactor) * (1.0f / (1.0f + std::max(rb.drag, 0.0f) * dt));
    w = scale(w, b.angularFactor) * (1.0f / (1.0f + std::max(rb.angularDrag, 0.0f) * dt));
    float maxW = std::max(rb.maxAngularVelocity, 0.0f);
    if (w.lengthSquared() > maxW * maxW) w = w.normalized() * maxW;
    body.setLinearVelocity(toBt(v));
    body.setAngularVelocity(toBt(w));
    // The velocity before the solver changes it. Contacts report it, since after the step the
    // impact speed would be gone.
    b.preVelocity = v;
}

void PhysicsSystem::Impl::readdAll() {
    // Removing an object drops its remembered pairs, and adding it back makes Bullet ask the
    // filter again with the new matrix.
    for (ColliderRec* r : colliders)
        if (r->object && r->inWorld) {
            world.removeCollisionObject(r->object.get());
            world.addCollisionObject(r->object.get());
        }
    for (BodyRec* b : bodies)
        if (b->inWorld) {
            world.removeRigidBody(b->body.get());
            world.addRigidBody(b->body.get());
            if (!b->appliedGravity) b->body->setGravity(btVector3(0, 0, 0));
        }
}

void PhysicsSystem::Impl::sync(float dt) {
    // Colliders go first: they pick their owners and mark bodies dirty, and the body loop then
    // rebuilds those in the same sync.
    for (ColliderRec* r : colliders) syncCollider(*r);
    ownersDirty = false;
    for (BodyRec* b : bodies) syncBody(*b, dt);
    if (filtersDirty) {
        filtersDirty = false;
        readdAll();
    }
}

// --- after the step ------------------------------------------------------------------------------

void PhysicsSystem::Impl::writeBack() {
    for (BodyRec* b : bodies) {
        if (!b->inWorld) continue;
        Rigidbody& rb = *b->rb;
        SceneObject& o = *rb.object();
        if (!b->kinematic) {
            // The step integrated this tick's torque on top of the capped speed: cap it again,
            // so a body never turns faster than its greatest angular speed.
            const float maxW = std::max(rb.maxAngularVelocity, 0.0f);
            const btVector3 w = b->body->getAngularVelocity();
            // A greatest speed of 0 stops all turning, as the unit vector is multiplied by 0.
            if (w.length2() > maxW * maxW) b->body->setAngularVelocity(w.normalized() * maxW);
            const btTransform& t = b->body->getWorldTransform();
            const Vec3 p = toVec(t.getOrigin());
            const Quat q = toQuat(t.getRotation());
            // A body at rest, that nothing else moved since the last write, writes nothing:
            // its object (and the subtree under it) keeps its placement and its caches.
            if (b->written && o.placementVersion() == b->writtenVersion &&
                std::memcmp(&p, &b->writtenPosition, sizeof p) == 0 &&
                std::memcmp(&q, &b->writtenRotation, sizeof q) == 0)
                continue;
            o.setPositionAndRotation(p, q);
            b->written = true;
            b->writtenPosition = p;
            b->writtenRotation = q;
        } else if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            Vec3 p = rb.hasMovePosition_ ? rb.movePosition_ : o.position();
            Quat q = rb.hasMoveRotation_ ? rb.moveRotation_ : o.rotation();
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            o.setPositionAndRotation(p, q);
        } else {
            continue;
        }
        // Taken after the write, so that the next syncBody does not mistake it for a teleport.
        b->writtenVersion = o.placementVersion();
        // Colliders in the compound moved with the body, not by game code.
        for (ColliderRec* r : b->children)
            r->syncedVersion = r->collider->object()->placementVersion();
    }
}

Vec3 PhysicsSystem::Impl::velocityOf(const ColliderRec& r) const {
    // A collider without a rigidbody counts as still. The body's turning is not included.
    return r.owner ? r.owner->preVelocity : Vec3{};
}

void PhysicsSystem::Impl::collectPairs() {
    points.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // A manifold lives as long as the bounding boxes overlap, so it may hold no contact at
        // all.
        if (n == 0) continue;
        const ProxyRec* p0 = proxyOf(m->getBody0());
        const ProxyRec* p1 = proxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* r0 = resolveChild(*p0, pt.m_index0);
            ColliderRec* r1 = resolveChild(*p1, pt.m_index1);
            if (!r0 || !r1 || r0 == r1) continue;
            Pair p;
            p.trigger = r0->trigger || r1->trigger;
            p.distance = float(pt.getDistance());
            // Bullet keeps points that are slightly apart. For a trigger they do not count as
            // touching.
            if (p.trigger && p.distance > 0) continue;
            // Two compounds may be paired because of one allowed pair of children, so the layers
            // are checked again for the colliders actually found.
            if (!layersCollide(r0->layer, r1->layer)) continue;
            p.point = (toVec(pt.getPositionWorldOnA()) + toVec(pt.getPositionWorldOnB())) * 0.5f;
            p.normal = toVec(pt.m_normalWorldOnB);  // from body 1 toward body 0
            // The lower id becomes a, so a pair has one key whichever way Bullet lists it. The
            // flip keeps the normal pointing from b toward a: ids 7 and 3 swap, and (0,1,0)
            // becomes (0,-1,0).
            if (r0->id > r1->id) {
                std::swap(r0, r1);
                p.normal = -p.normal;
            }
            p.a = r0;
            p.b = r1;
            points.push_back(p);
        }
    }
    std::sort(points.begin(), points.end(), [](const Pair& x, const Pair& y) {
        if (!sameKey(x, y)) return pairLess(x, y);
        // Within a pair the deepest point comes first: -0.02 sorts before -0.01.
        return x.distance < y.distance;
    });
    current.clear();
    for (const Pair& p : points) {
        // Equal keys are neighbours after the sort, so comparing with the last entry is enough,
        // and current comes out sorted as well.
        if (!current.empty() && sameKey(current.back(), p)) {
            Pair& c = current.back();
            c.point += p.point;  // the deepest point came first and gave the normal
            ++c.count;
            continue;
        }
        current.push_back(p);
    }
    for (Pair& c : current) {
        c.point = c.point / float(c.count);
        // If a falls at (0,-5,0) onto a still b, this gives (0,5,0).
        c.relativeVelocity = velocityOf(*c.b) - velocityOf(*c.a);
    }
}

void PhysicsSystem::Impl::deliverReports() {
    events.clear();
    size_t i = 0, j = 0;
    // Walks both sorted lists at once. With previous (1,2), (1,4) and current (1,2), (2,3), the
    // result is stay for (1,2), exit for (1,4) and enter for (2,3).
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && pairLess(previous[i], current[j]))) {
            events.push_back({Phase::Exit, previous[i++]});
        } else if (i == previous.size() || pairLess(current[j], previous[i])) {
            events.push_back({Phase::Enter, current[j++]});
        } else {
            // Uses the new contact data; an exit has nothing but last tick's data to give.
            events.push_back({Phase::Stay, current[j++]});
            ++i;
        }
    }
    // Done before any callback, so that a collider removed by one has this tick's pairs ended.
    previous.swap(current);
    // The events hold plain record pointers. While this is set, removed records are queued instead
    // of deleted.
    delivering = true;
    for (const Event& e : events) {
        deliver(e.phase, e.pair);
        // Stay is reported on every tick the pair touches, the first one included.
        if (e.phase == Phase::Enter) deliver(Phase::Stay, e.pair);
    }
    flushDeferred(true);
    delivering = false;
}

void PhysicsSystem::Impl::deliver(Phase phase, const Pair& p) {
    // When a pair ends because a side went away, objects about to be deleted hear nothing.
    // While a scene unloads, only objects that survive it (kept across loads) hear them.
    const bool removal = ending_, unload = unloading;
    auto receives = [removal, unload](const ColliderRec& r) {
        Collider* c = r.ref.get();
        if (!c || c->destroyed() || !c->object()->activeInHierarchy()) return false;
        if (removal && c->object()->pendingDestroy()) return false;
        if (unload) {
            const SceneObject* root = c->object();
            while (root->parent()) root = root->parent();
            if (!root->persistent()) return false;
        }
        return true;
    };
    auto rigidbodyOf = [](const ColliderRec& r) -> Rigidbody* {
        // A removed record has lost its owner, so the rigidbody saved by removeCollider is used.
        if (r.removed) return r.lastOwner.get();
        return r.owner ? r.owner->rb : nullptr;
    };
    for (int side = 0; side < 2; ++side) {
        const ColliderRec& self = side == 0 ? *p.a : *p.b;
        const ColliderRec& other = side == 0 ? *p.b : *p.a;
        if (!receives(self)) continue;
        Collider* otherCollider = other.ref.get();
        if (!otherCollider) continue;
        // Callbacks go to the collider's own object and, if it is a different one, to the
        // rigidbody's object as well.
        SceneObject* objects[2] = {self.collider->object(), nullptr};
        if (Rigidbody* rb = rigidbodyOf(self))
            if (rb->object() != objects[0]) objects[1] = rb->object();
        if (p.trigger) {
            for (SceneObject* o : objects)
                forEachComponent(o, [&](Component& c) {
                    // An earlier callback in this loop may have deleted the other collider, so it
                    // is checked before every call.
                    if (!other.ref) return;
                    switch (phase) {
                        case Phase::Enter:
                            c.onTriggerEnter(*otherCollider);
                            break;
                        case Phase::Stay:
                            c.onTriggerStay(*otherCollider);
                            break;
                        case Phase::Exit:
                            c.onTriggerExit(*otherCollider);
                            break;
                    }
                });
            continue;
        }
        Collision col;
        col.collider = otherCollider;
        col.object = otherCollider->object();
        col.rigidbody = rigidbodyOf(other);
        col.thisCollider = self.collider;
        col.point = p.point;
        // The stored normal points toward a, so flipping it for b makes it point toward the
        // receiver on both sides. Likewise the velocity is that of the other side minus the
        // receiver's.
        col.normal = side == 0 ? p.normal : -p.normal;
        col.relativeVelocity = side == 0 ? p.relativeVelocity : -p.relativeVelocity;
        for (SceneObject* o : objects)
            forEachComponent(o, [&](Component& c) {
                switch (phase) {
                    case Phase::Enter:
                        c.onCollisionEnter(col);
                        break;
                    case Phase::Stay:
                        c.onCollisionStay(col);
                        break;
                    case Phase::Exit:
                        c.onCollisionExit(col);
                        break;
                }
            });
    }
}

void PhysicsSystem::Impl::finishRemoval(ColliderRec* r, bool report) {
    deferred.push_back(r);
    // The running delivery flushes the queue when it is done.
    if (delivering) return;
    // Set here too, so that removals made by the exit callbacks join the loop in flushDeferred and
    // do not start a nested one.
    delivering = true;
    flushDeferred(report);
    delivering = false;
}

void PhysicsSystem::Impl::flushDeferred(bool report) {
    // Goes by index because callbacks may append to the list. Nothing is deleted until all pairs
    // have ended, as one pair can join two removed colliders.
    for (size_t i = 0; i < deferred.size(); ++i) endPairs(deferred[i], report);
    for (ColliderRec* r : deferred) delete r;
    deferred.clear();
}

void PhysicsSystem::Impl::endPairs(ColliderRec* r, bool report) {
    ending.clear();
    for (const Pair& p : previous)
        if (p.a == r || p.b == r) ending.push_back(p);
    if (ending.empty()) return;
    // The pairs leave the list before any callback runs, so the other side's removal cannot end
    // them a second time.
    std::erase_if(previous, [r](const Pair& p) { return p.a == r || p.b == r; });
    if (!report) return;
    ending_ = true;
    for (size_t i = 0; i < ending.size(); ++i) deliver(Phase::Exit, ending[i]);
    ending_ = false;
}

const WorldShape& PhysicsSystem::Impl::queryShape(ColliderRec& r) {
    const Collider& c = *r.collider;
    ShapeParams p = paramsOf(c);
    uint32_t version = c.object()->placementVersion();
    // Checked on each query, so a query sees moves and changed parameters without waiting for the
    // next step.
    if (!r.queryValid || version != r.queryVersion || !(p == r.queryParams)) {
        r.query = worldShapeOf(c, p);
        r.queryParams = p;
        r.queryVersion = version;
        r.queryValid = true;
    }
    return r.query;
}

// --- PhysicsSystem -------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::setGravity(Vec3 g) {
    impl_->gravity = g;
    // Reaches the bodies already in the world, except those flagged to ignore world gravity. The
    // copy in impl_ serves applyGravity.
    impl_->world.setGravity(toBt(g));
}

Vec3 PhysicsSystem::gravity() const {
    return impl_->gravity;
}

void PhysicsSystem::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& m = impl_->matrix;
    // Both rows are changed to keep the matrix symmetric: turning off 3 and 5 clears bit 5 of row
    // 3 and bit 3 of row 5.
    uint32_t bitA = 1u << uint32_t(a), bitB = 1u << uint32_t(b);
    if (collide) {
        m[size_t(a)] |= bitB;
        m[size_t(b)] |= bitA;
    } else {
        m[size_t(a)] &= ~bitB;
        m[size_t(b)] &= ~bitA;
    }
    // Pairs that already overlap are filtered again at the next sync.
    impl_->filtersDirty = true;
}

bool PhysicsSystem::layerCollision(int a, int b) const {
    return impl_->layersCollide(a, b);
}

void PhysicsSystem::applySettings(const PhysicsSettings& settings) {
    setGravity(settings.gravity);
    // This can only switch pairs off; pairs not listed keep the state they had.
    for (const auto& pair : settings.ignoredLayerPairs) setLayerCollision(pair[0], pair[1], false);
    impl_->settingsApplied = true;
}

int PhysicsSystem::overlapSphere(Vec3 centre, float radius, Collider** results, int capacity,
                                 LayerMask mask, QueryTriggers triggers) {
    int found = 0;
    for (ColliderRec* r : impl_->colliders) {
        // Stops once the array is full, so the earliest created matches are kept. A capacity of 0
        // returns 0.
        if (found >= capacity) break;
        Collider& c = *r->collider;
        if (!mask.contains(c.object()->layer())) continue;
        if (triggers == QueryTriggers::Ignore && c.isTrigger) continue;
        if (sphereOverlaps(impl_->queryShape(*r), centre, radius)) results[found++] = &c;
    }
    return found;
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                            RaycastHit& hit, QueryTriggers triggers) {
    Vec3 d = direction.normalized();
    // The negated test also turns away a NaN distance, which a plain less-than would let through.
    if (d.lengthSquared() == 0 || !(maxDistance >= 0)) return false;
    bool any = false;
    float best = maxDistance;
    for (ColliderRec* r : impl_->colliders) {
        Collider& c = *r->collider;
        if (!mask.contains(c.object()->layer())) continue;
        if (triggers == QueryTriggers::Ignore && c.isTrigger) continue;
        float t = 0;
        Vec3 n;
        // The best distance so far is passed as the limit, so it shrinks as hits are found. On a
        // miss the caller's hit is left untouched.
        if (!rayHits(impl_->queryShape(*r), origin, d, best, t, n)) continue;
        if (any && t >= best) continue;  // ties go to the earlier collider
        any = true;
        best = t;
        hit.collider = &c;
        // The owner is the one the last sync found.
        hit.rigidbody = r->owner ? r->owner->rb : nullptr;
        hit.distance = t;
        hit.point = origin + d * t;
        hit.normal = n;
    }
    return any;
}

int PhysicsSystem::colliderCount() const {
    return int(impl_->colliders.size());
}
int PhysicsSystem::bodyCount() const {
    return int(impl_->bodies.size());
}

void PhysicsSystem::fixedStep(float dt) {
    Impl& m = *impl_;
    m.unloading = false;
    m.sync(dt);
    // With 0 substeps Bullet takes a single step of exactly dt and carries no time over.
    if (dt > 0) m.world.stepSimulation(dt, 0, dt);
    // Poses are written before the reports go out, so callbacks see where objects are after the
    // step.
    m.writeBack();
    m.collectPairs();
    m.deliverReports();
}

void PhysicsSystem::onComponentDestroyed(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component))
        impl_->removeCollider(*c, true);
    else if (auto* rb = dynamic_cast<Rigidbody*>(&component))
        impl_->removeBody(*rb);
}

void PhysicsSystem::onSceneUnload() {
    // Stays set until the next scene is built or the next fixed step begins, and limits who hears
    // exit calls meanwhile.
    impl_->unloading = true;
}

void PhysicsSystem::onSceneBuilt() {
    impl_->unloading = false;
    // Settings are applied once; later scenes keep them, along with changes made since.
    if (impl_->settingsApplied) return;
    ContentLibrary* library = ContentLibrary::current();
    if (!library) return;
    for (const auto& [id, asset] : library->assets())
        if (auto* s = dynamic_cast<PhysicsSettings*>(asset.get())) {
            applySettings(*s);
            // The first settings asset found wins.
            return;
        }
}

void PhysicsSystem::addBody(Rigidbody& rb) {
    impl_->addBody(rb);
}
void PhysicsSystem::removeBody(Rigidbody& rb) {
    impl_->removeBody(rb);
}
void PhysicsSystem::addCollider(Collider& c) {
    impl_->addCollider(c);
}
void PhysicsSystem::removeCollider(Collider& c) {
    impl_->removeCollider(c, true);
}

// --- components ----------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
    // Covers a component destroyed without being disabled. If either onDisable or the system's end
    // came first, rec_ is already null.
    if (rec_ && system_) system_->removeBody(*this);
}

void Rigidbody::onEnable() {
    system_ = world().system<PhysicsSystem>();
    if (system_) system_->addBody(*this);
}

void Rigidbody::onDisable() {
    if (system_) system_->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    // Once the Bullet body exists it holds the true velocity; before that, or while disabled, the
    // stored field answers.
    if (rec_ && rec_->body) return toVec(rec_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    // A kinematic body gets its velocity from its movement, so the value is just stored.
    if (rec_ && rec_->body && !rec_->kinematic) rec_->body->setLinearVelocity(toBt(v));
}

Vec3 Rigidbody::angularVelocity() const {
    if (rec_ && rec_->body) return toVec(rec_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (rec_ && rec_->body && !rec_->kinematic) rec_->body->setAngularVelocity(toBt(w));
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    // The same floor as in applyMass, so the multiplication here cancels Bullet's division: an
    // acceleration of 3 at mass 2 adds a force of 6, which gives 3 again.
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * m;
            break;
        case ForceMode::Impulse:
            impulse_ += f;
            break;
        case ForceMode::VelocityChange:
            impulse_ += f * m;
            break;
    }
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            // Inertia differs by axis, so this cannot become a torque by multiplying with mass.
            // syncBody adds it to the angular velocity instead.
            angularAcceleration_ += t;
            break;
        case ForceMode::Impulse:
            torqueImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            angularDelta_ += t;
            break;
    }
}

void Rigidbody::movePosition(Vec3 p) {
    // Kept until the next step; a second call before then replaces the first.
    movePosition_ = p;
    hasMovePosition_ = true;
}

void Rigidbody::moveRotation(Quat q) {
    moveRotation_ = q.normalized();
    hasMoveRotation_ = true;
}

Vec3 Rigidbody::position() const {
    // While the body is in the world its pose answers, so a move made through the scene object
    // shows here after the next sync.
    if (rec_ && rec_->inWorld) return toVec(rec_->body->getWorldTransform().getOrigin());
    return object()->position();
}

Quat Rigidbody::rotation() const {
    if (rec_ && rec_->inWorld) return toQuat(rec_->body->getWorldTransform().getRotation());
    return object()->rotation();
}

Collider::Collider(Shape shape) : shape_(shape), creationIndex_(gNextColliderIndex++) {}

Collider::~Collider() {
    // Calls the inner method to pass false: the collider is going away, so its pairs end without
    // exit calls of their own.
    if (rec_ && system_) system_->impl_->removeCollider(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (rec_ && rec_->owner) return rec_->owner->rb;
    // Before the first sync no owner is known, so the parents are searched for the nearest enabled
    // rigidbody.
    for (const SceneObject* o = object(); o; o = o->parent())
        if (Rigidbody* rb = o->getComponent<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    system_ = world().system<PhysicsSystem>();
    if (system_) system_->addCollider(*this);
}

void Collider::onDisable() {
    if (system_) system_->removeCollider(*this);
}

}  // namespace engine
