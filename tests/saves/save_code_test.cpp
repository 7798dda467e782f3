// Save codes carry the whole game through a messenger: line breaks and spaces it adds are
// ignored, and a code whose checksum holds but whose contents are no save is refused by name.
#include "saves/save_code.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/prefs.h"
#include "saves/save_rules.h"

namespace {

// Builds the game both tests start from, with int, float and double values. The fractions .5 and
// .25 are exact in binary, so entries can be compared for equality after the round trip.
engine::PreferenceStore aGame() {
    engine::PreferenceStore store;
    store.setInt("LevelNo", 4);
    store.setInt("level.4.stars", 2);
    store.setFloat("money", 1234.5f);
    store.setDouble("lastSeenUtc", 1800000000.25);
    return store;
}

TEST(SaveCode, AGameSurvivesTheRoundTripWithBreaksAMessengerAdds) {
    const engine::PreferenceStore game = aGame();
    std::string code = saves::encodeSaveCode(game);
    // Inserts at 40, 81, 122 and so on, which leaves 40 code characters between breaks; 40 % 3 is
    // 1 and gives a newline, 81 % 3 is 0 and gives a space.
    for (size_t at = 40; at < code.size(); at += 41) code.insert(at, at % 3 ? "\n" : " ");
    engine::PreferenceStore read;
    saves::declareSaveRules(read);
    std::string problem;
    ASSERT_TRUE(saves::decodeSaveCode(code, read, problem)) << problem;
    EXPECT_EQ(read.entries(), game.entries());
    const saves::SaveCodeSummary summary = saves::summarize(read);
    // The summary's level is one above the stored LevelNo of 4.
    EXPECT_EQ(summary.level, 5);
    EXPECT_DOUBLE_EQ(summary.balance, 1234.5);
}

TEST(SaveCode, AWholeCodeThatHoldsNoSaveIsRefusedAndLeavesTheStoreAsItWas) {
    const struct {
        std::string code;
        const char* says;
    } bad[] = {
        {saves::codeOfText("[1, 2]"), "the code holds no saved game"},
        {saves::codeOfText(R"({"format": "driftwood-prefs", "version": 9})"),
         "the code holds no saved game"},
        {saves::codeOfText("x").replace(8, 1, "*"), "the code is damaged"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.code);
        // A filled store rather than an empty one, so a refused decode that cleared or partly
        // wrote it would show in the final comparison.
        engine::PreferenceStore into = aGame();
        std::string problem;
        EXPECT_FALSE(saves::decodeSaveCode(b.code, into, problem));
        EXPECT_NE(problem.find(b.says), std::string::npos) << problem;
        EXPECT_EQ(into.entries(), aGame().entries());
    }
}

}  // namespace
