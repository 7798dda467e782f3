// The executable's content check on the shipped content and on broken copies of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tests/support/run_driftwood.h"

namespace {

namespace fs = std::filesystem;

using GameRun = testsupport::CommandResult;

// All tests here judge the program from outside, by the exit code and the printed text of the
// result: 0 for content without problems, 1 for content that is refused.
GameRun runGame(const std::string& args) {
    return testsupport::runDriftwood(args);
}

// Gives each test its own copy of the shipped content to break. The tests change JSON through
// read() and write(), then point the executable at the copy with --content; the source folder is
// only read.
class ContentCheck : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("driftwood-content-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id has to go first: fs::copy without
        // an overwrite option fails on files that already exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(std::string(DRIFTWOOD_SOURCE_DIR) + "/content", dir / "content",
                 fs::copy_options::recursive);
    }
    // Runs after a failed test body too, so the broken copy does not stay behind; the program's
    // output in the failure message is what remains to look at.
    void TearDown() override { fs::remove_all(dir); }

    // The path is relative to the copied content folder. A missing or malformed file makes parse
    // throw, which fails the test instead of giving it an empty document to edit.
    nlohmann::json read(const std::string& relative) {
        std::ifstream in(dir / "content" / relative);
        return nlohmann::json::parse(in);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the executable is started on it. The old file is replaced whole.
    void write(const std::string& relative, const nlohmann::json& j) {
        std::ofstream(dir / "content" / relative) << j.dump(1);
    }

    // Root of the test's scratch space: the content copy lies in "content", and a save folder can
    // be put beside it without becoming part of the content.
    fs::path dir;
};

// No --content is passed, so the copy made by SetUp plays no part here: the executable checks the
// content it finds by default.
TEST_F(ContentCheck, ShippedContentHasNoProblems) {
    GameRun run = runGame("--check-content");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("no problems"), std::string::npos) << run.output;
}

// Two faults in two files are made before a single check, and both must be in its output, so a
// check that stopped at the first problem would fail here.
TEST_F(ContentCheck, BrokenContentIsReportedWithFileObjectAndFieldAndNeverStarted) {
    // A template naming a component type that does not exist.
    nlohmann::json tree = read("templates/island/Tree.json");
    // The double braces make an object with one key, {"type": "Chainsaw"}; a single pair would
    // append an array of two strings.
    tree["components"].push_back({{"type", "Chainsaw"}});
    write("templates/island/Tree.json", tree);
    // A scene field pointing at an object that is not there.
    nlohmann::json main = read("scenes/Main.json");
    // Objects are looked up by name, not by position. If the name were not there, nothing would be
    // changed and the expectation of an error below would fail, so a rename in the scene does not
    // go unnoticed.
    for (auto& object : main["objects"])
        if (object.value("name", "") == "ArcadeManager")
            object["components"][0]["CameraController"] = "NoSuchRig#SmoothCamera";
    write("scenes/Main.json", main);

    const std::string content = (dir / "content").string();
    GameRun check = runGame("--check-content --content " + content);
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("templates/island/Tree.json"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("unknown component type \"Chainsaw\""), std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("scenes/Main.json: ArcadeManager: ArcadeManager.CameraController"),
              std::string::npos)
        << check.output;

    // The game itself refuses to start on it and writes no save.
    const fs::path save = dir / "save";
    // Ten frames bound the run: if the game did start on this content, it would still end by
    // itself and the exit code would tell.
    GameRun game =
        runGame("--headless --frames 10 --content " + content + " --save-dir " + save.string());
    EXPECT_EQ(game.exitCode, 1) << game.output;
    EXPECT_FALSE(fs::exists(save / "driftwood-save.json"));
}

TEST_F(ContentCheck, UnreadableJsonIsReportedNotCrashedOn) {
    // Written as raw text because write() can only produce valid JSON; this stops after the colon,
    // with neither a value nor a closing brace.
    std::ofstream(dir / "content" / "assets" / "island" / "tree.json") << "{\"maxHealth\": ";
    GameRun check = runGame("--check-content --content " + (dir / "content").string());
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("assets/island/tree.json: not valid JSON"), std::string::npos)
        << check.output;
}

