// A saved game with one damaged value loads with that value repaired (its default, or the
// nearest value in its range) and every other key as it was; the file as it was is kept aside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "saves/save_rules.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using nlohmann::json;

// Every key kind of the game, each with a good value.
const json kGoodSave = json::parse(R"({
  "format": "driftwood-prefs", "version": 1, "seq": 5,
  "ints": {"LevelNo": 2, "musicOn": 0, "build_count3": 4, "randomRewardCount": 1,
           "level.3.stars": 2},
  "floats": {"money": 120.5, "boostTime": 10, "gameSpeed": 1.5},
  "doubles": {"lastSeenUtc": 1800000000, "earnedIncome": 50}
})");

// Gives each test its own directory holding one save file, whose path is file_. The process id and
// test name in the directory name keep tests run side by side from sharing files.
class SaveRepair : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("driftwood-save-repair-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run under the same name
        // are removed first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "driftwood-save.json";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the text is on file before a
    // store opens it.
    void write(const std::string& text) { std::ofstream(file_, std::ios::trunc) << text; }
    // A file that cannot be opened reads as an empty string, so a kept copy that is absent fails
    // the comparison with the written text.
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_, file_;
};

// The value a key reads as a double, or none when it is not in the store.
std::optional<double> stored(const PreferenceStore& store, const std::string& key) {
    const auto it = store.entries().find(key);
    if (it == store.entries().end()) return std::nullopt;
    // Whatever type the entry holds is widened to double, so one expected column serves all three
    // tables; the comparison therefore does not tell an int 2 from a double 2.
    return std::visit([](auto v) { return double(v); }, it->second);
}

TEST_F(SaveRepair, EachDamagedValueIsRepairedOnItsOwnAndEveryOtherKeyIsKept) {
    // Held as a double because stored() returns one; widening a float is exact, so the clamped
    // value can be compared for equality.
    constexpr double kTopFloat = std::numeric_limits<float>::max();
    struct Row {
        const char* what;
        const char* table;
        const char* key;
        json value;
        std::optional<double> expected;  // none: the key reads as its default
    };
    // Values that are out of range but usable go to the nearest bound: 2147483648, one past the
    // top of 32 bits, becomes 1000000, and a count of -4 becomes 0. Wrong types, fractions, nan
    // and values in the wrong table fall back to the default, as do a switch of 7 and a time
    // before 1970, though both are numbers.
    const Row rows[] = {
        {"int: not a number", "ints", "LevelNo", "two", std::nullopt},
        {"int: a fraction", "ints", "LevelNo", 3.5, std::nullopt},
        {"int: above 32 bits, clamped to its range", "ints", "LevelNo", 2147483648LL, 1000000},
        {"int: a count below its range", "ints", "build_count3", -4, 0},
        {"int: a switch neither 0 nor 1", "ints", "musicOn", 7, std::nullopt},
        {"int: in the float table", "floats", "LevelNo", 2.0, std::nullopt},
        {"int: a key the rules do not know, wrong type", "ints", "level.3.stars", "x",
         std::nullopt},
        {"float: not a number", "floats", "money", "lots", std::nullopt},
        {"float: beyond a float", "floats", "money", 1e39, kTopFloat},
        {"float: below nothing", "floats", "money", -5, 0},
        {"float: nan", "floats", "money", "nan", std::nullopt},
        {"float: a timer beyond a float", "floats", "boostTime", 1e39, kTopFloat},
        {"float: in the int table", "ints", "gameSpeed", 2, std::nullopt},
        {"double: a string", "doubles", "lastSeenUtc", "yesterday", std::nullopt},
        {"double: before 1970", "doubles", "lastSeenUtc", -5.0, std::nullopt},
        {"double: a ledger below nothing", "doubles", "earnedIncome", -1.0, 0},
        {"double: an object", "doubles", "earnedIncome", json::object(), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        json doc = kGoodSave;
        // The good value is erased from all three tables first. Otherwise the row that puts
        // LevelNo under floats would still have the valid 2 under ints.
        for (const char* table : {"ints", "floats", "doubles"}) doc[table].erase(row.key);
        doc[row.table][row.key] = row.value;
        const std::string text = doc.dump(2);
        write(text);
        // Removes what the previous row left beside the save, so this row's kept copy is again the
        // first and gets the suffix .corrupt-1.
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path() != file_) fs::remove(e.path());

        // The capture has to exist before open(), which is where the repair is made and logged.
        engine::LogCapture log;
        PreferenceStore store;
        saves::declareSaveRules(store);
        store.open(file_);
        // An expected nullopt means the key is absent from the entries, not stored with its
        // default value.
        EXPECT_EQ(stored(store, row.key), row.expected);
        // Must stop the test on failure, because the next check indexes the first repair.
        ASSERT_EQ(store.repairs().size(), 1u);
        EXPECT_EQ(store.repairs()[0].key, row.key);
        EXPECT_TRUE(log.contains(std::string("key \"") + row.key + "\""));
        EXPECT_EQ(store.sequence(), 5);
        for (const char* table : {"ints", "floats", "doubles"})
            for (const auto& [key, value] : kGoodSave[table].items())
                if (key != row.key) {
                    // Covers level.3.stars too, a key the rules do not know, which must pass
                    // through untouched. 120.5 and 1.5 are exact as floats, so equality holds.
                    EXPECT_EQ(stored(store, key), value.get<double>()) << key;
                }
        // The file as it was is kept; the next save writes the repaired game.
        EXPECT_EQ(read(fs::path(file_) += ".corrupt-1"), text);
        // The repair alone marks the store as changed; no setter has been called.
        EXPECT_TRUE(store.dirty());
        ASSERT_TRUE(store.save());
        // A second store shows that the saved result needs no further repair: clamped values lie
        // within their range, and defaulted keys are still absent.
        PreferenceStore again;
        saves::declareSaveRules(again);
        again.open(file_);
        EXPECT_TRUE(again.repairs().empty());
        EXPECT_EQ(stored(again, row.key), row.expected);
    }
}

