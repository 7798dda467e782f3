// Preference store: string keys to 32-bit integers, 32-bit floats and 64-bit floats, kept in one
// human-readable file. Saves are atomic: a new file is written, synced and renamed over the old.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class PreferenceStore {
  public:
    using Value = std::variant<int32_t, float, double>;

    PreferenceStore() = default;
    /// Binds the store to `file` and reads it. A missing file is a first run (empty store). An
    /// unreadable or corrupt file is moved aside (to "<file>.corrupt-<n>") with a warning and the
    /// store starts empty.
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

    /// The save's sequence number, kept in the file ("seq"): each completed save writes the
    /// number it read plus one, so of two copies of a save (the browser keeps two) the one with
    /// the greater number is the newer. 0 for a store that has never been saved.
    int64_t sequence() const { return sequence_; }

  private:
    int64_t savesCompleted_ = 0;
    int64_t sequence_ = 0;
    std::filesystem::path file_;
    std::map<std::string, Value> entries_;
    bool dirty_ = false;
};

/// The `digest` a traced "save" carries for a file holding `bytes`.
std::string saveDigest(const std::string& bytes);

}  // namespace engine
