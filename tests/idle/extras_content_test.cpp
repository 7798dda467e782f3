// The content check on broken copies of the shipped boosts, rewards, worlds and statistics.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/run_driftwood.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Check = testsupport::CommandResult;

// Copies the shipped content into a temporary folder for each test, breaks the copy by editing its
// JSON, runs the program's content check on it and looks for the expected messages in the output.
// Edits must come before the check, and several can be made first, since one run reports them
// together. The test on world previews needs no copy: it reads the shipped files directly and
// compares label texts with prices.
class ExtrasContent : public testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("driftwood-extras-content-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left under the same name would make the copy fail, since fs::copy treats an
        // existing file as an error unless told otherwise.
        fs::remove_all(dir);
        fs::copy(std::string(DRIFTWOOD_SOURCE_DIR) + "/content", dir, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    void edit(const std::string& relative, const std::function<void(json&)>& change) {
        json j;
        {
            // The inner scope closes the file before it is opened again for writing; the temporary
            // output stream then closes at the end of its statement, so the check finds the whole
            // file.
            std::ifstream in(dir / relative);
            j = json::parse(in);
        }
        change(j);
        std::ofstream(dir / relative) << j.dump(1);
    }
    /// The component of `type` on the scene object at `path` of Main.
    static json& component(json& scene, const std::string& path, const std::string& type) {
        // For "Managers/WorldManager" the first pass takes "Managers" from the scene's objects,
        // the second takes "WorldManager" from its children and ends the walk, as no slash
        // follows.
        json* list = &scene["objects"];
        json* found = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string name = path.substr(start, slash - start);
            for (auto& o : *list)
                if (o.value("name", "") == name) found = &o;
            list = &(*found)["children"];
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // The result is a reference into the scene, so changing it changes the document that
        // edit() writes back.
        for (auto& c : (*found)["components"])
            if (c.value("type", "") == type) return c;
        throw std::runtime_error("no component " + type + " on " + path);
    }
    Check check() { return testsupport::runDriftwood("--check-content --content " + dir.string()); }

    fs::path dir;
};

TEST_F(ExtrasContent, StatisticsNeedTheThreeCounterLines) {
    // Index 2 is the third line; with three shipped lines, two remain, one short of the minimum.
    edit("assets/idle/stats.json", [](json& j) { j["statsData"]["stats"].erase(2); });
    Check c = check();
    EXPECT_EQ(c.exitCode, 1) << c.output;
    EXPECT_NE(
        c.output.find("assets/idle/stats.json: statsData: RD_StatsData.stats: needs at least 3"),
        std::string::npos)
        << c.output;
}

TEST_F(ExtrasContent, EveryPerWorldListHasOneEntryPerWorld) {
    // With three worlds, each erase leaves two entries, and a slider for world 3 is out of range
    // because worlds count from 0.
    edit("assets/idle/worlds.json", [](json& j) { j["worldData"]["worldPrices"].erase(1); });
    edit("scenes/Main.json", [](json& j) {
        json& m = component(j, "Managers/WorldManager", "WorldManager");
        m["worldObjects"].erase(2);
        m["slider"] = 3;
    });
    Check c = check();
    EXPECT_EQ(c.exitCode, 1) << c.output;
    const std::string where = "scenes/Main.json: Managers/WorldManager: WorldManager.";
    for (const char* field :
         {"worldObjects: has 2", "worldData.worldPrices: has 2", "slider: world 3"})
        EXPECT_NE(c.output.find(where + field), std::string::npos) << field << "\n" << c.output;
}

// The world window's previews print each world's price; when the prices are tuned the labels
// must follow, or the window asks for one price and takes another.
TEST(WorldPreviews, ThePriceOnEachPreviewIsTheWorldsPrice) {
    const std::string content = std::string(DRIFTWOOD_SOURCE_DIR) + "/content/";
    // Copied out of the parsed document, which is a temporary and gone after this statement.
    const json prices =
        json::parse(std::ifstream(content + "assets/idle/worlds.json"))["worldData"]["worldPrices"];
    std::vector<std::string> labels;
    // A std::function lets the lambda call itself. It handles an object before its children, so
    // labels are collected in document order, which has to be the order of the worlds.
    std::function<void(const json&)> visit = [&](const json& o) {
        for (const auto& c : o.value("components", json::array()))
            if (c.value("type", "") == "Text" && c.value("text", "").rfind("价格: $", 0) == 0)
                labels.push_back(c["text"].get<std::string>());
        for (const auto& child : o.value("children", json::array())) visit(child);
    };
    visit(json::parse(std::ifstream(content + "templates/ui/WorldWindow.json")));
    // Guards the indexing below, where world 1 uses labels[0] and world 2 labels[1].
    ASSERT_EQ(labels.size() + 1, prices.size()) << "the first world is free and shows no price";
    for (size_t world = 1; world < prices.size(); ++world)
        EXPECT_EQ(labels[world - 1], "价格: $" + std::to_string(prices[world].get<int>()));
}

TEST_F(ExtrasContent, RewardButtonsAndTheStatLineNeedTheirParts) {
    edit("templates/ui/RewardButton.json", [](json& j) {
        auto& comps = j["components"];
        // Runs from the back because an erase shifts the later entries down; three components are
        // visited as 2, 1, 0.
        for (size_t i = comps.size(); i-- > 0;)
            if (comps[i]["type"] == "Button") comps.erase(i);
    });
    edit("scenes/Main.json", [](json& j) {
        component(j, "Managers/StatsManager", "StatsManager")["statsPrefab"] = "ui/RewardButton";
        component(j, "Managers/BoostManager", "BoostManager").erase("boostData");
    });
    Check c = check();
    EXPECT_EQ(c.exitCode, 1) << c.output;
    for (const char* expected :
         {"scenes/Main.json: Managers/RewardManager: RewardManager.rewardButtonPrefab: template "
          "\"ui/RewardButton\" has no Button",
          "scenes/Main.json: Managers/StatsManager: StatsManager.statsPrefab: template "
          "\"ui/RewardButton\" needs a PrefabElements",
          "scenes/Main.json: Managers/BoostManager: BoostManager.boostData: required"})
        EXPECT_NE(c.output.find(expected), std::string::npos) << expected << "\n" << c.output;
}

}  // namespace
