// Command-line options: accepted and refused command lines, the check of the folders and files
// they name, and the executable's one line and exit code 2 on a usage error.
#include "app/options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/run_driftwood.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each command line below goes straight to the parser, with no process started. The same `error`
// and `o` are used throughout, and each ASSERT_TRUE stops the test before a refused result would
// be dereferenced.
TEST(Options, GoodCommandLines) {
    std::string error;
    auto o =
        app::parseOptions({"--headless", "--frames", "120", "--seed", "42", "--save-dir", "/tmp/s",
                           "--content", "c", "--report", "r.json", "--input", "i.json"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 120);
    // A length that was not given stays empty instead of becoming 0, so it can be told apart from
    // `--seconds 0`, which is accepted further down.
    EXPECT_FALSE(o->seconds);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->saveDir, "/tmp/s");
    EXPECT_EQ(o->contentDir, "c");
    EXPECT_EQ(o->reportFile, "r.json");
    EXPECT_EQ(o->inputFile, "i.json");

    // The parser only records `--version` as a flag and still returns options; printing and
    // leaving are up to its caller.
    o = app::parseOptions({"--verbose", "--version"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->verbose);
    EXPECT_TRUE(o->version);

    o = app::parseOptions({"--window", "360x640"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->windowWidth, 360);
    EXPECT_EQ(o->windowHeight, 640);

    o = app::parseOptions({"--seconds", "2.5", "--check-content"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    EXPECT_TRUE(o->checkContent);

    // Edge values that must still pass: no arguments, zero lengths, and the seed 4294967295, which
    // is 2^32 - 1; one more is refused in kBadLines. The vector type is spelled out because a
    // range-for cannot deduce a type from a nested braced list.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--frames", "0"},
                                               {"--seconds", "0"},
                                               {"--help"},
                                               {"-h"},
                                               {"--seed", "4294967295"},
                                               {"--frames", "3", "--screenshot", "x.png"}}) {
        EXPECT_TRUE(app::parseOptions(args, error))
            << ::testing::PrintToString(args) << ": " << error;
    }
}

// A command line the parser must refuse. `mentions` is looked up as a part of the error message,
// so the wording around it can change without breaking the row.
struct BadLine {
    std::vector<std::string> args;
    std::string mentions;
};

// Numbers must fill the whole argument: "12x", " 5" and "+5" fail although a lenient conversion
// would read a number from them, and 1e999 fails because it is beyond a double's range (about
// 1.8e308). After an option that takes a value, another option such as `--headless` counts as a
// missing value. The last rows are well-formed options that clash with, or depend on, one another.
const BadLine kBadLines[] = {
    {{"--fly"}, "unknown option \"--fly\""},
    {{"frames"}, "unknown option"},
    {{"--frames", "-1"}, "--frames"},
    {{"--frames", "abc"}, "--frames"},
    {{"--frames", "12x"}, "--frames"},
    {{"--frames", "1.5"}, "--frames"},
    {{"--seconds", "nan"}, "--seconds"},
    {{"--seconds", "inf"}, "--seconds"},
    {{"--seconds", "-2"}, "--seconds"},
    {{"--seconds", "2s"}, "--seconds"},
    {{"--seconds", " 5"}, "--seconds"},
    {{"--seconds", "+5"}, "--seconds"},
    {{"--seconds", "1e999"}, "--seconds"},
    {{"--frames"}, "--frames needs a value"},
    {{"--seconds", "--headless"}, "--seconds needs a value"},
    {{"--content", ""}, "--content"},
    {{"--seed", "-1"}, "--seed"},
    {{"--seed", "4294967296"}, "--seed"},
    {{"--frames", "10", "--seconds", "3"}, "cannot be used together"},
    {{"--screenshot", "x.png"}, "--screenshot needs --frames"},
    {{"--frames", "1", "--screenshot", "x.png", "--headless"}, "--headless"},
    {{"--window", "360"}, "--window takes a size WIDTHxHEIGHT"},
    {{"--window", "360x"}, "--window"},
    {{"--window", "32x640"}, "--window"},
    {{"--window", "360x9000"}, "--window"},
    {{"--window", "-360x640"}, "--window"},
    {{"--until", "5"}, "--until needs --replay"},
    {{"--replay", "r.json", "--until", "-1"}, "--until"},
    {{"--replay", "r.json", "--seed", "3"}, "--seed cannot be used with --replay"},
    {{"--replay", "r.json", "--autoplay"}, "--autoplay cannot be used with --replay"},
    {{"--replay", "r.json", "--frames", "9"}, "--until T stops it earlier"},
    {{"--replay", "r.json", "--record", "s.json"}, "--record cannot be used with --replay"},
};

TEST(Options, BadCommandLinesAreUsageErrors) {
    for (const BadLine& line : kBadLines) {
        SCOPED_TRACE(::testing::PrintToString(line.args));
        // Declared inside the loop so that a message from one row cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(app::parseOptions(line.args, error));
        EXPECT_NE(error.find(line.mentions), std::string::npos) << error;
    }
    EXPECT_NE(app::usage().find("--frames N"), std::string::npos);
}

// Every bad option value or path, given to the real executable: exit code 2, one line on stderr
// naming the option, nothing on stdout, and the save left exactly as it was.
TEST(Options, VersionPrintsTheNameAndVersionAndStartsNothing) {
    testsupport::TempDir dir;
    // The test itself does not create `save`, so finding it afterwards would mean that the program
    // had made it.
    const testsupport::CommandResult r =
        testsupport::runDriftwood("--version --save-dir " + (dir.path / "save").string());
    EXPECT_EQ(r.exitCode, 0);
    // DRIFTWOOD_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time. The whole output is compared, so an extra log line would fail here.
    EXPECT_EQ(r.output, "Driftwood Isle " DRIFTWOOD_VERSION "\n");
    EXPECT_FALSE(fs::exists(dir.path / "save")) << "no save folder made";
}

TEST(Options, ExecutableRefusesEveryBadValueInOneLineAndTouchesNoSave) {
    testsupport::TempDir dir;
    const fs::path save = dir.path / "save";
    dir.write("save/driftwood-save.json", R"({"ints": {"Level": 3}, "floats": {}})");
    // Taken once, before the first launch. It reveals a save rewritten with identical bytes, which
    // the text comparison below would miss.
    const auto saveTime = fs::last_write_time(save / "driftwood-save.json");
    dir.write("a-file", "not a folder");
    dir.write("bad-script.json", "[{\"t\": 0},\n {\"t\": 1, \"jump\": true}]");
    dir.write("huge-script.json", "[{\"t\": 1e999}]");
    fs::create_directories(dir.path / "a-folder");
    const std::string file = (dir.path / "a-file").string();
    const std::string folder = (dir.path / "a-folder").string();
    const std::string missing = (dir.path / "missing").string();

    // `args` is pasted unquoted into a shell command, so the shell splits it at spaces and removes
    // any quotes in it.
    struct Case {
        std::string args;  // after --save-dir SAVE (and --headless unless `window`)
        std::string option;
        std::string mentions = "";
        // Screenshot cases set this because `--headless` with `--screenshot` is an error by itself
        // and would hide the path error being tested.
        bool window = false;
    };
    // Cases that give their own `--save-dir` come after the one already on the command line, so
    // they also require the later value to be the one that counts. The seed 18446744073709551616
    // is 2^64, too large even for an unsigned 64-bit integer, and must be refused rather than
    // wrapped to 0.
    std::vector<Case> cases = {
        {"--frames -1", "--frames", "\"-1\""},
        {"--frames 1e99", "--frames", "0 or more"},
        {"--frames 99999999999999999999", "--frames"},
        {"--frames", "--frames", "needs a value"},
        {"--frames --autoplay", "--frames", "needs a value"},
        {"--seconds nan", "--seconds", "\"nan\""},
        {"--seconds inf", "--seconds"},
        {"--seconds -0.5", "--seconds"},
        {"--seconds 1e999", "--seconds"},
        {"--seconds 0x10", "--seconds"},
        {"--seed 18446744073709551616", "--seed", "4294967295"},
        {"--seed 4294967296", "--seed"},
        {"--seed -1", "--seed"},
        {"--seed seven", "--seed"},
        {"--content " + file, "--content", "file"},
        {"--content " + missing, "--content", "no such folder"},
        {"--content ''", "--content", "non-empty"},
        {"--save-dir " + file, "--save-dir", "is a file"},
        {"--save-dir " + file + "/deeper", "--save-dir", "is a file"},
        {"--save-dir", "--save-dir", "needs a value"},
        {"--input " + missing + ".json", "--input", "no such file"},
        {"--input " + folder, "--input", "folder"},
        {"--input " + (dir.path / "bad-script.json").string(), "--input", ":2: step 2"},
        {"--input " + (dir.path / "huge-script.json").string(), "--input", "not valid JSON"},
        {"--trace " + folder, "--trace", "folder"},
        {"--trace " + missing + "/trace.jsonl", "--trace", "no folder"},
        {"--report " + folder, "--report", "folder"},
        {"--report " + file + "/report.json", "--report", "is a file"},
        {"--frames 1 --screenshot " + missing + "/shot.png", "--screenshot", "no folder", true},
        {"--frames 1 --screenshot " + folder, "--screenshot", "folder", true},
        {"--fly", "--fly", "unknown option"},
        {"--frames 5 --seconds 1", "--seconds", "together"},
        {"--autoplay --input " + file, "--input", "together"},
    };
    // Permission bits do not stop the super-user.
    if (::geteuid() != 0) {
        const fs::path locked = dir.path / "locked";
        fs::create_directories(locked);
        // Read and execute without write: the folder can be listed and entered, but nothing can be
        // created in it.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"--save-dir " + (locked / "save").string(), "--save-dir", "not writable"});
        cases.push_back({"--trace " + (locked / "t.jsonl").string(), "--trace", "not writable"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Both files lie outside `save`, so they do not upset the count of its entries below. The
        // redirections empty them again for each case.
        const std::string out = (dir.path / "out.txt").string(),
                          err = (dir.path / "err.txt").string();
        const std::string cmd = std::string(DRIFTWOOD_BINARY_DIR) + "/app/driftwood" +
                                (c.window ? "" : " --headless") + " --save-dir " + save.string() +
                                " " + c.args + " > " + out + " 2> " + err;
        // On POSIX this is a wait status, not the exit code, so WIFEXITED has to hold before
        // WEXITSTATUS means anything.
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::ifstream errors(err);
        std::vector<std::string> lines;
        for (std::string line; std::getline(errors, line);) lines.push_back(line);
        // Fatal because the checks below read lines[0].
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // A search from the end limited to position 0 finds the text only at the very start, so
        // this is a prefix test.
        EXPECT_EQ(lines[0].rfind("driftwood: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.option), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
        EXPECT_EQ(fs::file_size(out), 0u);
        // The save is as it was, and nothing was written beside it.
        EXPECT_EQ(fs::last_write_time(save / "driftwood-save.json"), saveTime);
        std::ifstream saved(save / "driftwood-save.json");
        std::string text((std::istreambuf_iterator<char>(saved)), {});
        EXPECT_EQ(text, R"({"ints": {"Level": 3}, "floats": {}})");
        // Exactly one entry, the save itself; a leftover temporary or backup file would make it
        // two.
        EXPECT_EQ(std::distance(fs::directory_iterator(save), fs::directory_iterator()), 1);
    }
    // Under the same condition as its creation, since changing the permissions of a path that does
    // not exist throws. Without write permission, entries in the folder could not be deleted.
    if (::geteuid() != 0) fs::permissions(dir.path / "locked", fs::perms::owner_all);
}

// The options are filled in by hand, so only the path check runs. The one thing it is expected to
// create is the save folder, including the missing parent `new`.
TEST(Options, PathCheckMakesTheSaveFolderAndAcceptsWhatTheGameCanWrite) {
    testsupport::TempDir dir;
    app::Options o;
    o.saveDir = (dir.path / "new" / "save").string();
    o.reportFile = (dir.path / "reports" / "run.json").string();  // the report makes its folder
    o.traceFile = (dir.path / "trace.jsonl").string();
    dir.write("input.json", "[]");
    o.inputFile = (dir.path / "input.json").string();
    o.contentDir = DRIFTWOOD_SOURCE_DIR "/content";
    std::string error;
    EXPECT_TRUE(app::checkOptionPaths(o, error)) << error;
    EXPECT_TRUE(fs::is_directory(o.saveDir));
    // Checking that the trace can be written must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(o.traceFile));
    EXPECT_FALSE(fs::exists(dir.path / "reports"));
}

}  // namespace
