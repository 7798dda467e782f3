// Spawns the walking people of the island and hands out their random destinations.
#pragma once

#include <vector>

#include "engine/content/asset.h"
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
    /// Walkers spawned when the manager starts.
    static constexpr int kSpawnCount = 10;

    engine::Ref<frame::ReferenceManager> referenceManager;
    /// Run time: the spawned walkers.
    std::vector<engine::Ref<engine::SceneObject>> peopleList;
    int32_t peopleCount = 0;
    std::vector<const engine::Template*> peoplePrefabs;
    /// The destinations and spawn points.
    std::vector<engine::Ref<engine::SceneObject>> points;
    engine::Ref<engine::SceneObject> PeopleParent;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Spawns the walkers.
    void start() override;

    /// One walker from a random template at a random point (nothing without either).
    void SpawnPeople();
    /// A uniformly chosen template; null when there is none.
    const engine::Template* RandomPeoplePrefab() const;
    /// A uniformly chosen point; null when there is none.
    engine::SceneObject* RandomPoint() const;
};

}  // namespace levels
