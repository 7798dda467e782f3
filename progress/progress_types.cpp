/*
 * Makes level progress known to the program: the stations' parts, the step that runs on each save,
 * and the component with its fields and load checks.
 */
#include "engine/content/registry.h"
#include "frame/save_steps.h"
#include "progress/level_progress.h"
#include "progress/station_parts.h"

namespace progress {

void registerTypes() {
    // A repeated call must not add the save step twice.
    static bool done = false;
    if (done) return;
    done = true;
    registerStationParts();
    frame::addSaveStep(&LevelProgress::SaveStep);
    engine::Registry::get()
        .component<LevelProgress>("LevelProgress")
        .field("counters", &LevelProgress::counters)
        .required()
        .field("restoreWindow", &LevelProgress::restoreWindow)
        .check([](const LevelProgress& p, engine::LoadContext& ctx) {
            // Each unset counter is reported by its index, so one load shows them all.
            for (size_t k = 0; k < p.counters.size(); ++k)
                if (!p.counters[k])
                    ctx.fieldError("counters[" + std::to_string(k) + "]", "is not set");
            if (!(p.restoreWindow > 0.0f))
                ctx.fieldError("restoreWindow", "needs some seconds for the machines to start");
        });
}

}  // namespace progress
