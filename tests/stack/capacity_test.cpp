// The rewarded-video capacity upgrade, its popup, the saved capacity, the run report's stack
// fields and the content checks of the stack's per-kind tables.
#include "ads/sdk.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/ui/graphics.h"
#include "frame/pref_keys.h"
#include "tests/stack/stack_test_world.h"

namespace {

using namespace stacktest;
using Pelko::AdState;

// Covers the capacity gained from rewarded videos, the popup announcing it, the run report and the
// loading checks of the stack's tables. PopupWorld adds a hidden panel with a text and attaches
// both before the step that starts the stack. A successful video result raises the shared capacity
// variable, writes it to the preferences, shows the popup and leaves a trace event; a stack that
// starts later reads the saved value back. The content cases use no running world: they write a
// small content folder, load it and compare the first problem reported.
struct PopupWorld : StackWorld {
    SceneObject* panel = world.createObject("Panel");
    engine::ui::Text* text = world.createObject("Text", panel)->addComponent<engine::ui::Text>();

    PopupWorld() {
        panel->setActive(false);
        stack->popupPanel = panel;
        stack->popupText = text;
        world.step(kDt);  // the stack starts
    }
};

TEST(CapacityUpgrade, EverySuccessRaisesSavesAndAnnouncesTheCapacity) {
    PopupWorld w;
    TraceScope trace;
    // Set after the stack has started, so the sums below begin at a known 10.
    w.capacity->Value = 10;
    // None of these results may touch the capacity, the saved key or the panel; success alone
    // counts.
    for (AdState other : {AdState::ERROR, AdState::SHOW, AdState::CLOSE, AdState::CLICK})
        w.stack->OnVideoResult(other);
    EXPECT_EQ(w.capacity->Value, 10);
    EXPECT_FALSE(w.prefs.hasKey(frame::keys::PlayerMaxCapacity));
    EXPECT_FALSE(w.panel->activeSelf());

    // The default step is 1, so 10 becomes 11, and the text names the new capacity, not the gain.
    w.stack->OnVideoResult(AdState::SUCC);
    EXPECT_EQ(w.capacity->Value, 11);
    EXPECT_EQ(w.text->text, "最大容量已提升至: 11");
    EXPECT_TRUE(w.panel->activeSelf());
    EXPECT_EQ(w.prefs.getInt(frame::keys::PlayerMaxCapacity), 11);
    EXPECT_FALSE(w.prefs.dirty()) << "written through at once";

    // The step is read at the time of the result, so the next success adds 5: 11 + 5 = 16.
    w.stack->capacityUpgradeStep = 5;
    w.stack->OnVideoResult(AdState::SUCC);  // a second report for the same video counts too
    EXPECT_EQ(w.capacity->Value, 16);
    // Two successes leave two events; the four other results leave none. The value traced is the
    // new capacity.
    ASSERT_EQ(trace.named("capacity").size(), 2u);
    EXPECT_EQ(trace.named("capacity")[1]["value"], 16);

    // The next run starts from the saved capacity.
    PreferenceStore reopened;
    // A second store reads the file itself, which proves that the value reached the disk and not
    // just the memory of the first store.
    reopened.open(w.dir.path / "save.json");
    EXPECT_EQ(reopened.getInt(frame::keys::PlayerMaxCapacity), 16);
    // 23 differs from both the 16 reached above and the authored 10, so the value found at the end
    // can only come from the preferences.
    w.prefs.setInt(frame::keys::PlayerMaxCapacity, 23);
    SceneObject* next = w.world.createObject("NextPlayer");
    auto* stack = next->addComponent<PlayerCollectable>();
    // The new stack gets its own variable, apart from the one the first stack raised.
    auto* authored = w.variable<frame::IntVariable>(10);
    stack->MaxCollectableCount = authored;
    // The saved capacity is applied when the new stack starts, in this frame.
    w.frame();
    EXPECT_EQ(authored->Value, 23);
}

TEST(CapacityUpgrade, WithoutASavedKeyTheAuthoredCapacityStays) {
    StackWorld w(12);
    w.frame();
    EXPECT_EQ(w.capacity->Value, 12);
}

// Growing takes 0.25 s, holding 1.2 s and shrinking 0.2 s, 1.65 s together. The second popup opens
// 1.3 s into the first, while that one is still held.
TEST(Popup, GrowsHoldsShrinksAndARepeatRestartsIt) {
    PopupWorld w;
    w.stack->ShowPopup("a");
    EXPECT_EQ(w.panel->localScale().x, 0.0f);
    w.run(0.3f);
    EXPECT_NEAR(w.panel->localScale().x, 1.0f, 1e-4f);
    w.run(1.0f);
    w.stack->ShowPopup("b");
    EXPECT_EQ(w.text->text, "b");
    EXPECT_EQ(w.panel->localScale().x, 0.0f) << "restarted from scale 0";
    // The first popup would have ended about 0.35 s into this run. The second ends at 1.65 s, so
    // the panel is still active at 1.5 s and gone at 1.75 s.
    w.run(1.5f);
    EXPECT_TRUE(w.panel->activeSelf()) << "the first popup's end does not hide the second";
    w.run(0.25f);
    EXPECT_FALSE(w.panel->activeSelf()) << "hidden after 0.25 + 1.2 + 0.2 s";
}

TEST(Popup, MissingPanelOrTextOnlyWarns) {
    StackWorld w;
    LogCapture log;
    // Panel and text are both unset here, yet one warning covers the two.
    w.stack->ShowPopup("x");
    EXPECT_TRUE(log.contains("未在 PlayerCollectable 中分配弹窗 UI 组件！"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST(Report, ShowsListSizesTotalAndCapacityOfThePlayersStack) {
    StackWorld w(14);
    w.carry(ResourceType::Type1, 2);
    w.carry(ResourceType::Plank, 1);
    nlohmann::json report;
    RunReport::get().fillJson(report, w.world);
    // The list index is the kind: two items of Type1 at index 1 and one plank at index 6, which
    // add up to the total of 3.
    EXPECT_EQ(report["stack"], (std::vector<int>{0, 2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(report["total"], 3);
    EXPECT_EQ(report["capacity"], 14);
}

struct ContentCase {
    const char* name;
    // Fields spliced into the PlayerCollectable record. $LISTS7, $ITEMS7 and $COUNTS7 stand for
    // seven valid entries, without the surrounding brackets.
    const char* collectable;
    // Text that the first reported problem has to contain; an empty string means the content must
    // load without problems.
    const char* problem;
};

class StackContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(StackContent, PerKindTablesAreCheckedByFileObjectAndField) {
    registerTypesOnce();
    const TempDir dir;
    dir.write("scenes.json", R"({"scenes": []})");
    dir.write("templates/item.json", R"({"name": "Item"})");
    // The file name becomes the prefix of the variable names, as in stack/count. The entry "empty"
    // has no default value on purpose: it exists, so the reference resolves, but it holds no
    // template.
    dir.write("assets/stack.json", R"({
        "count": {"type": "IntVariable", "_defaultValue": 0},
        "item": {"type": "GameObjectVariable", "_defaultValue": "item"},
        "empty": {"type": "GameObjectVariable"},
        "seconds": {"type": "FloatVariable", "_defaultValue": 0.3}})");
    const std::string c = "stack/count", i = "stack/item";
    // Joins seven quoted copies with commas, for example "stack/item", "stack/item" and so on.
    auto seven = [](const std::string& v) {
        std::string s;
        for (int k = 0; k < 7; ++k) s += (k ? ", \"" : "\"") + v + "\"";
        return s;
    };
    std::string fields = GetParam().collectable;
    // Repeats until the key is gone, so the value must not contain the key or the loop would not
    // end.
    auto replace = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = fields.find(key)) != std::string::npos;)
            fields.replace(at, key.size(), value);
    };
    replace("$LISTS7", R"({"objects": []}, {"objects": []}, {"objects": []}, {"objects": []},
                          {"objects": []}, {"objects": []}, {"objects": []})");
    replace("$ITEMS7", seven(i));
    replace("$COUNTS7", seven(c));
    dir.write("templates/player.json",
              R"({"name": "Player", "children": [{"name": "StackParent"}], "components": [{
                  "type": "PlayerCollectable", "StackParent": "StackParent",
                  "collectMoveDuration": "stack/seconds", "CollectedItemsOffset": "stack/seconds",
                  "MaxCollectableCount": "stack/count", )" +
                  fields + "}]}");
    ContentLibrary library;
    std::vector<std::string> problems;
    // Validation runs only on content that loaded; both stages add to the same list.
    if (library.load(dir.path, problems)) library.validateAll(problems);
    if (!*GetParam().problem) {
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        return;
    }
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, so an unrelated error reported earlier fails the case as
    // well.
    EXPECT_NE(problems[0].find(GetParam().problem), std::string::npos) << problems[0];
}

// A missing field is reported as required, a list of the wrong length with the count of 7, and a
// bad entry with its index counted from 0, so [4] is the fifth template.
INSTANTIATE_TEST_SUITE_P(
    Stack, StackContent,
    ::testing::Values(
        ContentCase{"Sound",
                    R"("CollectedList": [$LISTS7], "ResourcePrefabs": [$ITEMS7],
                       "CurrentCollectedCounts": [$COUNTS7])",
                    ""},
        ContentCase{"FourLists",
                    R"("CollectedList": [{"objects": []}, {"objects": []}, {"objects": []},
                       {"objects": []}], "ResourcePrefabs": [$ITEMS7],
                       "CurrentCollectedCounts": [$COUNTS7])",
                    "templates/player.json: Player: PlayerCollectable.CollectedList: needs 7"},
        ContentCase{"NoLists",
                    R"("ResourcePrefabs": [$ITEMS7], "CurrentCollectedCounts": [$COUNTS7])",
                    "templates/player.json: Player: PlayerCollectable.CollectedList: required"},
        ContentCase{"SixTemplates",
                    R"("CollectedList": [$LISTS7], "CurrentCollectedCounts": [$COUNTS7],
                       "ResourcePrefabs": ["stack/item", "stack/item", "stack/item",
                       "stack/item", "stack/item", "stack/item"])",
                    "PlayerCollectable.ResourcePrefabs: expected a list of 7"},
        ContentCase{"TemplateVariableHoldsNothing",
                    R"("CollectedList": [$LISTS7], "CurrentCollectedCounts": [$COUNTS7],
                       "ResourcePrefabs": ["stack/item", "stack/item", "stack/item",
                       "stack/item", "stack/empty", "stack/item", "stack/item"])",
                    "PlayerCollectable.ResourcePrefabs[4]: the variable holds no template"},
        ContentCase{"CounterMissing",
                    R"("CollectedList": [$LISTS7], "ResourcePrefabs": [$ITEMS7],
                       "CurrentCollectedCounts": ["stack/count", null, "stack/count",
                       "stack/count", "stack/count", "stack/count", "stack/count"])",
                    "PlayerCollectable.CurrentCollectedCounts[1]: is not set"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
