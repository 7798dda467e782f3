/*
 * Keeps named int32, float and double values in a map and stores them as one JSON file. open()
 * loads it through parse(), which repairs single bad values, and turns to numbered backups when
 * the whole file cannot be read. Setters change the map and raise dirty_; save() then writes a
 * temp file, syncs it and renames it over the old one. Key rules must be declared before open() to
 * apply to what it loads. fileGood_, fileMinute_ and backupMinute_ decide whether save() first
 * keeps the old file as a backup.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFormat = "driftwood-prefs";
// parse() accepts exactly this number, so raising it makes open() treat existing saves as
// unreadable and move them aside, unless parse() learns to accept the older number too.
constexpr int kVersion = 1;

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Builds the file text that parse() reads back, with one table for each value type. The map hands
// over its keys sorted and ordered_json keeps that order, so equal entries with an equal sequence
// give identical bytes, and so an equal saveDigest().
std::string serialize(const std::map<std::string, PreferenceStore::Value>& entries,
                      int64_t sequence) {
    // Made as objects from the start: a default json value is null, and an empty table would then
    // be written as null, which parse() reports as a table that is not an object.
    nlohmann::ordered_json ints = nlohmann::ordered_json::object();
    nlohmann::ordered_json floats = nlohmann::ordered_json::object();
    nlohmann::ordered_json doubles = nlohmann::ordered_json::object();
    for (const auto& [key, value] : entries) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            ints[key] = *i;
        } else if (const double* d = std::get_if<double>(&value)) {
            doubles[key] = *d;
        } else {
            float f = std::get<float>(value);
            // JSON has no number for NaN or the infinities and nlohmann would write null, so they
            // are stored as the three words that parse() recognises in the floats table.
            if (std::isnan(f))
                floats[key] = "nan";
            else if (std::isinf(f))
                floats[key] = f > 0 ? "inf" : "-inf";
            // The double value of the float, printed with round-trip precision by nlohmann.
            else
                floats[key] = double(f);
        }
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["seq"] = sequence;
    doc["ints"] = std::move(ints);
    doc["floats"] = std::move(floats);
    // Only saves that hold a 64-bit value carry the table, so older files read the same.
    if (!doubles.empty()) doc["doubles"] = std::move(doubles);
    return doc.dump(2) + "\n";  // throws json::type_error for keys that are not valid UTF-8
}

// Moves a bad file to "<file>.corrupt-<n>" with the first free n (or copies it there, keeping
// the file in place). Returns the new path or empty.
fs::path moveAside(const fs::path& file, bool copy = false) {
    // Numbers already taken are skipped, so an earlier corrupt copy is not overwritten. With "-1"
    // and "-2" present the file goes to "-3".
    for (int n = 1; n < 100000; ++n) {
        fs::path target = file;
        target += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // symlink_status looks at the name itself, so a link that points nowhere still counts as
        // taken.
        const fs::file_status st = fs::symlink_status(target, ec);
        if (st.type() != fs::file_type::not_found) continue;  // taken (or cannot tell)
        if (copy)
            fs::copy_file(file, target, ec);
        else
            fs::rename(file, target, ec);
        if (!ec) return target;
        log::error("prefs: could not move corrupt file " + quoted(file) + " to " + quoted(target) +
                   ": " + ec.message());
        // One failed move or copy ends the search; the next number is not tried.
        return {};
    }
    return {};
}

// Syncs the directory entry. The fsync of a file covers its contents, while the rename that gives
// it its final name is part of the directory and needs its own sync to survive a power cut.
bool syncDirectory(const fs::path& dir, std::string& problem) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        problem = std::string("cannot open directory for sync: ") + std::strerror(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    // errno is read before close(), which may change it.
    if (!ok) problem = std::string("fsync of directory failed: ") + std::strerror(errno);
    ::close(fd);
    return ok;
}

// Reads a whole file; on failure returns false with `problem` set.
bool readWholeFile(const fs::path& file, std::string& text, std::string& problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec) {
        problem = "cannot stat: " + ec.message();
        return false;
    }
    // Checked before opening, since a directory has no text to read and opening a named pipe could
    // block. fs::status follows links, so a link to a regular file is accepted.
    if (status.type() != fs::file_type::regular) {
        problem = "not a regular file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = std::string("cannot open for reading: ") + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Just a real read error counts here. An empty file passes with empty text, and parse() then
    // rejects it as invalid JSON.
    if (in.bad()) {
        problem = "read error";
        return false;
    }
    text = ss.str();
    return true;
}

// Writes `text` to a temp file beside `file`, syncs it and renames it over `file`.
bool writeAtomically(const fs::path& file, const std::string& text, std::string& problem) {
    fs::path tmp = file;
    tmp += ".tmp";
    // The temp file lies beside the target because rename() replaces a file in one step only
    // within the same file system. O_TRUNC clears what an interrupted attempt may have left.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::string("cannot create ") + quoted(tmp) + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    // write() may take part of the buffer: with 5000 bytes of text and 4096 taken, done becomes
    // 4096 and the next round offers the remaining 904.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal arrived before anything was written; the same range is offered again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = std::string("cannot write ") + quoted(tmp) + ": " +
                      std::strerror(n < 0 ? errno : EIO);
            ok = false;
        } else {
            done += size_t(n);
        }
    }
    // The contents must be on disk before the rename. In the other order a crash could leave the
    // final name pointing at a file with missing data.
    if (ok && ::fsync(fd) != 0) {
        problem = std::string("cannot sync ") + quoted(tmp) + ": " + std::strerror(errno);
        ok = false;
    }
    // The descriptor is closed on every path, but a close error is reported only if no earlier
    // step failed, so problem keeps the first cause.
    if (::close(fd) != 0 && ok) {
        problem = std::string("cannot close ") + quoted(tmp) + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        problem = std::string("cannot rename ") + quoted(tmp) + ": " + std::strerror(errno);
        ok = false;
    }
    std::error_code ignored;
    if (!ok) fs::remove(tmp, ignored);
    return ok;
}

const char* tableName(PreferenceStore::Table table) {
    switch (table) {
        case PreferenceStore::Table::Int:
            return "ints";
        case PreferenceStore::Table::Float:
            return "floats";
        case PreferenceStore::Table::Double:
            return "doubles";
    }
    return "?";
}

// Gives the table a value belongs to by the type it holds now. parse() compares this with the
// table named in the key's rule.
PreferenceStore::Table tableOf(const PreferenceStore::Value& value) {
    if (std::holds_alternative<int32_t>(value)) return PreferenceStore::Table::Int;
    if (std::holds_alternative<float>(value)) return PreferenceStore::Table::Float;
    return PreferenceStore::Table::Double;
}

// Seventeen significant digits tell any two doubles apart, so a repair message shows the exact
// value: 100 prints as 100, but 0.1 prints as 0.10000000000000001.
std::string shown(double v) {
    std::ostringstream s;
    s << std::setprecision(17) << v;
    return s.str();
}

// "backups/driftwood-save.17.json" for save 17 of "driftwood-save.json".
fs::path backupPath(const fs::path& file, int64_t sequence) {
    return file.parent_path() / "backups" /
           (file.stem().string() + "." + std::to_string(sequence) + file.extension().string());
}

}  // namespace

// A rule is identified by its key together with its prefix flag. Declaring the same pair again
// replaces the rule, while an exact rule and a prefix rule with the same text can both exist.
// Entries already loaded are not checked again.
void PreferenceStore::declareKey(KeyRule rule) {
    for (KeyRule& known : rules_)
        if (known.key == rule.key && known.prefix == rule.prefix) {
            known = std::move(rule);
            return;
        }
    rules_.push_back(std::move(rule));
}

// An exact rule wins at once, wherever it stands in the list; otherwise the longest matching
// prefix does. With prefixes "audio." and "audio.music.", the key "audio.music.volume" gets the
// second. Returns null when nothing matches. The pointer leads into rules_, so a later
// declareKey() can invalidate it.
const PreferenceStore::KeyRule* PreferenceStore::ruleFor(const std::string& key) const {
    const KeyRule* best = nullptr;
    for (const KeyRule& rule : rules_) {
        if (!rule.prefix) {
            if (rule.key == key) return &rule;
            continue;
        }
        if (key.compare(0, rule.key.size(), rule.key) == 0 &&
            (!best || rule.key.size() > best->key.size()))
            best = &rule;
    }
    return best;
}

// Returns false only when the document as a whole is unusable: bad JSON, wrong format or wrong
// version. Faults in single values become repairs and the result is still true. Everything is
// built in local variables and stored at the end, so a failed parse leaves the entries, sequence
// and repairs as they were.
bool PreferenceStore::parse(const std::string& text, std::string& problem) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        problem = std::string("not valid JSON (") + e.what() + ")";
        return false;
    }
    if (!doc.is_object()) {
        problem = "top level is not a JSON object";
        return false;
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat) {
        problem = std::string("missing or wrong \"format\" (expected \"") + kFormat + "\")";
        return false;
    }
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() ||
        version->get<int64_t>() != kVersion) {
        problem = "missing or unsupported \"version\" (expected " + std::to_string(kVersion) + ")";
        return false;
    }

    // From here on every value stands on its own: a bad one is repaired, the rest is kept.
    std::vector<Repair> repairs;
    // Each message says what was wrong, then "; it ..." what the key reads now. A key repaired
    // twice (out of 32 bits, then out of its rule's range) keeps one line: the first fault and
    // the final outcome.
    auto repaired = [&](const std::string& key, std::string why) {
        // For example, 3000000000 under a clamping rule of 0 to 100 is first cut to 2147483647 and
        // then to 100. The one line left says "is above the 32-bit range: 3000000000; it now reads
        // 100". The search text "; it " is therefore part of the message format.
        for (Repair& known : repairs)
            if (known.key == key) {
                const size_t outcome = why.find("; it ");
                known.problem = known.problem.substr(0, known.problem.find("; it ")) +
                                (outcome == std::string::npos ? "" : why.substr(outcome));
                return;
            }
        repairs.push_back({key, std::move(why)});
    };
    constexpr int64_t kTopSequence = std::numeric_limits<int64_t>::max();
    int64_t seq = 0;
    if (auto found = doc.find("seq"); found != doc.end()) {
        // Written by the store itself; files from before it have none (0).
        if (found->is_number_unsigned()) {
            // Read as unsigned first: a number above the int64 top would turn negative if fetched
            // as int64_t.
            const uint64_t u = found->get<uint64_t>();
            seq = u > uint64_t(kTopSequence) ? kTopSequence : int64_t(u);
            if (u > uint64_t(kTopSequence))
                repaired("seq", "is above the top sequence number: " + found->dump() +
                                    "; it now reads " + std::to_string(seq));
        } else {
            repaired("seq",
                     "is not a whole number 0 or more: " + found->dump() + "; it now reads 0");
        }
    }
    std::map<std::string, Value> entries;
    // A missing table is no fault and yields null without a repair. A table of the wrong type
    // yields null too, but is recorded, and the other tables are still read.
    auto table = [&](const char* name) -> const json* {
        auto found = doc.find(name);
        if (found == doc.end()) return nullptr;
        if (found->is_object()) return &*found;
        repaired(name, std::string("the \"") + name +
                           "\" table is not an object; its keys read "
                           "as their defaults");
        return nullptr;
    };
    if (const json* ints = table("ints")) {
        for (auto it = ints->begin(); it != ints->end(); ++it) {
            const json& v = it.value();
            constexpr int64_t lo = std::numeric_limits<int32_t>::min();
            constexpr int64_t hi = std::numeric_limits<int32_t>::max();
            // nlohmann stores non-negative whole numbers as unsigned, and is_number_integer() is
            // true for them as well, so this case must come first. 3000000000 is compared as
            // uint64_t and becomes 2147483647.
            if (v.is_number_unsigned()) {
                const uint64_t u = v.get<uint64_t>();
                entries[it.key()] = int32_t(std::min<uint64_t>(u, uint64_t(hi)));
                if (u > uint64_t(hi))
                    repaired(it.key(), "is above the 32-bit range: " + v.dump() +
                                           "; it now reads " + std::to_string(hi));
            } else if (v.is_number_integer()) {
                // Negative numbers arrive here: -3000000000 is clamped to -2147483648.
                const int64_t n = v.get<int64_t>();
                entries[it.key()] = int32_t(std::clamp(n, lo, hi));
                if (n < lo || n > hi)
                    repaired(it.key(), "is outside the 32-bit range: " + v.dump() +
                                           "; it now reads " +
                                           std::to_string(std::clamp(n, lo, hi)));
            } else {
                // No entry is made, so getInt() answers with its caller's default. 5.0 and "5"
                // both end here, since neither is stored as a JSON integer.
                repaired(it.key(),
                         "is not a whole number: " + v.dump() + "; it reads as its default");
            }
        }
    }
    if (const json* floats = table("floats")) {
        for (auto it = floats->begin(); it != floats->end(); ++it) {
            const json& v = it.value();
            // Tables are read in the order ints, floats, doubles, and the first usable value of a
            // key stays. A key with 3 in ints and 3.5 in floats keeps 3.
            if (entries.count(it.key())) {
                repaired(it.key(), "is stored twice with different types; the float " + v.dump() +
                                       " is dropped");
                continue;
            }
            constexpr double top = std::numeric_limits<float>::max();
            if (v.is_number()) {
                const double d = v.get<double>();
                if (std::isnan(d)) {
                    repaired(it.key(),
                             "is not a number: " + v.dump() + "; it reads as its default");
                    continue;
                }
                // Clamped while still a double, because converting a double beyond the float range
                // to float is undefined. 1e39 becomes the largest float, about 3.4e38, and not
                // infinity.
                const double kept = std::clamp(d, -top, top);
                entries[it.key()] = float(kept);
                if (kept != d)
                    repaired(it.key(), "is outside the 32-bit float range: " + v.dump() +
                                           "; it now reads " + shown(float(kept)));
            } else if (v.is_string() && (v == "nan" || v == "inf" || v == "-inf")) {
                const std::string& word = v.get_ref<const std::string&>();
                entries[it.key()] = word == "nan"   ? std::numeric_limits<float>::quiet_NaN()
                                    : word == "inf" ? std::numeric_limits<float>::infinity()
                                                    : -std::numeric_limits<float>::infinity();
            } else {
                repaired(it.key(), "is not a number: " + v.dump() + "; it reads as its default");
            }
        }
    }
    if (const json* doubles = table("doubles")) {
        for (auto it = doubles->begin(); it != doubles->end(); ++it) {
            const json& v = it.value();
            if (entries.count(it.key())) {
                repaired(it.key(), "is stored twice with different types; the double " + v.dump() +
                                       " is dropped");
                continue;
            }
            // Unlike the floats table, this one has no words for NaN or infinity; setDouble()
            // refuses such values, so the store does not write them.
            if (!v.is_number() || !std::isfinite(v.get<double>())) {
                repaired(it.key(),
                         "is not a finite number: " + v.dump() + "; it reads as its default");
                continue;
            }
            entries[it.key()] = v.get<double>();
        }
    }
    // The keys the game declared: the right table and, within it, the right range.
    for (auto it = entries.begin(); it != entries.end();) {
        const KeyRule* rule = ruleFor(it->first);
        if (!rule) {
            ++it;
            continue;
        }
        const Table stored = tableOf(it->second);
        // A value in the wrong table is dropped, not converted. Kept as it is, it would be
        // invisible to the getter of the declared type, which checks the held type.
        if (stored != rule->table) {
            repaired(it->first, std::string("is in the \"") + tableName(stored) +
                                    "\" table, not \"" + tableName(rule->table) +
                                    "\"; it reads as its default");
            it = entries.erase(it);
            continue;
        }
        // Every int32 and float converts to double exactly, so one comparison serves all three
        // types without rounding.
        const double value = std::visit([](auto v) { return double(v); }, it->second);
        // Both ends belong to the range. NaN fails both comparisons and so goes on to the repair
        // below.
        if (value >= rule->lowest && value <= rule->highest) {
            ++it;
            continue;
        }
        // NaN has no nearest end to move to, so it is dropped even under a clamping rule. Under a
        // rule of 0 to 100 without clamp, 150 is dropped as well and the getter's default applies.
        if (!rule->clamp || std::isnan(value)) {
            repaired(it->first, "is outside " + shown(rule->lowest) + " to " +
                                    shown(rule->highest) + ": " + shown(value) +
                                    "; it reads as its default");
            // erase() returns the next entry, so the loop must not step forward again on this
            // path.
            it = entries.erase(it);
            continue;
        }
        const double nearest = std::clamp(value, rule->lowest, rule->highest);
        // The result is cast back to the type already held, so a repaired entry stays in its
        // table.
        std::visit([&](auto& v) { v = static_cast<std::decay_t<decltype(v)>>(nearest); },
                   it->second);
        repaired(it->first, "is outside " + shown(rule->lowest) + " to " + shown(rule->highest) +
                                ": " + shown(value) + "; it now reads " + shown(nearest));
        ++it;
    }
    // Nothing can fail any more, so the store takes over the results together.
    entries_ = std::move(entries);
    sequence_ = seq;
    repairs_ = std::move(repairs);
    return true;
}

// Ends in one of four states: empty for a first run, loaded as it is, loaded with repairs, or
// restored from a backup, with empty again if none reads. The reset covers everything tied to the
// previous file; the declared rules stay, since parse() needs them.
void PreferenceStore::open(const std::filesystem::path& file) {
    file_ = file;
    entries_.clear();
    repairs_.clear();
    restoredBackup_.clear();
    dirty_ = false;
    sequence_ = 0;
    fileGood_ = false;
    // Lower than any minute counted from 0, so the first save with backups switched on treats a
    // good file found here as old enough to back up.
    fileMinute_ = -1;

    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // Only a file that does not exist is a first run, and backups are not looked at then. Another
    // status error falls through, fails in readWholeFile() and is handled as an unreadable save.
    if (status.type() == fs::file_type::not_found) {
        log::info("prefs: no preference file " + quoted(file) + " yet (first run), starting empty");
        return;
    }

    std::string problem;
    std::string text;
    if (readWholeFile(file, text, problem) && parse(text, problem)) {
        // A repaired file is not a good save: keepBackupBeforeSave() will not back it up, and the
        // copy made below preserves it instead.
        fileGood_ = repairs_.empty();
        if (repairs_.empty()) return;
        // The repaired store is written by the next save; the file as it was is kept.
        dirty_ = true;
        // Copied, not moved, so the save stays under its own name until the next save() replaces
        // it. The copy has to be made now, before that happens.
        const fs::path aside = moveAside(file, /*copy=*/true);
        for (const Repair& r : repairs_)
            log::warning("prefs: " + quoted(file) + ": key \"" + r.key + "\" " + r.problem);
        log::warning("prefs: repaired " + std::to_string(repairs_.size()) + " key(s) of " +
                     quoted(file) + " and kept every other key" +
                     (aside.empty() ? std::string("; could not copy the original aside")
                                    : "; the original is copied to " + quoted(aside)));
        return;
    }

    entries_.clear();
    repairs_.clear();
    sequence_ = 0;
    // The damaged file is kept under another name for inspection, which also frees the normal name
    // for the next save.
    const fs::path aside = moveAside(file);
    const std::vector<fs::path> backups = backupsOf(file);
    log::warning(
        "prefs: preference file " + quoted(file) + " is unreadable or corrupt (" + problem + "); " +
        (aside.empty() ? std::string("could not move it aside") : "moved it to " + quoted(aside)) +
        (backups.empty() ? ", starting empty" : ", trying its backups"));
    // Newest first, and the first one that parses is taken, even if some of its values needed
    // repair.
    for (const fs::path& backup : backups) {
        std::string backupText, backupProblem;
        if (readWholeFile(backup, backupText, backupProblem) && parse(backupText, backupProblem)) {
            restoredBackup_ = backup;
            // The normal file has not been replaced yet, so the restored entries count as unsaved
            // and the next save() writes them there.
            dirty_ = true;
            log::warning("prefs: loaded the backup " + quoted(backup) + " (save " +
                         std::to_string(sequence_) + ") in place of the unreadable save");
            for (const Repair& r : repairs_)
                log::warning("prefs: " + quoted(backup) + ": key \"" + r.key + "\" " + r.problem);
            return;
        }
        log::warning("prefs: backup " + quoted(backup) + " is unreadable too (" + backupProblem +
                     ")");
        entries_.clear();
        repairs_.clear();
        sequence_ = 0;
    }
    if (!backups.empty())
        log::warning("prefs: no backup of " + quoted(file) + " reads, starting empty");
}

