// Command-line options: accepted and refused command lines, and the executable's exit code 2
// on a usage error.
#include "app/options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(Options, GoodCommandLines) {
    std::string error;
    auto o =
        app::parseOptions({"--headless", "--frames", "120", "--seed", "42", "--save-dir", "/tmp/s",
                           "--content", "c", "--report", "r.json", "--input", "i.json"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 120);
    EXPECT_FALSE(o->seconds);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->saveDir, "/tmp/s");
    EXPECT_EQ(o->contentDir, "c");
    EXPECT_EQ(o->reportFile, "r.json");
    EXPECT_EQ(o->inputFile, "i.json");

    o = app::parseOptions({"--seconds", "2.5", "--check-content"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    EXPECT_TRUE(o->checkContent);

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

struct BadLine {
    std::vector<std::string> args;
    std::string mentions;
};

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
    {{"--frames"}, "--frames needs a value"},
    {{"--seconds", "--headless"}, "--seconds needs a value"},
    {{"--content", ""}, "--content"},
    {{"--seed", "-1"}, "--seed"},
    {{"--seed", "4294967296"}, "--seed"},
    {{"--frames", "10", "--seconds", "3"}, "cannot be used together"},
    {{"--screenshot", "x.png"}, "--screenshot needs --frames"},
    {{"--frames", "1", "--screenshot", "x.png", "--headless"}, "--headless"},
};

TEST(Options, BadCommandLinesAreUsageErrors) {
    for (const BadLine& line : kBadLines) {
        SCOPED_TRACE(::testing::PrintToString(line.args));
        std::string error;
        EXPECT_FALSE(app::parseOptions(line.args, error));
        EXPECT_NE(error.find(line.mentions), std::string::npos) << error;
    }
    EXPECT_NE(app::usage().find("--frames N"), std::string::npos);
}

TEST(Options, ExecutableExitsWithCodeTwoOnAUsageError) {
    const std::string exe = DRIFTWOOD_BINARY_DIR "/app/driftwood";
    const std::vector<std::string> lines = {"--fly",        "--frames -1",
                                            "--frames abc", "--seconds nan",
                                            "--frames",     "--frames 5 --seconds 1"};
    for (const std::string& args : lines) {
        SCOPED_TRACE(args);
        std::string command = exe + " " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 2) << output;
        EXPECT_NE(output.find("usage: driftwood"), std::string::npos) << output;
    }
}

}  // namespace
