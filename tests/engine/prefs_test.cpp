/*
 * Checks that a PreferenceStore keeps ints, floats and doubles intact on their way through a JSON
 * file and survives missing, damaged or unwritable files. The usual path is open, set, save, then
 * a second store opened on the same path, so the values compared come from disk and not from
 * memory. Log counts and the dirty flag are checked along the way, since they show whether a load
 * was clean and whether a save had work to do. The fixture gives each test its own directory, so
 * tests share no files.
 */
#include "engine/core/prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/core/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public testing::Test {
  protected:
    // The process id separates test binaries running at once, the counter separates tests within
    // one process, and the random number covers a reused id whose old directory was left behind.
    void SetUp() override {
        static std::atomic<int> counter{0};
        std::random_device rd;
        dir_ = fs::temp_directory_path() /
               ("driftwood-prefs-test-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++) + "-" + std::to_string(rd()));
        fs::create_directories(dir_);
        // Only the path is set. The file does not exist until a test writes or saves it, so a
        // plain open starts from the first-run state.
        file_ = dir_ / "prefs.json";
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Binary mode keeps byte comparisons exact. A missing file yields an empty string, just like
    // an empty file, so tests that care about the difference check fs::exists first.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the whole content. The stream closes on return, so the bytes are visible to an open
    // that follows.
    static void writeFile(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Float equality treats 0.0 and -0.0 as equal; comparing bit patterns also catches a lost
    // sign. memcpy gives the pattern without breaking aliasing rules.
    static uint32_t bits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    fs::path dir_;
    fs::path file_;
};

}  // namespace

TEST_F(PrefsTest, MissingFileIsFirstRun) {
    LogCapture log;
    PreferenceStore prefs;
    prefs.open(file_);
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // A first run is reported as information rather than as a problem, and opening alone must not
    // create the file.
    EXPECT_EQ(log.count(LogLevel::Info), 1);
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(PrefsTest, RoundTripThroughReopen) {
    {
        PreferenceStore prefs;
        prefs.open(file_);
        prefs.setInt("HasPlayed", 1);
        prefs.setInt("negative", -123456);
        prefs.setInt("min", std::numeric_limits<int32_t>::min());
        prefs.setInt("max", std::numeric_limits<int32_t>::max());
        prefs.setFloat("money", float(double(16777217)));  // 2^24 + 1 is not a float
        prefs.setFloat("neg", -0.1f);
        prefs.setFloat("tiny", std::numeric_limits<float>::denorm_min());
        prefs.setFloat("huge", std::numeric_limits<float>::max());
        prefs.setFloat("third", 1.0f / 3.0f);
        prefs.setFloat("negzero", -0.0f);
        prefs.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.setFloat("inf", std::numeric_limits<float>::infinity());
        prefs.setFloat("-inf", -std::numeric_limits<float>::infinity());
        // The ints run from -100000 at i = 0 to 3851581 at i = 499, changing sign between i = 12
        // and i = 13.
        for (int i = 0; i < 500; ++i) {
            prefs.setInt("int." + std::to_string(i), i * 7919 - 100000);
            prefs.setFloat("float." + std::to_string(i), std::sin(float(i)) * 1000.0f);
        }
        EXPECT_TRUE(prefs.dirty());
        EXPECT_TRUE(prefs.save());
        EXPECT_FALSE(prefs.dirty());
    }
    // The temp file must be gone after a successful save. += appends to the file name itself,
    // where /= would add a path component.
    EXPECT_FALSE(fs::exists(fs::path(file_) += ".tmp"));

    LogCapture log;
    PreferenceStore prefs;
    prefs.open(file_);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    EXPECT_EQ(prefs.getInt("HasPlayed"), 1);
    EXPECT_EQ(prefs.getInt("negative"), -123456);
    EXPECT_EQ(prefs.getInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs.getInt("max"), std::numeric_limits<int32_t>::max());
    // 16777217 lies halfway between two floats and rounds to the even one, 16777216, before the
    // store ever sees it.
    EXPECT_EQ(prefs.getFloat("money"), 16777216.0f);
    EXPECT_EQ(bits(prefs.getFloat("neg")), bits(-0.1f));
    EXPECT_EQ(bits(prefs.getFloat("tiny")), bits(std::numeric_limits<float>::denorm_min()));
    EXPECT_EQ(bits(prefs.getFloat("huge")), bits(std::numeric_limits<float>::max()));
    EXPECT_EQ(bits(prefs.getFloat("third")), bits(1.0f / 3.0f));
    EXPECT_EQ(bits(prefs.getFloat("negzero")), bits(-0.0f));
    // NaN compares unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(prefs.getFloat("nan")));
    EXPECT_EQ(prefs.getFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.getFloat("-inf"), -std::numeric_limits<float>::infinity());
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(prefs.getInt("int." + std::to_string(i)), i * 7919 - 100000);
        EXPECT_EQ(bits(prefs.getFloat("float." + std::to_string(i))),
                  bits(std::sin(float(i)) * 1000.0f));
    }
    // 4 named ints and 9 named floats make 13, plus 500 ints and 500 floats from the loop.
    EXPECT_EQ(prefs.entries().size(), 13u + 1000u);
    EXPECT_FALSE(prefs.dirty());
}

TEST_F(PrefsTest, FileIsHumanReadableJson) {
    PreferenceStore prefs;
    prefs.open(file_);
    prefs.setInt("HasPlayed", 1);
    prefs.setFloat("money", 16777216.0f);
    prefs.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(prefs.save());
    const auto doc = nlohmann::json::parse(readFile(file_));
    EXPECT_EQ(doc["format"], "driftwood-prefs");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["ints"]["HasPlayed"], 1);
    EXPECT_EQ(doc["floats"]["money"].get<double>(), 16777216.0);
    // JSON has no number for NaN, so it is stored as a string inside the floats table.
    EXPECT_EQ(doc["floats"]["nan"], "nan");
}