// Replaces the contents from text without touching any file. It does not raise dirty_, so a save()
// that is not forced may skip what was read.
bool PreferenceStore::readText(const std::string& text, std::string& problem) {
    return parse(text, problem);
}

// Takes over the entries but keeps the higher sequence: 12 here and 9 there leaves 12, so the
// numbers, which also name and order the backups, do not run backwards. The file path, rules and
// repairs stay this store's own.
void PreferenceStore::replaceWith(const PreferenceStore& other) {
    entries_ = other.entries_;
    sequence_ = std::max(sequence_, other.sequence_);
    dirty_ = true;
}

// Uses the current sequence, while save() writes the next one, so the two texts normally differ in
// "seq". A key that is not valid UTF-8 makes this throw, and the caller has to expect it.
std::string PreferenceStore::text() const {
    return serialize(entries_, sequence_);
}

// Records a fault that a caller found in a loaded value. It neither changes the entry nor raises
// dirty_; correcting the value is left to the caller.
void PreferenceStore::noteRepaired(const std::string& key, const std::string& problem) {
    log::warning("prefs: " + quoted(file_) + ": key \"" + key + "\" " + problem);
    // The file as it was is kept aside once, as for the store's own repairs; it is no good
    // save to back up.
    if (repairs_.empty() && fileGood_) {
        const fs::path aside = moveAside(file_, /*copy=*/true);
        if (!aside.empty()) log::warning("prefs: the original is copied to " + quoted(aside));
    }
    fileGood_ = false;
    // From here on repairs_ is not empty, so further calls log their key without making another
    // copy.
    repairs_.push_back({key, problem});
}

