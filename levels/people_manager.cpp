/*
 * Fills the scene with walkers at start, each made from a random template at a random point.
 * RandomPoint also serves RandomPeople, which asks it for destinations.
 */
#include "levels/people_manager.h"

#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene_object.h"
#include "frame/reference_manager.h"

namespace levels {

void PeopleManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void PeopleManager::start() {
    for (int i = 0; i < kSpawnCount; ++i) SpawnPeople();
}

// A failed spawn is dropped without a retry, so fewer than kSpawnCount walkers can result;
// peopleCount follows the list.
void PeopleManager::SpawnPeople() {
    const engine::Template* walker = RandomPeoplePrefab();
    engine::SceneObject* point = RandomPoint();
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!walker || !point || !library) return;
    engine::SceneObject* made = library->instantiate(world(), *walker, point->position(),
                                                     engine::Quat::identity(), PeopleParent.get());
    if (!made) return;
    peopleList.emplace_back(made);
    peopleCount = int32_t(peopleList.size());
}

const engine::Template* PeopleManager::RandomPeoplePrefab() const {
    if (peoplePrefabs.empty()) return nullptr;
    // Passing the size relies on range leaving out its upper bound: three templates give 0, 1 or
    // 2.
    return peoplePrefabs[size_t(engine::Random::range(0, int(peoplePrefabs.size())))];
}

engine::SceneObject* PeopleManager::RandomPoint() const {
    if (points.empty()) return nullptr;
    return points[size_t(engine::Random::range(0, int(points.size())))].get();
}

}  // namespace levels
