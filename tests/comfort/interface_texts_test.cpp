// The check that every text the player can see has an entry in every language (content,
// code and the web page), the language a launch shows, and the whole game's --check-content,
// --lang and report.
#include "comfort/interface_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/ui/text_table.h"
#include "frame/pref_keys.h"
#include "tests/app/game_run.h"
#include "tests/support/run_driftwood.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::ui::TextTable;

// Building this object is enough to make its text known to checkInterfaceTexts, which reports it
// as "code tests/comfort" though no test hands it over. It lives as long as the test program, so a
// test that expects no problems at all must give its table an entry for it.
const engine::ui::CodeText kTestCodeText{"测试用的文字 {0}", "tests/comfort"};

// Compares whole lines, not parts of them, so an expected problem has to spell out the file, the
// object, the text and the language exactly as reported.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const std::string& p : problems)
        if (p == text) return true;
    return false;
}

TEST(InterfaceTexts, EveryVisibleTextWithoutAnEntryIsNamedWithItsFileAndObject) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path / "templates/ui");
    fs::create_directories(dir.path / "assets/idle");
    fs::create_directories(dir.path / "text");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the check reads them.
    std::ofstream(dir.path / "templates/ui/Sign.json") << R"({"name": "Sign", "children": [
        {"name": "Label", "components": [{"type": "Text", "text": "设置"}]},
        {"name": "Icon", "components": [{"type": "Image", "sprite": "icon_wood"}]},
        {"name": "Count", "components": [{"type": "Text", "text": "10"}]}]})";
    std::ofstream(dir.path / "assets/idle/shop.json")
        << R"({"shopData": {"type": "ShopData", "items": [{"title": "木屋"}]}})";
    std::ofstream(dir.path / "text/page.json") << R"({"texts": ["加载中…"]})";
    // A new table already holds Chinese as language 0, whose texts serve as the keys. The first
    // language added is therefore 1, the index `set` takes below.
    TextTable table;
    table.addLanguage({"en", "English"});
    table.set(1, "设置", "Settings");
    std::vector<std::string> problems;
    comfort::checkInterfaceTexts(dir.path, table, problems);
    EXPECT_TRUE(mentions(problems,
                         "assets/idle/shop.json: shopData: \"木屋\": no English (en) text in "
                         "text/en.json"))
        << testing::PrintToString(problems);
    EXPECT_TRUE(mentions(
        problems, "text/page.json: web page: \"加载中…\": no English (en) text in text/en.json"));
    EXPECT_TRUE(mentions(problems,
                         "code tests/comfort: \"测试用的文字 {0}\": no English (en) text "
                         "in text/en.json"));
    // These two look for a part of the line, so they catch the text under whatever file or object
    // it might be reported.
    for (const std::string& p : problems) {
        EXPECT_EQ(p.find("设置"), std::string::npos) << "a text with its entry is not named: " << p;
        EXPECT_EQ(p.find("\"10\""), std::string::npos) << "a number needs no entry: " << p;
    }

    // A third language lacks every text it has no entry for, by name; the second lacks none.
    table.set(1, "木屋", "Cabin");
    table.set(1, "加载中…", "Loading…");
    table.set(1, "测试用的文字 {0}", "Test text {0}");
    table.addLanguage({"fr", "Français"});
    table.set(2, "设置", "Réglages");
    // English problems left from the first check would fail the loop below, which wants "(fr)" in
    // the lines it looks at.
    problems.clear();
    comfort::checkInterfaceTexts(dir.path, table, problems);
    EXPECT_TRUE(mentions(problems,
                         "templates/ui/Sign.json: Sign/Label: \"设置\": no Français (fr) "
                         "text in text/fr.json") == false);
    EXPECT_TRUE(mentions(problems,
                         "assets/idle/shop.json: shopData: \"木屋\": no Français (fr) text in "
                         "text/fr.json"))
        << testing::PrintToString(problems);
    // `rfind(x, 0) == 0` means "starts with x". Code texts of the game itself can be linked into
    // this program and have no English entry in this small table, so their lines are skipped:
    // "code stack/..." is passed over, while "code tests/comfort..." and
    // "assets/idle/shop.json..." are looked at.
    for (const std::string& p : problems)
        if (p.rfind("code ", 0) != 0 || p.rfind("code tests/", 0) == 0) {
            EXPECT_NE(p.find("(fr)"), std::string::npos) << "English has every text: " << p;
        }
}

