// Spawns the walking people of the island.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}

namespace levels {

class PeopleManager : public engine::Component, public frame::SingleInstance<PeopleManager> {
  public:
    static constexpr const char* kFallbackName = "PeopleManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
};

}  // namespace levels
