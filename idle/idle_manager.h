// The money balance and its idle income.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace idle {

class IdleManager : public engine::Component, public frame::SingleInstance<IdleManager> {
  public:
    static constexpr const char* kFallbackName = "IdleManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Adds `amount` to the balance (and to the farm's worth).
    void IncreaseMoney(int32_t amount);
    /// Takes `amount` off the balance; callers check the balance first.
    void DecreaseMoney(int32_t amount);
};

}  // namespace idle
