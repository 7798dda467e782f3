// The interface's text table: reading the table's folder, the texts a label shows in each
// language (also texts that code builds with placeholders), the switch of language and text
// size at run time, and the locale names a system or a browser gives.
#include "engine/ui/text_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/text_measure.h"
#include "engine/ui/graphics.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::ui::TextTable;

/// A table folder with the given languages.json and per-language files.
struct TableFolder {
    testsupport::TempDir dir;
    // Without a file list the folder holds languages.json alone, which leaves the file of a second
    // language missing.
    explicit TableFolder(const std::string& languages,
                         const std::vector<std::pair<std::string, std::string>>& files = {}) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so load() reads complete content.
        std::ofstream(dir.path / "languages.json") << languages;
        for (const auto& [name, body] : files) std::ofstream(dir.path / name) << body;
    }
};

// Index 0 is the content's own language: its keys are the texts themselves, so the tests give it
// no file. Index 1 takes its texts from en.json.
constexpr const char* kTwoLanguages =
    R"({"languages": [{"code": "zh", "name": "中文"}, {"code": "en", "name": "English"}]})";

// Tests on the table alone use the member, which gtest builds anew for each test. Tests with
// labels go through TextTable::get(), because a label reads the shared table; TearDown resets it
// so that a language or text size chosen in one test does not reach the next.
struct TableTest : testing::Test {
    TextTable table;
    void TearDown() override { TextTable::get().reset(); }
};

TEST_F(TableTest, ReadsEachLanguageAndShowsItsTextOrTheKey) {
    TableFolder folder(kTwoLanguages,
                       {{"en.json", R"({"设置": "Settings", "关卡: {0}": "Level: {0}"})"}});
    std::vector<std::string> problems;
    ASSERT_TRUE(table.load(folder.dir.path, problems)) << testing::PrintToString(problems);
    ASSERT_EQ(table.languages().size(), 2u);
    EXPECT_EQ(table.languages()[1].name, "English");
    EXPECT_EQ(table.translate("设置"), "设置") << "the content's own language shows the key";
    table.setLanguage(1);
    EXPECT_EQ(table.translate("设置"), "Settings");
    EXPECT_EQ(table.translate("没有的"), "没有的") << "a text without an entry shows itself";
    EXPECT_EQ(table.translate("$1.5K"), "$1.5K");
    // find() tells a missing entry apart by returning null, where translate() falls back to the
    // key. Language 0 has no entry even for a key that English translates.
    EXPECT_EQ(table.find("设置", 0), nullptr);
}

// Each case breaks one thing and names the message it expects. That message is searched for inside
// the first problem, so a case may leave out the file path or the end of the text.
TEST_F(TableTest, ABrokenTableIsRefusedWithTheFileAndTheTextNamed) {
    struct Case {
        std::string languages;
        std::vector<std::pair<std::string, std::string>> files;
        std::string problem;
    };
    // A listed language after the first must have its file, so two languages with no files already
    // fail. Placeholders are compared per text: {0} in the key and none in "Level" is refused.
    // With forms by count the singular is checked too, so "Sell a log" is refused although the
    // other form has its {0}.
    const std::vector<Case> cases = {
        {"[1, 2]", {}, "text/languages.json: must be a JSON object"},
        {"{\"languages\": []}", {}, "\"languages\" must be a list of languages"},
        {R"({"languages": [{"code": "zh"}]})", {}, "languages[0]: needs a \"code\" and a \"name\""},
        {R"({"languages": [{"code": "zh", "name": "中文"}, {"code": "zh", "name": "x"}]})",
         {},
         "languages[1]: \"zh\" is listed twice"},
        {kTwoLanguages, {}, "text/en.json: cannot be read"},
        {kTwoLanguages, {{"en.json", "{"}}, "text/en.json: not valid JSON"},
        {kTwoLanguages,
         {{"en.json", R"({"设置": 3})"}},
         "text/en.json: \"设置\": the text must be a string"},
        {kTwoLanguages,
         {{"en.json", R"({"设置": ""})"}},
         "text/en.json: \"设置\": the text is empty"},
        {kTwoLanguages,
         {{"en.json", R"({"第 {0} 关": "Level"})"}},
         "text/en.json: \"第 {0} 关\": \"Level\" must hold the same placeholders"},
        {kTwoLanguages,
         {{"en.json", R"({"卖出 {0} 根": {"one": "Sell {0} log"}})"}},
         "text/en.json: \"卖出 {0} 根\": the forms by count need both \"one\" and \"other\""},
        {kTwoLanguages,
         {{"en.json",
           R"({"卖出 {0} 根": {"one": "Sell {0} log", "few": "x", "other": "Sell {0} logs"}})"}},
         "\"few\" is not a form"},
        {kTwoLanguages,
         {{"en.json", R"({"卖出 {0} 根": {"one": "Sell a log", "other": "Sell {0} logs"}})"}},
         "text/en.json: \"卖出 {0} 根\" (one): \"Sell a log\" must hold the same placeholders"},
        {kTwoLanguages,
         {{"en.json", R"({"设置": {"one": "Setting", "other": "Settings"}})"}},
         "forms by count need a {0} to count by"},
        {R"({"largeTextScale": 5, "languages": [{"code": "zh", "name": "中文"}]})",
         {},
         "\"largeTextScale\" must be a number from 1 to 2"},
    };
    for (const Case& c : cases) {
        TableFolder folder(c.languages, c.files);
        TextTable t;
        t.set(0, "x", "y");  // nothing of a refused load replaces what was there
        std::vector<std::string> problems;
        EXPECT_FALSE(t.load(folder.dir.path, problems)) << c.problem;
        ASSERT_FALSE(problems.empty()) << c.problem;
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
        // The cases with a faulty en.json list two languages, so a count of 1 shows that the list
        // read before the fault was not kept.
        EXPECT_EQ(t.languages().size(), 1u);
    }
}

