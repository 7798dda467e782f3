// Variable assets: small authored assets holding one shared value each. Every holder of an asset
// sees the same value; the run-time value starts each run as a copy of the authored default.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "frame/resource_type.h"

namespace engine {
class SceneObject;
class Material;
}  // namespace engine

namespace frame {

template <class T>
class GenericVariable : public engine::Asset {
  public:
    using ValueType = T;

    GenericVariable() = default;
    GenericVariable(const GenericVariable&) = delete;
    GenericVariable& operator=(const GenericVariable&) = delete;

    /// A note for the authors; nothing reads it.
    std::string DeveloperDescription;
    /// The authored default; never changed at run time.
    T _defaultValue{};
    /// The run-time value (the current one, in spite of its name).
    T _originalValue{};
    /// The current value: reading and writing go to `_originalValue`.
    T& Value = _originalValue;

    /// Each run starts from the authored default.
    void onLoaded() override { _originalValue = _defaultValue; }
};

/// What a GameObjectVariable points at: an authored template, or a scene object set at run
/// time. The asset neither owns nor copies it.
struct GameObjectRef {
    const engine::Template* prefab = nullptr;
    engine::Ref<engine::SceneObject> sceneObject;
};

class BoolVariable : public GenericVariable<bool> {};
class IntVariable : public GenericVariable<int32_t> {};
class FloatVariable : public GenericVariable<float> {};
class Vector2Variable : public GenericVariable<engine::Vec2> {};
class Vector3Variable : public GenericVariable<engine::Vec3> {};
class QuaternionVariable : public GenericVariable<engine::Quat> {};
class ColorVariable : public GenericVariable<engine::Color> {};
class GameObjectVariable : public GenericVariable<GameObjectRef> {};
/// The placement node of a scene object (the object itself carries its placement).
class TransformVariable : public GenericVariable<engine::Ref<engine::SceneObject>> {};
class MaterialVariable : public GenericVariable<engine::Material*> {};

/// An authored field that is either a value held in place or a link to a variable asset.
template <class T>
class GenericReference {
  public:
    bool UseConstant = true;
    T ConstantValue{};
    GenericVariable<T>* Variable = nullptr;

    GenericReference() = default;
    explicit GenericReference(T value) : ConstantValue(std::move(value)) {}

    /// The held value while UseConstant is on, else the linked asset's value; assign through
    /// it to write. A missing link falls back to the held value (with a warning).
    T& Value() {
        if (UseConstant) return ConstantValue;
        if (!Variable) {
            engine::log::warning(
                "GenericReference: UseConstant is off but no Variable is linked; using "
                "ConstantValue");
            return ConstantValue;
        }
        return Variable->Value;
    }
    const T& Value() const { return const_cast<GenericReference*>(this)->Value(); }
};

void registerVariableTypes();

}  // namespace frame

namespace engine {

/// A GameObjectVariable's authored value: a template name, or null.
template <>
struct FieldCodec<frame::GameObjectRef> {
    static std::string name() { return "template"; }
    static bool read(const Json& v, frame::GameObjectRef& out, LoadContext& ctx) {
        const Template* t = nullptr;
        if (!FieldCodec<const Template*>::read(v, t, ctx)) return false;
        out.prefab = t;
        out.sceneObject.reset();
        return true;
    }
};

}  // namespace engine