// Lists the files in "backups" named stem, number, extension, newest first. For
// "driftwood-save.json" that takes in "driftwood-save.17.json". A directory that is missing or
// cannot be read ends the loop through ec.
std::vector<std::filesystem::path> PreferenceStore::backupsOf(const std::filesystem::path& file) {
    std::vector<std::pair<int64_t, fs::path>> found;
    const std::string stem = file.stem().string() + ".";
    const std::string extension = file.extension().string();
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path() / "backups", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test demands at least one character between stem and extension, so the two
        // cannot overlap in a short name and the substr() below has a valid length.
        if (name.size() <= stem.size() + extension.size() || name.compare(0, stem.size(), stem) ||
            name.compare(name.size() - extension.size(), extension.size(), extension))
            continue;
        const std::string number =
            name.substr(stem.size(), name.size() - stem.size() - extension.size());
        if (number.empty() || number.size() > 19 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        found.emplace_back(std::stoll(number), it->path());
    }
    // Ordered by number, not by name: as text, save 9 would come ahead of save 10.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<fs::path> paths;
    for (auto& [seq, path] : found) paths.push_back(std::move(path));
    return paths;
}

// Copies the save on disk, not the entries in memory, which may hold unsaved changes. The text
// goes through parse() under the same rules first, so a file that needs any repair is not kept.
// The number in the backup's name comes from the file itself.
bool PreferenceStore::keepBackupNow() {
    std::string text, problem;
    if (file_.empty() || !readWholeFile(file_, text, problem)) return false;
    PreferenceStore check;
    check.rules_ = rules_;
    if (!check.parse(text, problem) || !check.repairs_.empty()) return false;
    const fs::path backup = backupPath(file_, check.sequence_);
    std::error_code ec;
    // Only the newest few are kept: the oldest make room first, so that a kill at any moment
    // leaves no more than that.
    std::vector<fs::path> older = backupsOf(file_);
    // A backup of this same save would be overwritten, so it must not count as an older one.
    std::erase(older, backup);
    // Leaves one place for the new backup. If kBackupsKept were 3, indexes 0 and 1 would stay, the
    // rest would be removed, and the new file would make three.
    for (size_t i = kBackupsKept - 1; i < older.size(); ++i) fs::remove(older[i], ec);
    // Resets ec on success, so an old backup that could not be removed does not stop the new one.
    fs::create_directories(backup.parent_path(), ec);
    if (ec || !writeAtomically(backup, text, problem)) {
        log::error("prefs: could not keep a backup of " + quoted(file_) + ": " +
                   (ec ? ec.message() : problem));
        return false;
    }
    return true;
}

