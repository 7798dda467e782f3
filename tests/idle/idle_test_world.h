// One launch of the idle layer: a world with a preference store, a recording vibration, the
// tween system, the shipped content's templates, and the money, build and research managers
// wired to idle records made in code.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "effects/effects.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/engine_types.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "game/game_types.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "idle/stats_manager.h"
#include "idle/upgrade.h"
#include "tests/support/temp_dir.h"
#include "ui/window_manager.h"

namespace idletest {

namespace fs = std::filesystem;
// Frame counts in the tests are worked out from this step: 60 frames make a second, so frames(600)
// is ten seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Called again and again within one process, for example on each content check, so registering a
// type twice has to stay harmless.
inline void registerAllTypes() {
    engine::registerEngineTypes();
    game::registerTypes();
}

/// The shipped content (for its row and building templates), loaded once.
inline engine::ContentLibrary& shippedContent() {
    // The lambda runs on the first call only. A load failure is therefore reported in the test
    // that happens to come first, and later tests get the same library without a new message.
    static std::unique_ptr<engine::ContentLibrary> library = [] {
        registerAllTypes();
        auto lib = std::make_unique<engine::ContentLibrary>();
        std::vector<std::string> problems;
        EXPECT_TRUE(lib->load(fs::path(DRIFTWOOD_SOURCE_DIR) / "content", problems))
            << (problems.empty() ? "" : problems.front());
        return lib;
    }();
    // Set on every call and not just after loading, because a test that uses its own library may
    // have replaced or cleared the current one in the meantime.
    engine::ContentLibrary::setCurrent(library.get());
    return *library;
}

using TempDir = testsupport::TempDir;

/// Authored catalogues: each launch gets fresh copies, as a restart reloads the assets.
struct Authored {
    // The lists are matched by index. buildPoints needs an entry for each build price and
    // researchTypes one for each research price, as Launch reads them without a bounds check;
    // buildIncomes and researchEffects may be shorter.
    std::vector<int32_t> buildPrices{100, 400};
    // How many copies each row can hold: here three of row 0 and two of row 1.
    std::vector<size_t> buildPoints{3, 2};
    std::vector<int32_t> researchPrices{50, 80, 120};
    std::vector<idle::UpgradeType> researchTypes{
        idle::UpgradeType::Upgrade1, idle::UpgradeType::Default, idle::UpgradeType::Upgrade4};
    /// Income a second of each building, by row (none: 0).
    std::vector<double> buildIncomes;
    /// The effect of each research row and its amount a level (none: income, 0).
    std::vector<std::pair<effects::Effect, double>> researchEffects;
    bool sfx = true, vibration = true, stats = true;
};

/// The point of copy k of build row `row`.
inline engine::Vec3 pointOf(size_t row, size_t k) {
    // Copy 2 of row 0 stands at (2, 0, -5) and copy 0 of row 1 at (10, 0, -6). Each row has its
    // own z and each copy its own x within it, so a position identifies one building.
    return {float(row) * 10.0f + float(k), 0.0f, -5.0f - float(row)};
}

// The managers in the world point at the records held here, so a Launch has to stay where it was
// built and must not be copied or moved. The world is declared after the store and the services it
// uses and is thus destroyed before them.
struct Launch {
    engine::PreferenceStore prefs;
    engine::RecordingVibration vibration;
    engine::Services services;
    engine::World world;

    frame::RD_IdleData data;
    frame::GamePreferences switches;
    idle::RD_StatsData stats;
    idle::CD_Build cdBuild;
    idle::RD_Build rdBuild;
    idle::CD_Upgrade cdUpgrade;
    idle::RD_Upgrade rdUpgrade;

    // Borrowed pointers to components of objects in the world. They are valid only as long as the
    // world keeps those objects.
    idle::IdleManager* idle = nullptr;
    ui::WindowManager* windows = nullptr;
    idle::Build* build = nullptr;
    idle::Upgrade* upgrade = nullptr;
    engine::ui::Text* moneyText = nullptr;
    engine::ui::Text* changeText = nullptr;
    engine::ui::RectTransform* buildContainer = nullptr;
    engine::ui::RectTransform* upgradeContainer = nullptr;

