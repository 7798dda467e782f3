/*
 * Registers each concrete variable asset class under its own name, with the same two authored
 * fields.
 */
#include "frame/variables.h"

#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"

namespace frame {

namespace {

template <class V>
void registerVariable(const std::string& name) {
    using T = typename V::ValueType;
    using Base = GenericVariable<T>;
    // The members belong to Base, so their pointers are cast to members of V, the registered
    // class. _originalValue is left out because onLoaded overwrites it with the default.
    engine::Registry::get()
        .asset<V>(name)
        .field("DeveloperDescription", static_cast<std::string V::*>(&Base::DeveloperDescription))
        .field("_defaultValue", static_cast<T V::*>(&Base::_defaultValue));
}

}  // namespace

void registerVariableTypes() {
    registerVariable<BoolVariable>("BoolVariable");
    registerVariable<IntVariable>("IntVariable");
    registerVariable<FloatVariable>("FloatVariable");
    registerVariable<Vector2Variable>("Vector2Variable");
    registerVariable<Vector3Variable>("Vector3Variable");
    registerVariable<QuaternionVariable>("QuaternionVariable");
    registerVariable<ColorVariable>("ColorVariable");
    // The default goes through FieldCodec<GameObjectRef>, which sets prefab and clears
    // sceneObject.
    registerVariable<GameObjectVariable>("GameObjectVariable");
    registerVariable<TransformVariable>("TransformVariable");
    registerVariable<MaterialVariable>("MaterialVariable");
}

}  // namespace frame
