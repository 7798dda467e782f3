/*
 * Reads layer masks from JSON and describes the physics components and settings to the type
 * registry. The mask reader reports bad input through the load context and returns false.
 * registerPhysicsTypes gives each type a name and lists its fields by member pointer, with one
 * helper adding the fields the three collider types inherit.
 */
#include "engine/content/registry.h"
#include "engine/physics/physics.h"
#include "engine/physics/tap_target.h"

namespace engine {

bool FieldCodec<LayerMask>::read(const Json& v, LayerMask& out, LoadContext& ctx) {
    if (v.is_number_integer()) {
        int64_t n = v.get<int64_t>();
        // The range joins signed and unsigned 32-bit, so -1 and 4294967295 both pass, and both end
        // up as a mask with every bit set.
        if (n < -2147483648LL || n > 0xFFFFFFFFLL) {
            ctx.error("layer mask " + std::to_string(n) + " does not fit in 32 bits");
            return false;
        }
        out.value = uint32_t(n);
        return true;
    }
    if (v.is_array()) {
        // Bits gather in a local so that a bad item halfway through the list leaves out untouched.
        // An empty list gives 0, no layers.
        uint32_t mask = 0;
        for (const Json& item : v) {
            // The type test comes first because get needs an integer; the limit of 31 keeps the
            // shift below inside the mask.
            if (!item.is_number_integer() || item.get<int64_t>() < 0 || item.get<int64_t>() > 31) {
                ctx.error("expected layer numbers 0..31, got " +
                          (item.is_number_integer() ? std::to_string(item.get<int64_t>())
                                                    : jsonKind(item)));
                return false;
            }
            // Each number sets one bit, so [0, 3] gives 1 | 8 = 9 and a repeated number changes
            // nothing.
            mask |= 1u << uint32_t(item.get<int64_t>());
        }
        out.value = mask;
        return true;
    }
    ctx.error("expected a layer mask (an integer or a list of layer numbers), got " + jsonKind(v));
    return false;
}

namespace {

// The casts turn pointers to Collider members into pointers to members of T, so T must derive from
// Collider.
template <class T>
void colliderFields(Registry::Builder<T>& b) {
    b.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
        .field("center", static_cast<Vec3 T::*>(&Collider::center));
}

}  // namespace

void registerPhysicsTypes() {
    auto& r = Registry::get();
    using C = RigidbodyConstraints;
    r.enumeration<RigidbodyConstraints>("RigidbodyConstraints",
                                        {{"None", int64_t(C::None)},
                                         {"FreezePositionX", int64_t(C::FreezePositionX)},
                                         {"FreezePositionY", int64_t(C::FreezePositionY)},
                                         {"FreezePositionZ", int64_t(C::FreezePositionZ)},
                                         {"FreezeRotationX", int64_t(C::FreezeRotationX)},
                                         {"FreezeRotationY", int64_t(C::FreezeRotationY)},
                                         {"FreezeRotationZ", int64_t(C::FreezeRotationZ)},
                                         {"FreezePosition", int64_t(C::FreezePosition)},
                                         {"FreezeRotation", int64_t(C::FreezeRotation)},
                                         {"FreezeAll", int64_t(C::FreezeAll)}},
                                        true);

    r.component<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints);

    // The builder stays in a variable so the helper can add the shared fields before the type's
    // own.
    auto box = r.component<BoxCollider>("BoxCollider");
    colliderFields(box);
    box.field("size", &BoxCollider::size);

    auto sphere = r.component<SphereCollider>("SphereCollider");
    colliderFields(sphere);
    sphere.field("radius", &SphereCollider::radius);

    auto capsule = r.component<CapsuleCollider>("CapsuleCollider");
    colliderFields(capsule);
    capsule.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);

    r.component<TapTarget>("TapTarget")
        .field("mask", &TapTarget::mask)
        .field("OnTap", &TapTarget::OnTap);

    r.asset<PhysicsSettings>("PhysicsSettings")
        .field("gravity", &PhysicsSettings::gravity)
        .field("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs);
}

}  // namespace engine
