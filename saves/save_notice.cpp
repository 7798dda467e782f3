/*
 * Tells the player once per level load that the save was repaired or came from a backup, and adds
 * the same facts to the run report. start() hides the panel, the first update() decides whether
 * there is anything to say, and later updates count the display time down. The text shown is also
 * kept in a static, which the report callback reads without needing the component.
 */
#include "saves/save_notice.h"

#include "engine/content/registry.h"
#include "engine/core/prefs.h"
#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "saves/save_code_manager.h"
#include "ui/splash_manager.h"

namespace saves {

void SaveNotice::start() {
    if (engine::SceneObject* shown = panel.get()) shown->setActive(false);
}

void SaveNotice::update() {
    if (!checked_) {
        // The first frame comes after every start: repairs the game found on reading its
        // values (a count above its authored maximum) are in the store's list by then.
        checked_ = true;
        const engine::PreferenceStore* store = world().services().prefs;
        if (!store) return;
        // A restored backup takes precedence: if the backup needed repairs as well, only
        // restoredText is shown.
        const bool restored = !store->restoredBackup().empty();
        if (!restored && store->repairs().empty()) return;
        reportedNotice = restored ? restoredText : repairedText;
        if (engine::ui::Text* text = label.get()) text->setText(reportedNotice);
        if (engine::SceneObject* shown = panel.get()) shown->setActive(true);
        remaining_ = showSeconds;
        engine::traceEvent("save_notice", [&] {
            return nlohmann::json{{"restored", restored}, {"repaired", store->repairs().size()}};
        });
        return;
    }
    // Zero both when no notice was due and after one has run out, so the rest of the method runs
    // only while a notice is up.
    if (remaining_ <= 0.0f) return;
    // The countdown waits for the loader to finish; with no loader set it starts at once. A
    // showSeconds of 4 then lasts about 240 frames at 60 frames a second.
    if (const ui::SplashManager* splash = loader.get(); splash && !splash->Finished()) return;
    remaining_ -= world().time().deltaTime;
    if (remaining_ <= 0.0f)
        if (engine::SceneObject* shown = panel.get()) shown->setActive(false);
}

void registerTypes() {
    // Guards against a second call, which would add the report callback again.
    static bool done = false;
    if (done) return;
    done = true;
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World& world) {
        const engine::PreferenceStore* store = world.services().prefs;
        if (!store) return;
        nlohmann::json repaired = nlohmann::json::array();
        for (const auto& r : store->repairs()) repaired.push_back(r.key);
        nlohmann::json save = {{"repaired", repaired}, {"notice", SaveNotice::reportedNotice}};
        if (!store->restoredBackup().empty())
            save["restored_from"] = store->restoredBackup().filename().string();
        report["save_repair"] = save;
    });
    registerCodeTypes();
    engine::Registry::get()
        .component<SaveNotice>("SaveNotice")
        .field("panel", &SaveNotice::panel)
        .required()
        .field("label", &SaveNotice::label)
        .required()
        .field("repairedText", &SaveNotice::repairedText)
        .required()
        .field("restoredText", &SaveNotice::restoredText)
        .required()
        .field("showSeconds", &SaveNotice::showSeconds)
        .field("loader", &SaveNotice::loader);
}

}  // namespace saves