// Two checks in a row: first the sale rate alone, then two faults in the scene with the rate
// mended, so that each check's exit code stems from its own faults.
TEST_F(ContentCheck, MarketAndTutorialRulesAreContentErrors) {
    nlohmann::json resources = read("assets/island/resources.json");
    // Zero is the edge of the rule: not negative, yet not positive either.
    resources["arcadeData"]["ResourceToCoinMultiply"] = 0;
    write("assets/island/resources.json", resources);
    const std::string content = (dir / "content").string();
    GameRun check = runGame("--check-content --content " + content);
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(
        check.output.find("assets/island/resources.json: arcadeData: "
                          "ArcadeData.ResourceToCoinMultiply: the sale rate must be positive"),
        std::string::npos)
        << check.output;

    // Back to a positive rate, so the second check can fail only through the scene changes below.
    resources["arcadeData"]["ResourceToCoinMultiply"] = 3;
    write("assets/island/resources.json", resources);
    nlohmann::json main = read("scenes/Main.json");
    for (auto& object : main["objects"]) {
        // Index 6 is the seventh entry, so the list ends up one short of the seven that are
        // needed.
        if (object.value("name", "") == "ArcadeManager")
            object["components"][0]["ResourceTexts"].erase(6);
        // The guide line's object is a child of Managers, which is why the expected message names
        // it by the path Managers/TutorialLineManager.
        if (object.value("name", "") == "Managers")
            for (auto& child : object["children"])
                if (child.value("name", "") == "TutorialLineManager")
                    child["components"][0].erase("line");
    }
    write("scenes/Main.json", main);
    check = runGame("--check-content --content " + content);
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("scenes/Main.json: ArcadeManager: ArcadeManager.ResourceTexts: "
                                "needs 7 entries"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("scenes/Main.json: Managers/TutorialLineManager: "
                                "TutorialLineManager.line: required"),
              std::string::npos)
        << check.output;
}

}  // namespace

namespace {

TEST_F(ContentCheck, LevelListsMustCoverEveryLevelsSlots) {
    nlohmann::json main = read("scenes/Main.json");
    for (auto& object : main["objects"])
        if (object.value("name", "") == "Managers")
            for (auto& child : object["children"])
                if (child.value("name", "") == "GameManager") {
                    // A reference into main, so the erasures below land in the document that is
                    // written back. Removing index 2 leaves two ship takers where three are
                    // needed; removing index 1 leaves one flag where two are needed.
                    auto& manager = child["components"][0];
                    manager["shipTaker"].erase(2);             // the last level has three slots
                    manager["proMachineBothActive"].erase(1);  // a tier has two machines
                }
    write("scenes/Main.json", main);
    const std::string content = (dir / "content").string();
    GameRun check = runGame("--check-content --content " + content);
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("scenes/Main.json: Managers/GameManager: GameManager.shipTaker: "
                                "has 2 entries, needs 3"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("GameManager.proMachineBothActive: has 1 entries, needs 2"),
              std::string::npos)
        << check.output;

    // main still holds the two shortened lists from above. The empty level list comes on top of
    // them, so the exit code alone proves nothing new and the field's name is looked for in the
    // output.
    for (auto& object : main["objects"])
        if (object.value("name", "") == "Managers")
            for (auto& child : object["children"])
                if (child.value("name", "") == "GameManager")
                    child["components"][0]["levelsDetails"] = nlohmann::json::array();
    write("scenes/Main.json", main);
    check = runGame("--check-content --content " + content);
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("GameManager.levelsDetails"), std::string::npos) << check.output;
}

// A store taker swaps each delivered item for its final object; one without it would destroy
// what it is given and could never fill, so the level could never be won.
TEST_F(ContentCheck, StoreTakerWithoutFinalObjectsIsAnError) {
    nlohmann::json store = read("templates/stations/ShipStore.json");
    // Only the Taker loses the field; the template's other components stay as shipped.
    for (auto& component : store["components"])
        if (component.value("type", "") == "Taker") component.erase("setFinalObjects");
    write("templates/stations/ShipStore.json", store);
    GameRun check = runGame("--check-content --content " + (dir / "content").string());
    EXPECT_EQ(check.exitCode, 1) << check.output;
    // The problem is expected under the template's own file and object, not under the places in
    // the scene that use it.
    EXPECT_NE(check.output.find("templates/stations/ShipStore.json: ShipStore: "
                                "Taker.setFinalObjects: a store taker needs the final object"),
              std::string::npos)
        << check.output;
}

}  // namespace

