/*
 * Keeps a tree of objects whose placement is stored relative to the parent and turned into world
 * values on demand. Every placement setter writes local values and then marks the whole subtree
 * stale; the world getters rebuild the cached values from the topmost ancestor down when next
 * asked. World-space setters work backwards, converting their argument through the parent's
 * placement into local values. Objects without a parent live in the world's root list, so code
 * that edits sibling order picks between that list and the parent's. The world is told about
 * activity changes, re-parenting and new components after the object's own fields are updated.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    // Setting the same value again returns here, so the world hears only of real changes.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->activeChanged(this);
}

void SceneObject::refreshActiveInHierarchy() {
    // Reads the parent's stored result instead of walking up, so a parent must be refreshed before
    // its children.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
}

size_t SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    // An object missing from the list yields the list's size, not an error.
    return size_t(it - list.begin());
}

void SceneObject::setSiblingIndex(size_t index) {
    auto& list = parent_ ? parent_->children_ : world_->rootsMutable();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after removal, and larger values mean last: in A, B, C, moving A
    // to 2 leaves B, C and inserts at 2, giving B, C, A.
    index = std::min(index, list.size());
    list.insert(list.begin() + ptrdiff_t(index), this);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    // Refusing itself and its own descendants keeps the tree free of cycles, which would make the
    // recursive walks endless.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(this))) return;
    // World values must be read before the links change, since a stale cache is rebuilt through
    // parent_.
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    SceneObject* old = parent_;
    auto& oldList = old ? old->children_ : world_->rootsMutable();
    std::erase(oldList, this);
    parent_ = parent;
    (parent ? parent->children_ : world_->rootsMutable()).push_back(this);
    if (parent) persistent_ = false;
    if (keepWorld) {
        if (parent) {
            Vec3 ps = parent->lossyScale();
            // A parent scale of 2 turns a world scale of 6 into a local 3; on an axis where the
            // parent is 0 the world value is kept undivided.
            localScale_ = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                           ps.z != 0 ? s.z / ps.z : s.z};
        } else {
            localScale_ = s;
        }
        markPlacementChanged();
        setRotation(r);
        setPosition(p);
    } else {
        markPlacementChanged();
    }
    // parent_ already holds the new parent, so the old one is passed along.
    world_->reparented(this, old);
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        at = next;
        // The last part leaves an empty path, which ends the loop. An empty path from the start
        // returns this object itself.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    // Starts at the parent, so an object is not a child of itself.
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void SceneObject::markPlacementChanged() {
    worldDirty_ = true;
    ++placementVersion_;
    // Descends even into subtrees already stale, because placementVersion_ must rise on each
    // change.
    for (auto* c : children_) c->markPlacementChanged();
}

void SceneObject::updateWorldCache() const {
    if (!worldDirty_) return;
    if (parent_) {
        // The parent goes first, as its cached values feed the lines below. A clean object
        // therefore has clean ancestors, which makes the early return valid.
        parent_->updateWorldCache();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = scale(parent_->worldScale_, localScale_);
        // With an unrotated parent at x = 10 and scale 2, local x = 3 gives 10 + 2 * 3 = 16.
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void SceneObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markPlacementChanged();
}
void SceneObject::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    markPlacementChanged();
}
void SceneObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    markPlacementChanged();
}

Vec3 SceneObject::position() const {
    updateWorldCache();
    return worldPosition_;
}
Quat SceneObject::rotation() const {
    updateWorldCache();
    return worldRotation_;
}
Vec3 SceneObject::lossyScale() const {
    updateWorldCache();
    return worldScale_;
}

void SceneObject::setPosition(Vec3 p) {
    if (parent_) {
        // Undoes the parent's offset, then rotation, then scale: world x = 16 under that same
        // parent gives (16 - 10) / 2 = 3.
        Vec3 rel = parent_->rotation().inverse() * (p - parent_->position());
        Vec3 ps = parent_->lossyScale();
        localPosition_ = {ps.x != 0 ? rel.x / ps.x : rel.x, ps.y != 0 ? rel.y / ps.y : rel.y,
                          ps.z != 0 ? rel.z / ps.z : rel.z};
    } else {
        localPosition_ = p;
    }
    markPlacementChanged();
}

void SceneObject::setRotation(Quat q) {
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    markPlacementChanged();
}

void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    // As setRotation then setPosition (the parent's placement is the same for both), with the
    // subtree marked changed once.
    if (parent_) {
        const Quat parentRotation = parent_->rotation();
        localRotation_ = (parentRotation.inverse() * q).normalized();
        Vec3 rel = parentRotation.inverse() * (p - parent_->position());
        Vec3 ps = parent_->lossyScale();
        localPosition_ = {ps.x != 0 ? rel.x / ps.x : rel.x, ps.y != 0 ? rel.y / ps.y : rel.y,
                          ps.z != 0 ? rel.z / ps.z : rel.z};
    } else {
        localRotation_ = q.normalized();
        localPosition_ = p;
    }
    markPlacementChanged();
}

Mat4 SceneObject::localToWorld() const {
    updateWorldCache();
    return Mat4::trs(worldPosition_, worldRotation_, worldScale_);
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    updateWorldCache();
    return worldPosition_ + worldRotation_ * scale(worldScale_, local);
}

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    updateWorldCache();
    Vec3 rel = worldRotation_.inverse() * (world - worldPosition_);
    return {worldScale_.x != 0 ? rel.x / worldScale_.x : rel.x,
            worldScale_.y != 0 ? rel.y / worldScale_.y : rel.y,
            worldScale_.z != 0 ? rel.z / worldScale_.z : rel.z};
}

void SceneObject::lookAt(Vec3 worldPoint, Vec3 upAxis) {
    Vec3 d = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, upAxis));
}

Component* SceneObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The back pointers are set before the world is notified, so the component can already reach
    // its object there. The argument must not be null.
    raw->object_ = this;
    raw->world_ = world_;
    components_.push_back(std::move(c));
    world_->componentAttached(raw);
    return raw;
}

}  // namespace engine