// Returns false only when afterBackupHook asks to abandon the save. Having nothing to back up, or
// failing to write the backup, gives true, so a backup problem does not block saving.
bool PreferenceStore::keepBackupBeforeSave() {
    // The file about to be replaced is a good save of an earlier minute: it becomes a backup.
    if (backupMinute_ < 0 || !fileGood_ || fileMinute_ >= backupMinute_) return true;
    const bool kept = keepBackupNow();
    // Set whether or not the backup worked, which limits this to one attempt per minute value.
    // After open() fileMinute_ is -1: a save at minute 12 makes a backup, further saves at 12 do
    // not, and one at 13 does again.
    fileMinute_ = backupMinute_;
    return !(kept && afterBackupHook && !afterBackupHook(backupPath(file_, sequence_)));
}

bool PreferenceStore::hasKey(const std::string& key) const {
    return entries_.count(key) != 0;
}

// A key that holds another type reads as the default, just like a missing key; nothing is
// converted. getFloat() and getDouble() follow the same rule.
int32_t PreferenceStore::getInt(const std::string& key, int32_t defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

void PreferenceStore::setInt(const std::string& key, int32_t value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        const int32_t* v = std::get_if<int32_t>(&it->second);
        // Setting the same value again leaves dirty_ alone, so it causes no write. A value of
        // another type does not match and is replaced, which moves the key to the ints table.
        if (v && *v == value) return;
        it->second = value;
    } else {
        entries_.emplace(key, value);
    }
    dirty_ = true;
}