TEST_F(PrefsTest, TypeMismatchReadsDefault) {
    PreferenceStore prefs;
    prefs.open(file_);
    prefs.setInt("i", 5);
    prefs.setFloat("f", 2.5f);
    // The defaults differ from the stored values, so a silent conversion of 5 to 5.0f would fail
    // the test.
    EXPECT_EQ(prefs.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs.getInt("f", 42), 42);
    EXPECT_EQ(prefs.getInt("missing", 7), 7);
    EXPECT_EQ(prefs.getFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(prefs.getInt("i"), 5);
    EXPECT_EQ(prefs.getFloat("f"), 2.5f);
    // Setting the other type replaces the key.
    prefs.setFloat("i", 1.5f);
    // The key now holds only the float; had the old int survived, this would return 5 instead of
    // -9.
    EXPECT_EQ(prefs.getInt("i", -9), -9);
    EXPECT_EQ(prefs.getFloat("i"), 1.5f);
}

TEST_F(PrefsTest, DeleteAndHasKey) {
    PreferenceStore prefs;
    prefs.open(file_);
    prefs.setInt("a", 1);
    prefs.setFloat("b", 2);
    EXPECT_TRUE(prefs.hasKey("a"));
    EXPECT_TRUE(prefs.hasKey("b"));
    EXPECT_FALSE(prefs.hasKey("c"));
    prefs.deleteKey("a");
    EXPECT_FALSE(prefs.hasKey("a"));
    EXPECT_EQ(prefs.getInt("a", 3), 3);
    ASSERT_TRUE(prefs.save());
    // The save above cleared the dirty flag, so this shows that deleting an absent key does not
    // count as a change.
    prefs.deleteKey("nope");
    EXPECT_FALSE(prefs.dirty());

    PreferenceStore reopened;
    reopened.open(file_);
    EXPECT_FALSE(reopened.hasKey("a"));
    EXPECT_TRUE(reopened.hasKey("b"));
    reopened.deleteAll();
    EXPECT_TRUE(reopened.entries().empty());
    // Clearing must mark the store dirty, or the unforced save below would be skipped and "b"
    // would come back on the next open.
    EXPECT_TRUE(reopened.dirty());
    ASSERT_TRUE(reopened.save());

    PreferenceStore third;
    third.open(file_);
    EXPECT_TRUE(third.entries().empty());
}

TEST_F(PrefsTest, SaveOnlyWhenDirtyUnlessForced) {
    PreferenceStore prefs;
    prefs.open(file_);
    // With nothing to write, save still returns true; false is kept for real failures.
    EXPECT_TRUE(prefs.save());
    EXPECT_FALSE(fs::exists(file_));  // nothing changed
    EXPECT_TRUE(prefs.save(true));
    EXPECT_TRUE(fs::exists(file_));
    prefs.setInt("x", 1);
    ASSERT_TRUE(prefs.save());
    prefs.setInt("x", 1);  // same value
    EXPECT_FALSE(prefs.dirty());
}

TEST_F(PrefsTest, InterruptedSaveKeepsOldFile) {
    {
        PreferenceStore prefs;
        prefs.open(file_);
        prefs.setInt("coins", 10);
        prefs.setFloat("money", 1.25f);
        ASSERT_TRUE(prefs.save());
    }
    const std::string before = readFile(file_);

    // Static, so the hook can assign to it without a capture.
    static fs::path seenTemp;
    {
        LogCapture log;
        PreferenceStore prefs;
        prefs.open(file_);
        prefs.setInt("coins", 99);
        prefs.setFloat("money", 7.5f);
        prefs.setInt("extra", 1);
        // The hook runs once the temp file is written but before it replaces the real one.
        // Returning false stops the save there, which stands in for a crash between the two steps.
        prefs.beforeRenameHook = [](const fs::path& temp) {
            seenTemp = temp;
            return false;
        };
        EXPECT_FALSE(prefs.save());
        EXPECT_GE(log.count(LogLevel::Error), 1);
        // The changes are still unsaved, so the flag must stay set for a later save to retry them.
        EXPECT_TRUE(prefs.dirty());
    }
    EXPECT_EQ(seenTemp.parent_path(), file_.parent_path());  // same directory as the file
    EXPECT_EQ(seenTemp, fs::path(file_) += ".tmp");
    EXPECT_EQ(readFile(file_), before);  // byte-identical

    PreferenceStore reopened;
    reopened.open(file_);
    EXPECT_EQ(reopened.getInt("coins"), 10);
    EXPECT_EQ(reopened.getFloat("money"), 1.25f);
    EXPECT_FALSE(reopened.hasKey("extra"));

    // A later, uninterrupted save goes through (over the stale temp file).
    reopened.setInt("coins", 11);
    ASSERT_TRUE(reopened.save());
    PreferenceStore again;
    again.open(file_);
    EXPECT_EQ(again.getInt("coins"), 11);
}

TEST_F(PrefsTest, HookSeesCompleteTempFile) {
    PreferenceStore prefs;
    prefs.open(file_);
    prefs.setInt("k", 3);
    static std::string tempContents;
    prefs.beforeRenameHook = [](const fs::path& temp) {
        tempContents = readFile(temp);
        return true;
    };
    ASSERT_TRUE(prefs.save());
    // Equal contents show that the data was fully written before the hook ran, and that the final
    // file is that same data.
    EXPECT_EQ(tempContents, readFile(file_));
}

TEST_F(PrefsTest, GarbageFileIsMovedAside) {
    // The explicit length of 13 is needed because the first byte is zero; without it the string
    // would be built empty.
    const std::string garbage("\x00\xff\x13garbage{{{", 13);
    writeFile(file_, garbage);
    LogCapture log;
    PreferenceStore prefs;
    prefs.open(file_);
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(file_.string()));
    const fs::path aside = fs::path(file_) += ".corrupt-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(readFile(aside), garbage);
    EXPECT_FALSE(fs::exists(file_));

    // The store works normally afterwards.
    prefs.setInt("fresh", 1);
    ASSERT_TRUE(prefs.save());
    // Saving again must leave the set-aside copy alone.
    EXPECT_EQ(readFile(aside), garbage);
}

