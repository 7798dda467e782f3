// The notice of a repaired or restored save comes up with the island's first frame and stays for
// its whole time once nothing covers it: a loader over the HUD does not use the time up.
#include "saves/save_notice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "tests/support/temp_dir.h"
#include "ui/splash_manager.h"

namespace {

TEST(SaveNotice, ARestoredSaveIsShownForItsWholeTimeAfterTheLoaderIsGone) {
    testsupport::TempDir dir;
    const auto file = dir.path / "driftwood-save.json";
    std::filesystem::create_directories(dir.path / "backups");
    std::ofstream(dir.path / "backups" / "driftwood-save.4.json")
        << R"({"format": "driftwood-prefs", "version": 1, "seq": 4, "ints": {"HasPlayed": 1}})";
    std::ofstream(file) << R"({"format": "driftwood-prefs", "seq": 9, "ints": {)";
    engine::PreferenceStore store;
    store.open(file);
    ASSERT_FALSE(store.restoredBackup().empty());

    engine::World world;
    engine::Services services;
    services.prefs = &store;
    world.setServices(&services);
    engine::SceneObject* panel = world.createObject("Notice");
    // The loader as it stands once its count is over: only its panel is still up.
    engine::SceneObject* loader = world.createObject("Splash Panel");
    auto* splash = world.createObject("Splash")->addComponent<ui::SplashManager>();
    splash->setEnabled(false);  // its own start and count are not what this looks at
    splash->gameLoadValue = ui::SplashManager::kLoadMaximum;
    splash->splashPanel.reset(loader);
    auto* notice = world.createObject("SaveNotice")->addComponent<saves::SaveNotice>();
    notice->panel.reset(panel);
    notice->loader.reset(splash);
    notice->restoredText = "存档已从备份恢复";
    notice->showSeconds = 4.0f;
    const auto run = [&](float seconds) {
        for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) world.step(1.0f / 60.0f);
    };

    run(10.0f);  // the loader is up far longer than the notice's time
    EXPECT_TRUE(panel->activeSelf()) << "the notice waits for the loader";
    loader->setActive(false);
    run(3.9f);
    EXPECT_TRUE(panel->activeSelf());
    run(0.2f);
    EXPECT_FALSE(panel->activeSelf()) << "gone after its time";
    EXPECT_EQ(saves::SaveNotice::reportedNotice, "存档已从备份恢复");
}

}  // namespace
