// Preference store: string keys to 32-bit integers, 32-bit floats and 64-bit floats, kept in one
// human-readable file. Saves are atomic: a new file is written, synced and renamed over the old.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
  public:
    using Value = std::variant<int32_t, float, double>;
    enum class Table : uint8_t { Int, Float, Double };

    /// What a key (or every key that begins with `key`, when `prefix`) may hold. A stored value
    /// in another table, not a number, or (for floats) not a number at all is dropped, so the key
    /// reads as its default; a value outside [lowest, highest] takes the nearest end (`clamp`)
    /// or is dropped.
    struct KeyRule {
        std::string key;
        bool prefix = false;
        Table table = Table::Int;
        double lowest = -std::numeric_limits<double>::infinity();
        double highest = std::numeric_limits<double>::infinity();
        bool clamp = true;
    };

    /// A key whose stored value could not be kept as it was, and why.
    struct Repair {
        std::string key;
        std::string problem;
    };

    PreferenceStore() = default;
    /// Rules apply to the values read by every later open(); an exact key wins over a prefix,
    /// and a longer prefix over a shorter one.
    void declareKey(KeyRule rule);

    /// Binds the store to `file` and reads it. A missing file is a first run (empty store).
    /// Each key is read on its own: one whose value is of the wrong type or out of its rule's
    /// range is repaired (see KeyRule) and every other key is kept; the original file is then
    /// copied aside (to "<file>.corrupt-<n>") and each repaired key is named in the log. A file
    /// that is not a save at all (unreadable, not JSON, another format, a newer version) is
    /// moved aside whole, and the newest backup that reads is loaded instead (or, without one,
    /// the store starts empty).
    void open(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }

    bool hasKey(const std::string& key) const;
    /// A missing key, or a key holding the other type, reads as the default.
    int32_t getInt(const std::string& key, int32_t defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    /// 64-bit floats (wall-clock times) live in their own table; always finite.
    double getDouble(const std::string& key, double defaultValue = 0.0) const;
    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    /// A value that is not finite is not stored (the key keeps what it had).
    void setDouble(const std::string& key, double value);
    void deleteKey(const std::string& key);
    void deleteAll();
    /// Writes the file if anything changed since the last save (or always when forced).
    /// Returns false (with one error line naming the file and the failed step) if the write
    /// failed; the old file is then intact, no temp file is left and the store stays dirty.
    bool save(bool force = false);
    bool dirty() const { return dirty_; }
    const std::map<std::string, Value>& entries() const { return entries_; }

    /// Test hook: called after the new file is written and synced, before the rename. Returning
    /// false abandons the save there, as a crash would.
    bool (*beforeRenameHook)(const std::filesystem::path& tempFile) = nullptr;
    /// Called after every completed save, with the file (a platform that keeps files elsewhere
    /// copies it there: the browser's lasting storage).
    void (*savedHook)(const std::filesystem::path& file) = nullptr;

    /// Saves that reached the disk since the store was made. Each one is also traced as "save"
    /// (`seq` this count, `bytes`, `digest` of the file's contents) and the trace flushed.
    int64_t savesCompleted() const { return savesCompleted_; }

    /// The keys repaired when the file was read (and any the game adds with noteRepaired).
    const std::vector<Repair>& repairs() const { return repairs_; }
    /// A repair the game found with what only it knows (a count above the authored maximum):
    /// logged and listed with the store's own.
    void noteRepaired(const std::string& key, const std::string& problem);
    /// The backup file that open() loaded because the save itself could not be read (empty when
    /// the save was read, or none was).
    const std::filesystem::path& restoredBackup() const { return restoredBackup_; }

    /// The game minute of the running game, for backups: a save that starts a later minute than
    /// the newest backup first keeps the file it replaces (a good save) in "backups/" beside the
    /// save, at most `kBackupsKept` of them, oldest dropped. A negative minute keeps none.
    void setBackupMinute(int64_t minute) { backupMinute_ = minute; }
    static constexpr int kBackupsKept = 3;
    /// The backup files beside `file`, newest first.
    static std::vector<std::filesystem::path> backupsOf(const std::filesystem::path& file);
    /// Keeps the current save file as a backup now (an import replaces the game). Returns false
    /// when there is no readable save to keep.
    bool keepBackupNow();
    /// Test hook: called after a backup was written, before the new save is; returning false
    /// abandons the save there, as a crash would.
    bool (*afterBackupHook)(const std::filesystem::path& backup) = nullptr;

    /// Reads a save's text into a store-shaped value without a file: the same checks and
    /// repairs as open(). False (with `problem`) when the text is not a save at all.
    bool readText(const std::string& text, std::string& problem);
    /// Takes `other`'s entries in place of its own (an imported game); the sequence number goes
    /// on from the greater of the two, so the next save is the newest copy.
    void replaceWith(const PreferenceStore& other);
    /// The file's text for the current entries and sequence number (a save code's contents).
    std::string text() const;

    /// The save's sequence number, kept in the file ("seq"): each completed save writes the
    /// number it read plus one, so of two copies of a save (the browser keeps two) the one with
    /// the greater number is the newer. 0 for a store that has never been saved.
    int64_t sequence() const { return sequence_; }

  private:
    bool parse(const std::string& text, std::string& problem);
    const KeyRule* ruleFor(const std::string& key) const;
    bool keepBackupBeforeSave();

    std::vector<KeyRule> rules_;
    std::vector<Repair> repairs_;
    std::filesystem::path restoredBackup_;
    int64_t nextSequence() const {
        return sequence_ < std::numeric_limits<int64_t>::max() ? sequence_ + 1 : sequence_;
    }

    int64_t backupMinute_ = -1;
    // The file on disk is a good save (read without repairs, or written by this store), written
    // in game minute `fileMinute_` of this launch (-1: before it).
    bool fileGood_ = false;
    int64_t fileMinute_ = -1;
    int64_t savesCompleted_ = 0;
    int64_t sequence_ = 0;
    std::filesystem::path file_;
    std::map<std::string, Value> entries_;
    bool dirty_ = false;
};

/// The `digest` a traced "save" carries for a file holding `bytes`.
std::string saveDigest(const std::string& bytes);

}  // namespace engine