namespace {

/// The guide line's component in a Main scene document.
nlohmann::json& guideLine(nlohmann::json& main) {
    // Returns a reference into the caller's document, so an assignment through it edits the scene
    // that is written out afterwards. It throws when the object is missing, so a case cannot pass
    // on an unchanged scene.
    for (auto& object : main["objects"])
        if (object.value("name", "") == "Managers")
            for (auto& child : object["children"])
                if (child.value("name", "") == "TutorialLineManager") return child["components"][0];
    throw std::runtime_error("no TutorialLineManager in Main");
}

/// The placement of the object at `path` ("Shore/Ship Store 1").
nlohmann::json& placed(nlohmann::json& main, const std::string& path) {
    // Goes down one name per round. For "Shore/Ship Store 1" (18 characters) the slash is at 5, so
    // "Shore" is found and its children are next; no further slash makes the second name run to
    // the end, start becomes 19 and the loop stops.
    nlohmann::json* list = &main["objects"];
    nlohmann::json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        found = nullptr;
        // There is no break, so among siblings with the same name the last one is taken.
        for (auto& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path);
        // Only done when more names follow, because [] on a document that can be changed adds a
        // missing key: the object that is returned must not gain an empty "children". Where a
        // parent has none, the next round finds nothing and throws.
        if (slash < path.size()) list = &(*found)["children"];
        start = slash + 1;
    }
    return *found;
}

TEST_F(ContentCheck, GuideTargetsAndHooksMustLineUp) {
    // One way to break the link between the guide's targets and the hooks that move it on: change
    // edits a fresh scene, and problem is the text the check must then print.
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* problem;
    };
    // The shipped list has five targets, 0 to 4, and four hooks, one for each target after the
    // first. Erasing index 4 leaves three targets after the first, hence "4 hooks" against "only 3
    // targets"; index 4 is also the last target that must bind tutorialDone.
    const Case cases[] = {
        {"a first target with no hook (a tree)",
         [](nlohmann::json& main) {
             // Inserted at the front, the tree becomes tutorialPoint[0] and the shipped targets
             // each move up by one.
             auto& points = guideLine(main)["tutorialPoint"];
             points.insert(points.begin(), "Island/Trees/Tree 3");
         },
         "TutorialLineManager.tutorialPoint[0] (Island/Trees/Tree 3): nothing there moves the "
         "guide on"},
        {"the pile's hook unbound",
         [](nlohmann::json& main) { guideLine(main)["tutorialPoint"][0] = "Stations/Trash Point"; },
         "tutorialPoint[0] (Stations/Trash Point): nothing there moves the guide on"},
        {"more hooks than targets (the ship's store dropped)",
         [](nlohmann::json& main) { guideLine(main)["tutorialPoint"].erase(4); },
         "TutorialLineManager.tutorialPoint: 4 hooks move the guide on, but only 3 targets "
         "follow the first"},
        {"no tutorialDone bound",
         [](nlohmann::json& main) { placed(main, "Shore/Ship Store 1")["overrides"].erase(1); },
         "TutorialLineManager.tutorialPoint: no taker's tutorialDone is bound, so the guide "
         "never finishes"},
        {"tutorialDone bound on another store than the last target",
         [](nlohmann::json& main) { guideLine(main)["tutorialPoint"][4] = "Shore/Ship Store 2"; },
         "tutorialPoint[4] (Shore/Ship Store 2): the last target's taker does not bind "
         "tutorialDone"},
    };
    const nlohmann::json shipped = read("scenes/Main.json");
    const std::string content = (dir / "content").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the shipped scene and overwrites the file of the case before, so
        // faults do not add up from case to case.
        nlohmann::json main = shipped;
        c.change(main);
        write("scenes/Main.json", main);
        GameRun check = runGame("--check-content --content " + content);
        EXPECT_EQ(check.exitCode, 1) << check.output;
        EXPECT_NE(check.output.find("scenes/Main.json: Managers/TutorialLineManager: "),
                  std::string::npos)
            << check.output;
        EXPECT_NE(check.output.find(c.problem), std::string::npos) << check.output;
    }
}

}  // namespace