TEST(InterfaceTexts, TheShippedContentHasEveryTextInEveryLanguage) {
    TextTable table;
    std::vector<std::string> problems;
    const fs::path content = fs::path(DRIFTWOOD_SOURCE_DIR) / "content";
    ASSERT_TRUE(table.load(comfort::textFolder(content), problems))
        << testing::PrintToString(problems);
    // With Chinese alone there would be no other language to lack an entry, and the check below
    // would prove nothing.
    ASSERT_GE(table.languages().size(), 2u);
    table.set(1, "测试用的文字 {0}", "Test text {0}");  // this test's own code text
    comfort::checkInterfaceTexts(content, table, problems);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

// The order tried is the requested language, the saved one, the system's locales, then Chinese
// (0). A locale matches by its language part, so "en-US" gives 1.
TEST(InterfaceTexts, ALaunchShowsTheAskedTheSavedOrTheSystemsLanguage) {
    struct Case {
        const char* name;
        std::string requested;
        int saved;  // -1: no saved choice
        std::vector<std::string> locales;
        int shown;
    };
    // In the case saved as 7 the table has only indices 0 and 1, so the saved value is passed over
    // and the locale "en" gives 1. In the last case "en" is asked for, which beats both the saved
    // 0 and the locale "zh", and 1 replaces the saved 0.
    const std::vector<Case> cases = {
        {"first launch, an English system", "", -1, {"en-US", "zh-CN"}, 1},
        {"first launch, the first locale not ours", "", -1, {"fr-FR", "zh-TW"}, 0},
        {"first launch, no language of ours", "", -1, {"fr", "de"}, 0},
        {"first launch, no locale at all", "", -1, {}, 0},
        {"the saved choice wins over the system", "", 0, {"en"}, 0},
        {"a saved language no longer in the content", "", 7, {"en"}, 1},
        {"--lang wins over the saved choice", "en", 0, {"zh"}, 1},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        // Declared after `dir`, so the store is destroyed before the folder its file is in.
        engine::PreferenceStore prefs;
        prefs.open(dir.path / "save.json");
        // For -1 the key stays absent, which is what a first launch looks like.
        if (c.saved >= 0) prefs.setInt(frame::keys::language, c.saved);
        TextTable table;
        table.addLanguage({"en", "English"});
        std::string error;
        ASSERT_TRUE(comfort::chooseLanguage(table, &prefs, c.requested, c.locales, error))
            << c.name;
        EXPECT_EQ(table.language(), c.shown) << c.name;
        if (!c.requested.empty()) {
            EXPECT_EQ(prefs.getInt(frame::keys::language, -1), c.shown) << "--lang is saved";
        }
    }
    TextTable table;
    table.addLanguage({"en", "English"});
    std::string error;
    // An unknown code fails even though there is a usable default, and this path has to work
    // without a preference store.
    EXPECT_FALSE(comfort::chooseLanguage(table, nullptr, "xx", {}, error));
    EXPECT_EQ(error, "--lang xx: the game speaks zh (中文), en (English)");
}

TEST(InterfaceTexts, TheGameChecksTheTableAndShowsTheAskedLanguage) {
    // A copy of the shipped content whose English file lacks one text.
    testsupport::TempDir dir;
    const fs::path content = dir.path / "content";
    fs::copy(fs::path(DRIFTWOOD_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    nlohmann::json english;
    // The reading stream closes with this statement, before the same file is opened again for
    // writing.
    std::ifstream(content / "text/en.json") >> english;
    // The first text is used by a window template and the second by code, so the run below has to
    // find a gap in both kinds of source.
    english.erase("设置");
    english.erase("满了");
    std::ofstream(content / "text/en.json") << english.dump(1);
    const auto checked = testsupport::runDriftwood("--check-content --content " + content.string());
    EXPECT_EQ(checked.exitCode, 1) << checked.output;
    EXPECT_NE(checked.output.find("templates/ui/SettingsWindow.json: SettingsWindow/Panel/Title: "
                                  "\"设置\": no English (en) text in text/en.json"),
              std::string::npos)
        << checked.output;
    EXPECT_NE(checked.output.find("code stack/player_collectable: \"满了\": no English (en) text"),
              std::string::npos)
        << checked.output;

    // A language the game lacks ends the run with exit code 2, apart from the 1 of a failed
    // content check.
    const auto unknown = testsupport::runDriftwood("--headless --frames 1 --lang xx --save-dir " +
                                                   (dir.path / "save").string());
    EXPECT_EQ(unknown.exitCode, 2) << unknown.output;
    EXPECT_NE(unknown.output.find("--lang xx: the game speaks zh (中文), en (English)"),
              std::string::npos)
        << unknown.output;

    const auto english_run = gamerun::run("lang-en", "--seconds 6 --lang en");
    ASSERT_EQ(english_run.exitCode, 0) << english_run.log;
    EXPECT_EQ(english_run.report.value("language", ""), "en");
    EXPECT_EQ(english_run.save["ints"].value("language", -1), 1) << "--lang is kept";
    // Same run name as before but no --lang, so the "en" reported here comes from the choice the
    // first run saved. A run under a fresh name reports "zh", as the last check shows.
    const auto again = gamerun::run("lang-en", "--seconds 6", "", false);
    EXPECT_EQ(again.report.value("language", ""), "en") << "the saved choice stands";
    EXPECT_EQ(gamerun::run("lang-zh", "--seconds 6").report.value("language", ""), "zh")
        << "a headless first launch reads no system language";
}

}  // namespace