void PreferenceStore::setFloat(const std::string& key, float value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        const float* v = std::get_if<float>(&it->second);
        // Compared by bytes, not with ==. A NaN would never equal itself and would mark the store
        // dirty each time, while 0.0 and -0.0 would pass as equal and the change of sign would be
        // lost.
        if (v && std::memcmp(v, &value, sizeof value) == 0) return;
        it->second = value;
    } else {
        entries_.emplace(key, value);
    }
    dirty_ = true;
}

double PreferenceStore::getDouble(const std::string& key, double defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const double* v = std::get_if<double>(&it->second);
    return v ? *v : defaultValue;
}

void PreferenceStore::setDouble(const std::string& key, double value) {
    // Ignored without a message, and the old value stays. The doubles table has no form for NaN or
    // infinity, and parse() would drop such an entry.
    if (!std::isfinite(value)) return;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        const double* v = std::get_if<double>(&it->second);
        if (v && std::memcmp(v, &value, sizeof value) == 0) return;
        it->second = value;
    } else {
        entries_.emplace(key, value);
    }
    dirty_ = true;
}

void PreferenceStore::deleteKey(const std::string& key) {
    if (entries_.erase(key)) dirty_ = true;
}

void PreferenceStore::deleteAll() {
    if (!entries_.empty()) dirty_ = true;
    entries_.clear();
}