TEST_F(ContentCheck, TheGoalChainIsChecked) {
    nlohmann::json chain = read("assets/goals/chain.json");
    // A reference into chain, so the edits below are in what gets written. Each fault sits on a
    // goal of its own, which lets the index in a message show which edit it answers.
    auto& goals = chain["GoalChain"]["goals"];
    goals.back()["next"] = goals.front()["id"];  // back to the start
    goals[1]["event"] = "jump";
    // One below the lowest target allowed.
    goals[2]["target"] = 0;
    goals[3]["incomeSeconds"] = -60;
    // 120 seconds is a valid reward by itself; the error comes from the zero money beside it, the
    // least amount such a reward must name. Goal 3 has the other fault, a negative time.
    goals[4]["incomeSeconds"] = 120;
    goals[4]["money"] = 0;
    write("assets/goals/chain.json", chain);
    GameRun check = runGame("--check-content --content " + (dir / "content").string());
    EXPECT_EQ(check.exitCode, 1) << check.output;
    // All five messages must come out of the one run, so the check has to go on after each
    // problem.
    for (const char* expected : {"assets/goals/chain.json: GoalChain: GoalChain.goals: the chain "
                                 "loops back to \"goal001\"",
                                 "GoalChain.goals[1].event: \"jump\" is not a deed the goals count",
                                 "GoalChain.goals[2].target: must be at least 1",
                                 "GoalChain.goals[3].incomeSeconds: must not be negative",
                                 "GoalChain.goals[4].money: a reward in seconds of income needs "
                                 "its least amount"})
        EXPECT_NE(check.output.find(expected), std::string::npos) << expected << "\n"
                                                                  << check.output;
}

// A locked area's content: a level listing an area the scene lacks, a gate price below 1, one
// priced both in goods and in money, and an area with no gate are each refused with file,
// object and field.
TEST_F(ContentCheck, BadLockedAreasAreContentErrors) {
    // A case breaks either a level's area list or the scene. With no level named, areas is ignored
    // and dropGate makes the fault.
    struct Case {
        const char* level;     // the level whose areas are replaced (or none)
        nlohmann::json areas;  // its areas
        bool dropGate;         // the scene's Shore Grove loses its gate
        const char* expected;
    };
    // An unknown area is reported against the scene's level list, where Level3 is index 2 counted
    // from zero. Prices and missing names can be judged from the level alone and are reported in
    // levels.json. The prices 0 and -3 are both refused, but under different fields: price for
    // goods, money for coins.
    const Case cases[] = {
        {"Level3",
         {{{"area", "Moon Grove"}, {"price", 8}}},
         false,
         "scenes/Main.json: Managers/GameManager: GameManager.levelsDetails[2]: areas[0].area: no "
         "locked area \"Moon Grove\" in the scene"},
        {"Level4",
         {{{"area", "North Grove"}, {"price", 0}}},
         false,
         "assets/levels/levels.json: Level4: GameLevelManager.areas[0].price: a gate needs a "
         "price of at least 1"},
        {"Level4",
         {{{"price", 5}}},
         false,
         "assets/levels/levels.json: Level4: GameLevelManager.areas[0].area"},
        {"Level4",
         {{{"area", "North Grove"}, {"price", 5}, {"money", 900}}},
         false,
         "assets/levels/levels.json: Level4: GameLevelManager.areas[0].money: a gate is paid in "
         "goods (price) or in money, not both"},
        {"Level4",
         {{{"area", "North Grove"}, {"money", -3}}},
         false,
         "assets/levels/levels.json: Level4: GameLevelManager.areas[0].money: cannot be negative"},
        {nullptr, nullptr, true, "scenes/Main.json: Areas/Shore Grove: LockedArea.gate"},
    };
    // Both shipped documents are read once and kept unchanged; every case edits copies of them.
    const nlohmann::json levels = read("assets/levels/levels.json");
    const nlohmann::json main = read("scenes/Main.json");
    for (const Case& c : cases) {
        // Both files are written in every case, even the one left as shipped, so the fault of the
        // case before is wiped out.
        nlohmann::json changedLevels = levels;
        if (c.level) changedLevels[c.level]["areas"] = c.areas;
        write("assets/levels/levels.json", changedLevels);
        nlohmann::json changedMain = main;
        if (c.dropGate)
            for (auto& object : changedMain["objects"])
                if (object.value("name", "") == "Areas")
                    for (auto& area : object["children"])
                        if (area.value("name", "") == "Shore Grove")
                            area["components"][0].erase("gate");
        write("scenes/Main.json", changedMain);
        GameRun check = runGame("--check-content --content " + (dir / "content").string());
        // There is no scoped trace here, so the expected text is printed with the output to show
        // which case failed.
        EXPECT_EQ(check.exitCode, 1) << c.expected << check.output;
        EXPECT_NE(check.output.find(c.expected), std::string::npos) << c.expected << check.output;
    }
}