TEST_F(TableTest, ACountOfOneShowsTheSingularFormOfItsLanguage) {
    TableFolder folder(kTwoLanguages, {{"en.json", R"({"卖出 {0} 根木头": {"one": "Sell {0} log",
                                                      "other": "Sell {0} logs"}})"}});
    std::vector<std::string> problems;
    ASSERT_TRUE(TextTable::get().load(folder.dir.path, problems))
        << testing::PrintToString(problems);
    engine::ui::Text goal;
    goal.setFormatted("卖出 {0} 根木头", {"1"});
    EXPECT_EQ(goal.shown(), "卖出 1 根木头") << "the content's own language has one form";
    TextTable::get().setLanguage(1);
    // The label keeps its pattern and the argument "1", so it can pick the singular form now
    // without a second setFormatted().
    EXPECT_EQ(goal.shown(), "Sell 1 log");
    // Only the exact text "1" selects the singular: 11 and 21 end in 1 and 1.5 begins with it, so
    // comparing just the first or last character would fail here.
    for (const char* count : {"0", "2", "11", "1.5", "21"}) {
        goal.setFormatted("卖出 {0} 根木头", {count});
        EXPECT_EQ(goal.shown(), std::string("Sell ") + count + " logs") << count;
    }
    EXPECT_EQ(TextTable::get().translate("卖出 {0} 根木头"), "Sell {0} logs")
        << "without a count: the other form";
}

TEST_F(TableTest, AFolderWithoutATableIsOneLanguage) {
    testsupport::TempDir empty;
    std::vector<std::string> problems;
    // The text folder is never created. A missing folder counts as success, unlike a folder whose
    // files are broken, and leaves one language.
    EXPECT_TRUE(table.load(empty.path / "text", problems));
    EXPECT_EQ(table.languages().size(), 1u);
}

TEST_F(TableTest, LocalesOfSystemsAndBrowsersFindTheirLanguage) {
    table.addLanguage({"en", "English"});
    // The language part decides, whatever its case: EN_gb gives index 1, while region, script and
    // encoding are passed over, so zh_CN.UTF-8 gives 0. A locale with no match gives -1 and not 0,
    // so a caller can tell it from the content's own language.
    const std::vector<std::pair<std::string, int>> cases = {
        {"en", 1},          {"en-US", 1},  {"EN_gb", 1}, {"zh", 0}, {"zh-Hans-CN", 0},
        {"zh_CN.UTF-8", 0}, {"fr-FR", -1}, {"C", -1},    {"", -1}};
    for (const auto& [locale, index] : cases)
        EXPECT_EQ(table.findLanguage(locale), index) << locale;
}

TEST_F(TableTest, ALabelFollowsTheLanguageWithoutBeingSetAgain) {
    TextTable& shared = TextTable::get();
    shared.reset();
    shared.addLanguage({"en", "English"});
    shared.set(1, "设置", "Settings");
    shared.set(1, "离开了 {0}小时{1}分", "Away {0}h {1}m");
    engine::ui::Text title, away, number;
    title.setText("设置");
    away.setFormatted("离开了 {0}小时{1}分", {"3", "12"});
    number.setText("42");
    EXPECT_EQ(away.text, "离开了 3小时12分") << "the text reads in the content's language";
    EXPECT_EQ(title.shown(), "设置");
    shared.setLanguage(1);
    EXPECT_EQ(title.shown(), "Settings");
    EXPECT_EQ(away.shown(), "Away 3h 12m");
    EXPECT_EQ(number.shown(), "42");
    away.setFormatted("离开了 {0}小时{1}分", {"1", "5"});
    EXPECT_EQ(away.shown(), "Away 1h 5m");
    away.setText("设置");  // a plain text replaces the pattern
    EXPECT_EQ(away.shown(), "Settings");
    shared.setLanguage(0);
    EXPECT_EQ(title.shown(), "设置");
}

TEST_F(TableTest, TheLargeTextSizeScalesEveryLabel) {
    TextTable& shared = TextTable::get();
    shared.reset();
    engine::render::ApproxTextMeasurer measurer;
    engine::ui::Text label;
    label.setText("设置");
    label.fontSize = 30;
    float size = 0;
    label.layout(measurer, 400, 100, size);
    EXPECT_FLOAT_EQ(size, 30.0f);
    shared.setTextSize(1);
    EXPECT_EQ(shared.textSize(), 1);
    label.layout(measurer, 400, 100, size);
    // The factor is read from the table because languages.json can set it, from 1 to 2.
    EXPECT_FLOAT_EQ(size, 30.0f * shared.largeTextScale());
    label.bestFit = true;
    label.minFontSize = 10;
    label.layout(measurer, 40, 100, size);
    EXPECT_LE(measurer.measureWidth("设置", size), 40.0f) << "best fit still keeps it in its box";
}

TEST(FormatText, FillsPlaceholdersInAnyOrder) {
    EXPECT_EQ(engine::ui::formatText("{1} of {0}", {"a", "b"}), "b of a");
    EXPECT_EQ(engine::ui::formatText("{0}{0}", {"x"}), "xx");
    // Index 2 is past the single argument, x is not a number and the last brace is never closed;
    // each is copied as it stands.
    EXPECT_EQ(engine::ui::formatText("{2} {x} {", {"a"}), "{2} {x} {") << "no value: left as is";
}

}  // namespace