// Only a file that is not a save at all goes aside whole; a bad value in a save is repaired on
// its own (prefs_repair_test.cpp).
TEST_F(PrefsTest, WrongShapeJsonIsMovedAside) {
    // The cases cover a non-object root, a missing header, an unsupported version number, a
    // version of the wrong type and a foreign format name.
    const std::vector<std::string> bad = {
        "[1, 2, 3]",
        R"({"foo": 1})",
        R"({"format": "driftwood-prefs", "version": 2, "ints": {}})",
        R"({"format": "driftwood-prefs", "version": "1", "ints": {}})",
        R"({"format": "other", "version": 1, "ints": {}})",
        "",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        writeFile(file_, text);
        LogCapture log;
        PreferenceStore prefs;
        prefs.open(file_);
        EXPECT_TRUE(prefs.entries().empty());
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.contains(file_.string()));
        // The path must be free again, since the next round writes its own bad file there.
        EXPECT_FALSE(fs::exists(file_));
    }
    // Every bad file is kept, each under the next free number.
    for (size_t i = 0; i < bad.size(); ++i) {
        const fs::path aside = fs::path(file_) += ".corrupt-" + std::to_string(i + 1);
        ASSERT_TRUE(fs::exists(aside)) << aside;
        EXPECT_EQ(readFile(aside), bad[i]);
    }
}

