// A game moves from one save folder to another by save code: --export-save writes the code,
// --import-save checks it and installs it (the game it replaces becomes a backup), and a
// damaged code is refused with one line and exit 2, the game there untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/prefs.h"
#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;
using gamerun::GameRun;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Command {
    int exitCode = -1;
    std::string out, err;
};

// `driftwood <args>` (no game is run), its output and errors.
Command driftwood(const std::string& args, const fs::path& dir) {
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood " + args + " > " +
                            out.string() + " 2> " + err.string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(out), fileText(err)};
}

// The save's keys and values without its sequence number.
nlohmann::json keysOf(nlohmann::json save) {
    save.erase("seq");
    return save;
}

TEST(SaveCodeRun, AGameMovesToAnotherFolderByCodeAndTheReplacedGameBecomesABackup) {
    const GameRun from = gamerun::run("code-from", "--autoplay --seconds 40");
    ASSERT_EQ(from.exitCode, 0) << from.log;
    const GameRun to = gamerun::run("code-to", "--seconds 12");
    ASSERT_EQ(to.exitCode, 0) << to.log;
    ASSERT_NE(keysOf(from.save), keysOf(to.save));
    const fs::path code = from.dir / "game.code";

    const Command exported = driftwood(
        "--export-save " + code.string() + " --save-dir " + (from.dir / "save").string(), from.dir);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("save code of level 2"), std::string::npos) << exported.out;
    const std::string text = fileText(code);
    EXPECT_EQ(text.rfind("DWSAVE1.", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    EXPECT_LT(text.size(), 4096u) << "a messenger keeps it whole";

    const std::string toSave = (to.dir / "save").string();
    const Command imported =
        driftwood("--import-save " + code.string() + " --save-dir " + toSave, to.dir);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("level 2, balance "), std::string::npos) << imported.out;
    const nlohmann::json installed =
        nlohmann::json::parse(fileText(to.dir / "save" / "driftwood-save.json"));
    EXPECT_EQ(keysOf(installed), keysOf(from.save));
    EXPECT_GT(installed.value("seq", 0), to.save.value("seq", 0)) << "the newest copy";
    // The newest backup is the moved game itself, the one before it the replaced game.
    const auto backups =
        engine::PreferenceStore::backupsOf(to.dir / "save" / "driftwood-save.json");
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(keysOf(nlohmann::json::parse(fileText(backups[0]))), keysOf(from.save));
    EXPECT_EQ(keysOf(nlohmann::json::parse(fileText(backups[1]))), keysOf(to.save));

    // The moved game plays on: its balance, no repair.
    const GameRun played = gamerun::run("code-to", "--seconds 12", "", false);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    EXPECT_GE(played.report.value("balance", 0.0), from.save["floats"].value("money", 0.0));
    EXPECT_TRUE(played.report["save_repair"]["repaired"].empty());
}

TEST(SaveCodeRun, ADamagedCodeIsRefusedWithOneLineAndTheGameIsUntouched) {
    const GameRun game = gamerun::run("code-damaged", "--seconds 12");
    ASSERT_EQ(game.exitCode, 0) << game.log;
    const fs::path saveDir = game.dir / "save";
    const fs::path code = game.dir / "game.code";
    ASSERT_EQ(
        driftwood("--export-save " + code.string() + " --save-dir " + saveDir.string(), game.dir)
            .exitCode,
        0);
    const std::string good = fileText(code);
    std::string changed = good;
    changed[20] = changed[20] == 'A' ? 'B' : 'A';
    struct Damage {
        const char* what;
        std::string code;
        const char* says;
    };
    const Damage damages[] = {
        {"one character changed", changed, "the code is damaged (its checksum does not match)"},
        {"cut short", good.substr(0, good.size() / 2), "the code is cut short"},
        {"cut before its checksum", good.substr(0, good.rfind('.') + 5),
         "the code is damaged (its checksum does not match)"},
        {"another version", "DWSAVE2" + good.substr(7), "a save code of version 2"},
        {"not a code", "hello there\n", "this is not a save code"},
        {"empty", "", "the code is empty"},
        {"no save inside", "DWSAVE1.YWJj.e5b3c3d0a0f4f9ab", "the code is damaged"},
    };
    const std::string before = fileText(saveDir / "driftwood-save.json");
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::ofstream(game.dir / "bad.code", std::ios::trunc) << d.code;
        const Command r = driftwood(
            "--import-save " + (game.dir / "bad.code").string() + " --save-dir " + saveDir.string(),
            game.dir);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(d.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(fileText(saveDir / "driftwood-save.json"), before);
    }
    // Nothing to export from an empty folder.
    fs::create_directories(game.dir / "empty");
    const Command none =
        driftwood("--export-save " + code.string() + " --save-dir " + (game.dir / "empty").string(),
                  game.dir);
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("no saved game"), std::string::npos) << none.err;
}

