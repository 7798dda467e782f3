// Catalogue content that cannot work is refused by the content check, naming file, object and
// field.
#include <fstream>

#include "idle_test_world.h"

namespace {

using idletest::TempDir;

// The stream is a temporary and closes at the end of its statement, so the text is on disk before
// the library reads the folder.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

/// A content folder with one scene holding Build and Upgrade managers over the given assets.
std::vector<std::string> check(const std::string& assets) {
    // The type names in the JSON below can only be resolved once they are registered, so this
    // comes before the load.
    idletest::registerAllTypes();
    TempDir dir;
    write(dir.path / "scenes.json", R"({"scenes": ["Main"]})");
    // Carries both row components, so one template can serve the build and the research catalogue.
    // Plain has neither and stands for a template that exists but is no use as a row.
    write(dir.path / "templates/Row.json",
          R"({"name": "Row", "components": [{"type": "BuildItem"}, {"type": "UpgradeItem"}]})");
    write(dir.path / "templates/Plain.json", R"({"name": "Plain"})");
    write(dir.path / "templates/House.json", R"({"name": "House"})");
    write(dir.path / "assets/idle/catalogues.json", assets);
    // An asset reference is the file's path under assets without its extension, followed by the
    // key inside the file: idle/catalogues/build is the entry "build" of
    // assets/idle/catalogues.json.
    write(dir.path / "scenes/Main.json", R"({"objects": [
        {"name": "Build", "components": [{"type": "Build", "cd_Build": "idle/catalogues/build",
                                           "rd_Build": "idle/catalogues/buildState"}]},
        {"name": "Upgrade", "components": [{"type": "Upgrade", "cd_Upgrade": "idle/catalogues/research",
                                             "rd_Upgrade": "idle/catalogues/researchState"}]}]})");
    engine::ContentLibrary library;
    std::vector<std::string> problems;
    // Validation runs only on content that loaded. Both steps write to the same list, so a load
    // failure reaches the caller too instead of looking like a pass.
    if (library.load(dir.path, problems)) library.validateAll(problems);
    return problems;
}