TEST_F(PrefsTest, DoublesKeepEveryDigitAndOnlyFiniteValues) {
    // Floats of this size are 128 apart, so the nearest one is 1800000000, 60 less than the value.
    const double utc = 1800000060.000003;  // a float would round it by about a minute
    {
        PreferenceStore prefs;
        prefs.open(file_);
        prefs.setInt("n", 1);
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(readFile(file_).find("doubles"), std::string::npos) << "no table when empty";
        prefs.setDouble("t", utc);
        // A non-finite double is ignored: "t" keeps its earlier value, and "inf" below never
        // becomes a key. Floats differ here, as they do store NaN and infinity.
        prefs.setDouble("t", std::numeric_limits<double>::quiet_NaN());
        prefs.setDouble("inf", std::numeric_limits<double>::infinity());
        ASSERT_TRUE(prefs.save());
    }
    PreferenceStore reopened;
    reopened.open(file_);
    EXPECT_EQ(reopened.getDouble("t"), utc);
    EXPECT_FALSE(reopened.hasKey("inf"));
    EXPECT_EQ(reopened.getFloat("t", -1.0f), -1.0f) << "a double is not a float";
    EXPECT_EQ(reopened.getDouble("n", -1.0), -1.0) << "an int is not a double";
}

TEST_F(PrefsTest, SecondCorruptionPicksNextNumber) {
    writeFile(file_, "first bad");
    PreferenceStore prefs;
    prefs.open(file_);
    // The first open moved the bad file away, so this creates a new one at the same path; number 1
    // is taken, so the second goes to 2.
    writeFile(file_, "second bad");
    LogCapture log;
    prefs.open(file_);
    EXPECT_TRUE(log.contains("corrupt-2"));
    EXPECT_EQ(readFile(fs::path(file_) += ".corrupt-1"), "first bad");
    EXPECT_EQ(readFile(fs::path(file_) += ".corrupt-2"), "second bad");
}

TEST_F(PrefsTest, HandWrittenFileIsAccepted) {
    // "whole" is written as a JSON integer but sits in the floats table, so the table and not the
    // number's spelling decides the type. The missing doubles table is no error either.
    writeFile(file_, R"({"format": "driftwood-prefs", "version": 1,
        "ints": {"HasPlayed": 1}, "floats": {"money": 16777216.0, "whole": 3, "n": "-inf"}})");
    LogCapture log;
    PreferenceStore prefs;
    prefs.open(file_);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    EXPECT_EQ(prefs.getInt("HasPlayed"), 1);
    EXPECT_EQ(prefs.getFloat("money"), 16777216.0f);
    EXPECT_EQ(prefs.getFloat("whole"), 3.0f);
    EXPECT_EQ(prefs.getFloat("n"), -std::numeric_limits<float>::infinity());
}

TEST_F(PrefsTest, MissingDirectoryIsCreatedOnSave) {
    // Neither "a" nor "b" exists yet, so save has to create both levels.
    const fs::path nested = dir_ / "a" / "b" / "prefs.json";
    PreferenceStore prefs;
    prefs.open(nested);
    prefs.setInt("x", 5);
    ASSERT_TRUE(prefs.save());
    EXPECT_TRUE(fs::exists(nested));
    PreferenceStore reopened;
    reopened.open(nested);
    EXPECT_EQ(reopened.getInt("x"), 5);
}

TEST_F(PrefsTest, SaveFailureLogsErrorAndKeepsOldFile) {
    // The directory path is taken by a regular file, so nothing can be created there.
    const fs::path blocker = dir_ / "blocker";
    writeFile(blocker, "x");
    LogCapture log;
    PreferenceStore prefs;
    // Opening this unusable path is harmless; the failure only shows when save tries to write.
    prefs.open(blocker / "prefs.json");
    prefs.setInt("x", 1);
    EXPECT_FALSE(prefs.save());
    EXPECT_GE(log.count(LogLevel::Error), 1);
    EXPECT_EQ(readFile(blocker), "x");
}

TEST_F(PrefsTest, UnwritableKeyFailsSaveWithoutTouchingFile) {
    PreferenceStore prefs;
    prefs.open(file_);
    prefs.setInt("ok", 1);
    ASSERT_TRUE(prefs.save());
    const std::string before = readFile(file_);
    // The length of 4 counts the three letters and the stray byte. Setting the key works in
    // memory, and the error appears only when save turns the entries into JSON.
    prefs.setInt(std::string("bad\xff", 4), 2);  // not UTF-8, cannot go into JSON
    LogCapture log;
    EXPECT_FALSE(prefs.save());
    EXPECT_GE(log.count(LogLevel::Error), 1);
    // One unwritable key fails the whole save, so the old file stays byte for byte the same
    // instead of being replaced by a partial one.
    EXPECT_EQ(readFile(file_), before);
}