// The settings' "导出存档" copies the game out as a code (a headless run's clipboard is
// "save-code.txt" in its save folder) and "导入存档" checks a pasted code, shows its level and
// balance, and replaces the game only once "替换" is pressed.
TEST(SaveCodeRun, TheSettingsExportAndImportAGame) {
    const char* const kSettings = "HUD/SettingsButton";
    const char* const kRow = "HUD/SettingsWindow/Panel/SaveCode/";
    const GameRun played = gamerun::run("code-settings-from", "--autoplay --seconds 40");
    ASSERT_EQ(played.exitCode, 0) << played.log;
    const GameRun from = gamerun::run("code-settings-from", "--seconds 12",
                                      std::string(R"([{"t": 9, "press": ")") + kSettings +
                                          R"("}, {"t": 10, "press": ")" + kRow + R"(Export"}])",
                                      false);
    ASSERT_EQ(from.exitCode, 0) << from.log;
    ASSERT_EQ(from.events("save_exported").size(), 1u) << from.log;
    const std::string code = fileText(from.dir / "save" / "save-code.txt");
    ASSERT_EQ(code.rfind("DWSAVE1.", 0), 0u) << code;

    const GameRun to = gamerun::run("code-settings-to", "--seconds 12");
    ASSERT_EQ(to.exitCode, 0) << to.log;
    const std::string script =
        std::string(R"([{"t": 9, "press": ")") + kSettings + R"("}, {"t": 10, "press": ")" + kRow +
        R"(Import"}, {"t": 11, "press": "HUD/SaveCodeWindow/Panel/Confirm"}])";
    // A damaged code is refused: nothing to confirm, the game stays.
    std::ofstream(to.dir / "save" / "save-code.txt") << code.substr(0, code.size() / 2);
    const GameRun refused = gamerun::run("code-settings-to", "--seconds 12", script, false);
    EXPECT_EQ(refused.exitCode, 2) << "the confirmation is not there to press";
    EXPECT_EQ(refused.events("save_code_refused").size(), 1u) << refused.log;
    EXPECT_TRUE(refused.events("save_imported").empty());

    std::ofstream(to.dir / "save" / "save-code.txt", std::ios::trunc) << code;
    const GameRun imported = gamerun::run("code-settings-to", "--seconds 16", script, false);
    ASSERT_EQ(imported.exitCode, 0) << imported.log;
    const auto checked = imported.events("save_code_checked");
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].value("level", 0), from.save["ints"].value("LevelNo", -1) + 1);
    ASSERT_EQ(imported.events("save_imported").size(), 1u);
    EXPECT_GE(imported.report.value("balance", 0.0), checked[0].value("balance", 0.0));
    EXPECT_EQ(imported.save["ints"].value("LevelNo", -1), from.save["ints"].value("LevelNo", -2));
    const auto backups =
        engine::PreferenceStore::backupsOf(imported.dir / "save" / "driftwood-save.json");
    ASSERT_GE(backups.size(), 2u);
    // The imported game is the newest backup; the replaced game, still at the first level,
    // the one before it.
    ASSERT_GE(from.save["ints"].value("LevelNo", 0), 1);
    EXPECT_EQ(nlohmann::json::parse(fileText(backups[0]))["ints"].value("LevelNo", -1),
              from.save["ints"].value("LevelNo", -2));
    EXPECT_EQ(nlohmann::json::parse(fileText(backups[1]))["ints"].value("LevelNo", 0), 0);
    EXPECT_EQ(nlohmann::json::parse(fileText(backups[1]))["ints"].value("HasPlayed", 0), 1);
}

}  // namespace
