// The navigation mesh kept in the save folder's cache: a launch with it, without it, or with a
// damaged one plays the same game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/game_types.h"
#include "tests/app/game_run.h"

namespace {

namespace fs = std::filesystem;

// The first launch starts without a cache and leaves one behind. Each later launch gets a folder
// holding only a copy of that file, with no save, so it too plays from the start, and the fixed
// seed lets the whole traces be compared.
TEST(NavMeshCache, WrittenOnTheFirstLaunchAndTheGameIsTheSameWithOrWithoutIt) {
    const std::string args = "--autoplay --seed 1 --seconds 120";
    const gamerun::GameRun first = gamerun::run("navcache-first", args);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const fs::path cached = first.dir / "save" / "cache" / "navmesh-Main.bin";
    ASSERT_TRUE(fs::exists(cached));
    // Two runs that recorded nothing would also compare equal below.
    ASSERT_FALSE(first.trace.empty());

    struct Case {
        const char* what;
        bool damage;
    };
    for (const Case c : {Case{"the cached mesh", false}, Case{"a damaged cache", true}}) {
        const fs::path dir = gamerun::runFolder("navcache-again");
        fs::remove_all(dir);
        fs::create_directories(dir / "save" / "cache");
        const fs::path copy = dir / "save" / "cache" / "navmesh-Main.bin";
        fs::copy_file(cached, copy);
        // Cutting the last 100 bytes leaves a file that exists but is incomplete.
        if (c.damage) fs::resize_file(copy, fs::file_size(copy) - 100);
        // Not fresh, so the run keeps the folder prepared above, cache included.
        const gamerun::GameRun again = gamerun::run("navcache-again", args, "", /*fresh*/ false);
        ASSERT_EQ(again.exitCode, 0) << c.what << "\n" << again.log;
        EXPECT_EQ(again.trace, first.trace) << c.what;
        // The damaged copy went in 100 bytes short, so equal sizes mean the launch wrote it anew.
        EXPECT_EQ(fs::file_size(copy), fs::file_size(cached)) << c.what << ": whole again";
        fs::remove_all(dir);
    }
    fs::remove_all(first.dir);
}

// The whole file as raw bytes; a file that can't be opened gives an empty string, so callers must
// rule that out before comparing two results.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NavMeshCache, TheMeshBakedWithTheGameIsTheOneALaunchBuildsAndPlaysTheSame) {
    const fs::path baked = fs::path(app::bakedNavigationDir()) / "navmesh-Main.bin";
    ASSERT_TRUE(fs::exists(baked)) << "the build bakes the shipped content's mesh: " << baked;
    const std::string args = "--autoplay --seed 1 --seconds 30";
    const gamerun::GameRun withBaked = gamerun::run("navbaked-with", args);
    ::setenv("DRIFTWOOD_BAKED_NAV", "", 1);  // none: the first launch builds the mesh
    const gamerun::GameRun built = gamerun::run("navbaked-without", args);
    ::unsetenv("DRIFTWOOD_BAKED_NAV");
    // Checked only once the variable is unset: a failed ASSERT leaves the test at once and would
    // otherwise pass the setting on to later tests in this process.
    ASSERT_EQ(withBaked.exitCode, 0) << withBaked.log;
    ASSERT_EQ(built.exitCode, 0) << built.log;
    const std::string bakedBytes = bytesOf(baked);
    ASSERT_FALSE(bakedBytes.empty());
    EXPECT_EQ(bytesOf(built.dir / "save" / "cache" / "navmesh-Main.bin"), bakedBytes);
    EXPECT_EQ(bytesOf(withBaked.dir / "save" / "cache" / "navmesh-Main.bin"), bakedBytes)
        << "copied into the save folder's cache";
    EXPECT_FALSE(withBaked.trace.empty());
    EXPECT_EQ(withBaked.trace, built.trace);
    fs::remove_all(withBaked.dir);
    fs::remove_all(built.dir);
}

}  // namespace