TEST_F(SaveRepair, TheSequenceNumberIsRepairedAndStopsAtItsTop) {
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    // A fraction, a negative and a string all restart the sequence at 0. 9223372036854775808 is
    // one past the top of int64 and is clamped to it, while the top itself is valid and counts as
    // no repair.
    const struct {
        json seq;
        int64_t expected;
        bool repaired;
    } rows[] = {{3.5, 0, true},
                {-2, 0, true},
                {"7", 0, true},
                {json::parse("9223372036854775808"), kTop, true},
                {kTop, kTop, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seq.dump());
        json doc = kGoodSave;
        doc["seq"] = row.seq;
        write(doc.dump());
        PreferenceStore store;
        saves::declareSaveRules(store);
        store.open(file_);
        EXPECT_EQ(store.sequence(), row.expected);
        EXPECT_EQ(store.repairs().size(), row.repaired ? 1u : 0u);
        // Damage to the sequence number leaves the game's own keys alone.
        EXPECT_EQ(store.getInt("LevelNo"), 2);
        // A save at the top still saves, and the next launch reads it.
        store.setInt("LevelNo", 3);
        ASSERT_TRUE(store.save());
        PreferenceStore again;
        again.open(file_);
        EXPECT_TRUE(again.repairs().empty());
        // A save writes the next number, so a sequence repaired to 0 reads back as 1. At the top
        // it stays put, since adding one would overflow.
        EXPECT_EQ(again.sequence(), row.expected == kTop ? kTop : row.expected + 1);
        EXPECT_EQ(again.getInt("LevelNo"), 3);
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path() != file_) fs::remove(e.path());
    }
}

TEST_F(SaveRepair, ATableThatIsNotAnObjectLosesOnlyItsOwnKeys) {
    json doc = kGoodSave;
    // The whole table is unusable, so there is one repair, named after the table, rather than one
    // for each of its three keys.
    doc["floats"] = json::array({1, 2});
    write(doc.dump());
    PreferenceStore store;
    saves::declareSaveRules(store);
    store.open(file_);
    ASSERT_EQ(store.repairs().size(), 1u);
    EXPECT_EQ(store.repairs()[0].key, "floats");
    EXPECT_FALSE(store.hasKey("money"));
    EXPECT_EQ(store.getInt("LevelNo"), 2);
    // The JSON writes this value as an integer, yet in the doubles table that is valid and loads
    // without a repair.
    EXPECT_EQ(store.getDouble("lastSeenUtc"), 1800000000.0);
}

}  // namespace
