// Authored data the shell cannot work without is a content error naming file, object and field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/engine_types.h"
#include "frame/frame_types.h"
#include "ui/ui_types.h"

namespace {

namespace fs = std::filesystem;

// Matches a part of the message, so the tests fix the file, object and field but not the wording
// after them. An empty list gives false.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(ShellContent, APanelWithoutTheGameLogoIsReported) {
    // The type names in the JSON need their registrations before loading. Each test does its own,
    // so either can run alone.
    engine::registerEngineTypes();
    frame::registerTypes();
    ui::registerTypes();
    // The process id keeps test processes running side by side apart, and the removal below clears
    // what an earlier run with the same id may have left.
    const fs::path root =
        fs::temp_directory_path() / ("driftwood-shell-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "assets/ui");
    // The stream is a temporary, closed at the end of the statement, so the file is fully written
    // before the library reads it.
    std::ofstream(root / "scenes.json") << R"({"scenes": ["Main"]})";
    // The other sprites and the name are given, so the missing logo is the one gap under test.
    std::ofstream(root / "assets/ui/panel.json") << R"({"panelData": {"type": "CD_Panel",
        "musicSpriteOn": "a", "musicSpriteOff": "b", "soundSpriteOn": "c", "soundSpriteOff": "d",
        "vibrationSpriteOn": "e", "vibrationSpriteOff": "f", "gameName": "漂木岛"}})";
    std::ofstream(root / "scenes/Main.json") << R"({"objects": []})";
    engine::ContentLibrary content;
    std::vector<std::string> problems;
    // Validation runs only on content that loaded. Both steps add to the same list, so a load
    // failure also shows up in the printed problems.
    if (content.load(root, problems)) content.validateAll(problems);
    fs::remove_all(root);
    EXPECT_TRUE(mentions(problems, "assets/ui/panel.json: panelData: CD_Panel.gameLogo"))
        << testing::PrintToString(problems);
}

TEST(ShellContent, SplashAndSettingsNeedTheirRecords) {
    engine::registerEngineTypes();
    frame::registerTypes();
    ui::registerTypes();
    const fs::path root =
        fs::temp_directory_path() / ("driftwood-shell-scene-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes.json") << R"({"scenes": ["Main"]})";
    // Both components carry nothing but their type, so each required reference is missing: three
    // on the splash and one on the settings.
    std::ofstream(root / "scenes/Main.json") << R"({"objects": [
        {"name": "Splash", "components": [{"type": "SplashManager"}]},
        {"name": "Settings", "components": [{"type": "SettingsManager"}]}
    ]})";
    engine::ContentLibrary content;
    std::vector<std::string> problems;
    if (content.load(root, problems)) content.validateAll(problems);
    fs::remove_all(root);
    // Each message is looked for on its own, so one failure does not hide the others, and the
    // whole list is printed with it.
    for (const char* expected : {"scenes/Main.json: Splash: SplashManager.data",
                                 "scenes/Main.json: Splash: SplashManager.panelData",
                                 "scenes/Main.json: Splash: SplashManager.splashPanel",
                                 "scenes/Main.json: Settings: SettingsManager.panelData"})
        EXPECT_TRUE(mentions(problems, expected)) << expected << "\n"
                                                  << testing::PrintToString(problems);
}

}  // namespace