// The arguments are pasted in as raw JSON, so a string must bring its own quotes ("\"Row\"") and
// null is passed bare. rowTemplate goes into both catalogues, while objPrefab goes only into the
// second build item, which is why its problem is reported at buildItems[1]. buildIncome belongs to
// the first item. The two defaults are valid, so a case only spells out what it breaks.
std::string assets(const std::string& rowTemplate, const std::string& objPrefab,
                   const std::string& buildPrices, const std::string& researchLevels,
                   const std::string& effect = R"("Effect": "carryCapacity", "EffectPerLevel": 1)",
                   const std::string& buildIncome = "0.5") {
    // The text has two build items and one research item. A sound buildPrices therefore has two
    // entries and a sound researchLevels one.
    return R"({"build": {"type": "CD_Build", "ItemPrefab": )" + rowTemplate +
           R"(, "buildItems": [
                 {"itemTitle": "a", "incomePerSecond": )" +
           buildIncome + R"(, "itemPrefab": {"objPrefab": "House", "objPoints": [[0, 0, 0]]}},
                 {"itemTitle": "b", "incomePerSecond": 1, "itemPrefab": {"objPrefab": )" +
           objPrefab + R"(, "objPoints": []}}]},
       "buildState": {"type": "RD_Build", "buildAmounts": [0, 0], "buildPrices": )" +
           buildPrices + R"(},
       "research": {"type": "CD_Upgrade", "ShopItemPrefab": )" +
           rowTemplate +
           R"(, "UpgradeItemsCommon": [{"ItemTitle": "r", "UpgradeType": "Upgrade3", )" + effect +
           R"(}]},
       "researchState": {"type": "RD_Upgrade", "upgradeAmounts": )" +
           researchLevels + R"(, "upgradePrices": [10]}})";
}

// Both parts must occur in the same message. A place named in one problem and a field named in
// another do not count as a match.
bool mentions(const std::vector<std::string>& problems, const std::string& a,
              const std::string& b) {
    for (const auto& p : problems)
        if (p.find(a) != std::string::npos && p.find(b) != std::string::npos) return true;
    return false;
}

TEST(CatalogueContent, SoundCataloguesPass) {
    auto problems = check(assets("\"Row\"", "\"House\"", "[100, 200]", "[0]"));
    // The streamed part is evaluated only when the check fails, and then the list has at least one
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(CatalogueContent, BrokenCataloguesAreNamedByFileObjectAndField) {
    // Each case departs from the sound catalogue of the test above, so the expected problem can be
    // traced to that one change. The strings are matched as substrings, and some cases give only
    // the type name as the place.
    struct Case {
        std::string assets, where, field;
    } cases[] = {
        {assets("\"Row\"", "\"House\"", "[100]", "[0]"), "scenes/Main.json: Build: Build",
         "rd_Build.buildPrices"},
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[]"), "scenes/Main.json: Upgrade: Upgrade",
         "rd_Upgrade.upgradeAmounts"},
        {assets("\"Plain\"", "\"House\"", "[100, 200]", "[0]"),
         "assets/idle/catalogues.json: build: CD_Build", "ItemPrefab"},
        {assets("\"Plain\"", "\"House\"", "[100, 200]", "[0]"),
         "assets/idle/catalogues.json: research: CD_Upgrade", "ShopItemPrefab"},
        {assets("null", "\"House\"", "[100, 200]", "[0]"), "CD_Build", "ItemPrefab"},
        {assets("\"Row\"", "null", "[100, 200]", "[0]"), "CD_Build",
         "buildItems[1].itemPrefab.objPrefab"},
        // A research row's effect: one the game knows, a positive amount, whole items where it
        // counts items, a share of at most one.
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[0]",
                R"("Effect": "jumpHeight", "EffectPerLevel": 1)"),
         "assets/idle/catalogues.json: research: CD_Upgrade", "UpgradeItemsCommon[0].Effect"},
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[0]", R"("EffectPerLevel": 1)"),
         "assets/idle/catalogues.json: research: CD_Upgrade", "Effect"},
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[0]",
                R"("Effect": "income", "EffectPerLevel": -2)"),
         "assets/idle/catalogues.json: research: CD_Upgrade",
         "UpgradeItemsCommon[0].EffectPerLevel"},
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[0]",
                R"("Effect": "carryCapacity", "EffectPerLevel": 1.5)"),
         "CD_Upgrade", "UpgradeItemsCommon[0].EffectPerLevel"},
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[0]",
                R"("Effect": "walkSpeed", "EffectPerLevel": 5)"),
         "CD_Upgrade", "UpgradeItemsCommon[0].EffectPerLevel"},
        {assets("\"Row\"", "\"House\"", "[100, 200]", "[0]",
                R"("Effect": "income", "EffectPerLevel": 1)", "-1"),
         "assets/idle/catalogues.json: build: CD_Build", "buildItems[0].incomePerSecond"},
    };
    // Asks that the expected problem is among those reported, not that it is the only one: the
    // Plain template, for example, breaks both catalogues at once and is checked by two cases.
    for (const Case& c : cases) {
        auto problems = check(c.assets);
        // A failure here may mean an empty list, so the message tests for that before it calls
        // front().
        EXPECT_TRUE(mentions(problems, c.where, c.field))
            << c.field << ": " << (problems.empty() ? "no problem reported" : problems.front());
    }
}

TEST(CatalogueContent, TheShippedContentPasses) {
    idletest::registerAllTypes();
    engine::ContentLibrary library;
    std::vector<std::string> problems;
    ASSERT_TRUE(library.load(std::filesystem::path(DRIFTWOOD_SOURCE_DIR) / "content", problems))
        << problems.front();
    EXPECT_TRUE(library.validateAll(problems)) << problems.front();
    // These pointers lead into the library, which therefore has to stay alive until the end of the
    // test.
    auto* build = library.asset<idle::CD_Build>("idle/build/catalogue");
    auto* research = library.asset<idle::CD_Upgrade>("idle/research/catalogue");
    ASSERT_NE(build, nullptr);
    ASSERT_NE(research, nullptr);
    EXPECT_GE(build->buildItems.size(), 5u);
    auto* state = library.asset<idle::RD_Build>("idle/build/state");
    // Starts at 1 because each price is compared with the one before it; two equal neighbours fail
    // as well.
    for (size_t i = 1; i < state->buildPrices.size(); ++i)
        EXPECT_GT(state->buildPrices[i], state->buildPrices[i - 1]);
    // The number of points is the number of copies a row can sell, so a row with none could not be
    // bought at all.
    for (const auto& item : build->buildItems) EXPECT_FALSE(item.itemPrefab.objPoints.empty());
    // Indexed by the enum's value, so this works for values 0 to 4. A further upgrade type needs a
    // larger array, or the write below goes out of bounds.
    bool types[5] = {};
    for (const auto& item : research->UpgradeItemsCommon) types[int(item.UpgradeType)] = true;
    EXPECT_GE(research->UpgradeItemsCommon.size(), 8u);
    for (bool seen : types) EXPECT_TRUE(seen);
}

}  // namespace
