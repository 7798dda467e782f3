/*
 * Makes locked areas usable from content and catches names that do not match. Registration
 * describes the component's fields, its Open operation and its value checks, adds the opened count
 * to the run report and installs a scene check. That check compares the area names in the level
 * data held by the scene's managers with the names its LockedArea components carry, and adds a
 * problem for each name without a match.
 */
#include "areas/areas_types.h"

#include <set>
#include <string>
#include <vector>

#include "areas/locked_area.h"
#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "levels/game_manager.h"
#include "stations/purchasable_item.h"

namespace areas {

namespace {

// Every area a level asset lists must be a locked area of the scene, or its gate price would
// open nothing without a word.
void checkAreas(engine::World& world, const std::string& file, std::vector<std::string>& problems) {
    // Inactive objects are searched as well, so an area or manager that starts hidden still takes
    // part.
    std::vector<levels::GameManager*> managers;
    std::vector<LockedArea*> areas;
    for (engine::SceneObject* root : world.roots()) {
        root->getComponentsInChildren(managers, /*includeInactive=*/true);
        root->getComponentsInChildren(areas, /*includeInactive=*/true);
    }
    std::set<std::string> names;
    for (const LockedArea* a : areas) names.insert(a->areaName);
    for (const levels::GameManager* m : managers)
        for (size_t i = 0; i < m->levelsDetails.size(); ++i) {
            const levels::GameLevelManager* level = m->levelsDetails[i];
            // An empty level slot is skipped but keeps its index, so a message's number still
            // matches the asset's list.
            if (!level) continue;
            for (size_t k = 0; k < level->areas.size(); ++k)
                if (!names.count(level->areas[k].area))
                    problems.push_back(
                        file + ": " + m->object()->path() + ": GameManager.levelsDetails[" +
                        std::to_string(i) + "]: areas[" + std::to_string(k) +
                        "].area: no locked area \"" + level->areas[k].area + "\" in the scene");
        }
}

}  // namespace

void registerTypes() {
    // A second call would add the report entry and the scene check again.
    static bool done = false;
    if (done) return;
    done = true;
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        report["areas_opened"] = LockedArea::openedThisRun;
    });
    auto& r = engine::Registry::get();
    r.component<LockedArea>("LockedArea")
        .field("areaName", &LockedArea::areaName)
        .required()
        .field("gate", &LockedArea::gate)
        .required()
        .field("fence", &LockedArea::fence)
        .required()
        .field("contents", &LockedArea::contents)
        .field("openDuration", &LockedArea::openDuration)
        .op("Open", &LockedArea::Open)
        .check([](const LockedArea& a, engine::LoadContext& ctx) {
            if (a.areaName.empty()) ctx.fieldError("areaName", "an area needs a name");
            // Written as a negated comparison so that NaN is refused too; 0 passes.
            if (!(a.openDuration >= 0.0f)) ctx.fieldError("openDuration", "cannot be negative");
        });
    engine::ContentLibrary::addSceneCheck(checkAreas);
}

}  // namespace areas