// Returns true when the new file is in place and synced, or when there was nothing to save; force
// writes even without changes. The order is fixed: build the text, back up the old file, write and
// sync the temp file, rename, sync the directory. Until the rename the previous save stays
// untouched under its name.
bool PreferenceStore::save(bool force) {
    if (!dirty_ && !force) return true;
    if (file_.empty()) {
        log::error("prefs: save() called before open()");
        return false;
    }

    std::string text;
    // Done before any file is touched, so a key that cannot be written as JSON costs neither the
    // old save nor a backup.
    try {
        // The number stops at its top instead of wrapping: a wrapped one would read as damaged.
        text = serialize(entries_, nextSequence());
    } catch (const json::exception& e) {
        log::error("prefs: cannot write " + quoted(file_) + ": " + e.what());
        return false;
    }

    const fs::path dir = file_.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) {
            log::error("prefs: cannot create directory " + quoted(dir) + " for " + quoted(file_) +
                       ": " + ec.message());
            return false;
        }
    }

    // Must run before the rename, while file_ still holds the previous save.
    if (!keepBackupBeforeSave()) {
        log::error("prefs: saving " + quoted(file_) +
                   " was abandoned after its backup; the previous file is kept");
        return false;
    }

    fs::path tmp = file_;
    tmp += ".tmp";
    // One line per failed attempt, naming the file, the step and the system's reason; the temp
    // file never outlives a failed attempt.
    auto fail = [&](const char* step, int error) {
        log::error("prefs: saving " + quoted(file_) + " failed at " + step + " of " + quoted(tmp) +
                   ": " + std::strerror(error) + "; the previous file is kept");
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    };

    // Plain system calls, so that every step (and its error) is the store's own to check: a
    // write may take only part of the buffer, and a full disk or a failed sync must not be
    // mistaken for a saved file.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create", errno);
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Taken before close(), which could replace errno with a result of its own. The sync
            // step below does the same.
            const int error = n < 0 ? errno : EIO;  // a write that takes nothing will not end
            ::close(fd);
            return fail("write", error);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail("sync", error);
    }
    // Not closed again on failure: the state of a descriptor after a failed close() is
    // unspecified, and its number might already belong to another open file.
    if (::close(fd) != 0) return fail("close", errno);

    if (beforeRenameHook && !beforeRenameHook(tmp)) {
        // Abandoned as a crash would: the temp file stays, the old file is untouched.
        log::error("prefs: saving " + quoted(file_) +
                   " was abandoned before the rename; the previous file is kept");
        return false;
    }

    if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("rename", errno);

    std::string problem;
    if (!syncDirectory(dir, problem)) {
        // The new file is in place but may not be durable yet; stay dirty so a later save retries.
        log::error("prefs: saved " + quoted(file_) + " but " + problem);
        return false;
    }
    ++savesCompleted_;
    // Moves on only after the directory sync. If that sync failed, the next attempt writes the
    // same number again.
    sequence_ = nextSequence();
    // What was just written came straight from the entries, so it may serve as a backup later,
    // even if the file it replaced needed repairs.
    fileGood_ = true;
    if (backupMinute_ >= 0) fileMinute_ = backupMinute_;
    // The "seq" traced here counts the saves completed by this store object; it is not the
    // sequence number inside the file.
    traceEvent("save", [&] {
        return nlohmann::json{
            {"seq", savesCompleted_}, {"bytes", text.size()}, {"digest", saveDigest(text)}};
    });
    // A run killed a moment later still shows this save in its trace.
    Trace::get().flush();
    dirty_ = false;
    // Called last, when the store is already clean, so a value set inside the hook raises dirty_
    // again and is not lost.
    if (savedHook) savedHook(file_);
    return true;
}

// FNV-1a of the saved bytes, as 16 hex digits: tells one save's contents from another's.
std::string saveDigest(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    // Bytes are taken as unsigned char: where char is signed, a byte above 127 would be extended
    // with ones and change the upper bits of the hash. The multiplication wraps modulo 2^64, which
    // is defined for unsigned types.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Sixteen digits and the terminating zero. The format pads with zeros, so the digest has the
    // same length for every input.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace engine