    // Opens the store and hands over the services first, then fills the records, and only then
    // creates the managers that read them. The catalogues are not loaded here: a test calls
    // loadCatalogues itself and can look at the state before it.
    explicit Launch(const fs::path& saveFile, const Authored& a = {}) {
        engine::ContentLibrary& content = shippedContent();
        prefs.open(saveFile);
        services.prefs = &prefs;
        services.vibration = &vibration;
        world.setServices(&services);
        world.addSystem<engine::TweenSystem>(world);

        // Income is multiplied by this speed, so 1 keeps the authored rates.
        data.gameSpeed = 1.0f;
        switches.SFX = a.sfx;
        switches.Vibration = a.vibration;
        switches.Stats = a.stats;
        // The order is fixed: tests read the build counter at index 1 and the research counter at
        // index 2.
        stats.stats = {{"taps", 0}, {"builds", 0}, {"research", 0}};

        cdBuild.ItemPrefab = content.findTemplate("ui/BuildRow");
        for (size_t row = 0; row < a.buildPrices.size(); ++row) {
            idle::BuildModel m;
            m.itemSprite = "icon_wood";
            m.itemTitle = "building " + std::to_string(row);
            m.itemDesc = "desc " + std::to_string(row);
            m.itemPrefab.objPrefab = content.findTemplate("buildings/FishingHut");
            // A row without an authored income keeps the default of BuildModel.
            if (row < a.buildIncomes.size()) m.incomePerSecond = a.buildIncomes[row];
            for (size_t k = 0; k < a.buildPoints[row]; ++k)
                m.itemPrefab.objPoints.push_back(pointOf(row, k));
            cdBuild.buildItems.push_back(m);
        }
        // One zero per row, because the state lists are matched with the catalogue by index.
        // Counts above zero come from purchases or from the store.
        rdBuild.buildAmounts.assign(a.buildPrices.size(), 0);
        rdBuild.buildPrices = a.buildPrices;

        cdUpgrade.ShopItemPrefab = content.findTemplate("ui/UpgradeRow");
        for (size_t row = 0; row < a.researchPrices.size(); ++row) {
            idle::UpgradeModel m;
            m.ItemTitle = "research " + std::to_string(row);
            m.ItemIcon = "star";
            m.UpgradeType = a.researchTypes[row];
            if (row < a.researchEffects.size())
                std::tie(m.Effect, m.EffectPerLevel) = a.researchEffects[row];
            cdUpgrade.UpgradeItemsCommon.push_back(m);
        }
        rdUpgrade.upgradeAmounts.assign(a.researchPrices.size(), 0);
        rdUpgrade.upgradePrices = a.researchPrices;

        engine::SceneObject* canvas = world.createObject("HUD");
        moneyText = world.createObject("Money", canvas)->addComponent<engine::ui::Text>();
        // Not a money figure, so a test can see whether the display has been written since.
        moneyText->text = "authored";
        changeText = world.createObject("Change", canvas)->addComponent<engine::ui::Text>();
        buildContainer =
            world.createObject("BuildRows", canvas)->addComponent<engine::ui::RectTransform>();
        upgradeContainer =
            world.createObject("UpgradeRows", canvas)->addComponent<engine::ui::RectTransform>();

        engine::SceneObject* managers = world.createObject("Managers");
        idle = world.createObject("IdleManager", managers)->addComponent<idle::IdleManager>();
        // All four managers share this one record. That is how a purchase made through build or
        // upgrade reaches the money text that windows keeps.
        idle->data = &data;
        idle->statsData = &stats;
        windows = world.createObject("WindowManager", managers)->addComponent<ui::WindowManager>();
        windows->data = &data;
        windows->moneyText = moneyText;
        windows->moneyStateText = changeText;
        build = world.createObject("Build", managers)->addComponent<idle::Build>();
        build->gamePreferences = &switches;
        build->cd_Build = &cdBuild;
        build->rd_Build = &rdBuild;
        build->data = &data;
        build->statsData = &stats;
        build->ShopContainer = buildContainer;
        upgrade = world.createObject("Upgrade", managers)->addComponent<idle::Upgrade>();
        upgrade->gamePreferences = &switches;
        upgrade->cd_Upgrade = &cdUpgrade;
        upgrade->rd_Upgrade = &rdUpgrade;
        upgrade->data = &data;
        upgrade->statsData = &stats;
        upgrade->ShopContainer = upgradeContainer;
        // The first frame, run only after every reference above is set. When the constructor
        // returns, the managers have been through one frame and the tests can use them.
        world.step(kFrame);
    }

    /// What the loader does on its 80th and 100th frames.
    void loadCatalogues() {
        // The flag goes first: Initialize does nothing while loadBuild is false, so the other
        // order would leave the container without rows.
        data.loadBuild = true;
        build->Initialize();
        data.loadUpgrade = true;
        upgrade->Initialize();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    /// The copies of buildings standing on the island, in creation order.
    std::vector<engine::SceneObject*> buildings() {
        // Finds the buildings by the name given to the copies and looks at root objects only. If
        // the copies were renamed or placed under a parent, this list would be empty, and checks
        // that expect no buildings would pass for the wrong reason.
        std::vector<engine::SceneObject*> out;
        for (engine::SceneObject* r : world.roots())
            if (r->name() == "newBuild") out.push_back(r);
        return out;
    }
    void quit() {
        // Comes before the save so that whatever components store when the game quits still
        // reaches the file.
        world.applicationQuit();
        prefs.save();
    }
};

}  // namespace idletest
