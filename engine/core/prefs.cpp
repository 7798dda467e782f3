/*
 * Keeps typed preferences in memory and mirrors them to a JSON file. open() reads and validates
 * the whole file into entries_ and sequence_; getters and setters then touch only memory, with
 * setters raising dirty_ when something changes. save() serializes everything, writes a temp file,
 * syncs it, renames it over the old one and syncs the directory, and only then clears dirty_ and
 * advances the sequence. open() must come before a save that has something to write, since it
 * supplies the path. Nothing here locks, so calls from several threads need outside ordering.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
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
// parsePrefs() accepts exactly this number, so raising it makes existing files count as corrupt
// and be moved aside by open().
constexpr int kVersion = 1;

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Parses the file contents into `out`; on failure returns false with `problem` set.
bool parsePrefs(const std::string& text, std::map<std::string, PreferenceStore::Value>& out,
                int64_t& sequence, std::string& problem) {
    // Nothing reaches `out` or `sequence` until every table has passed, so a failure halfway
    // leaves the caller's values as they were.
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
    int64_t seq = 0;
    if (auto found = doc.find("seq"); found != doc.end()) {
        // Written by the store itself; files from before it have none (0).
        if (!found->is_number_integer() || found->get<int64_t>() < 0) {
            problem = "\"seq\" is not a whole number 0 or more: " + found->dump();
            return false;
        }
        seq = found->get<int64_t>();
    }
    std::map<std::string, PreferenceStore::Value> entries;
    if (auto ints = doc.find("ints"); ints != doc.end()) {
        if (!ints->is_object()) {
            problem = "\"ints\" is not an object";
            return false;
        }
        for (auto it = ints->begin(); it != ints->end(); ++it) {
            const json& v = it.value();
            bool ok = false;
            int64_t n = 0;
            // nlohmann parses non-negative whole numbers as unsigned, so the upper bound is
            // checked before the cast to signed: 4294967295 is refused here, while -5 takes the
            // signed branch below.
            if (v.is_number_unsigned()) {
                uint64_t u = v.get<uint64_t>();
                ok = u <= uint64_t(std::numeric_limits<int32_t>::max());
                n = int64_t(u);
            } else if (v.is_number_integer()) {
                n = v.get<int64_t>();
                ok = n >= std::numeric_limits<int32_t>::min() &&
                     n <= std::numeric_limits<int32_t>::max();
            }
            if (!ok) {
                problem = "int \"" + it.key() + "\" is not a 32-bit integer: " + v.dump();
                return false;
            }
            entries[it.key()] = int32_t(n);
        }
    }
    if (auto floats = doc.find("floats"); floats != doc.end()) {
        if (!floats->is_object()) {
            problem = "\"floats\" is not an object";
            return false;
        }
        for (auto it = floats->begin(); it != floats->end(); ++it) {
            const json& v = it.value();
            bool ok = true;
            float f = 0.0f;
            // A whole number such as 3 is accepted as a float too. NaN and the infinities arrive
            // as strings, because JSON numbers cannot express them.
            if (v.is_number_float()) {
                double d = v.get<double>();
                f = float(d);
                ok = std::isfinite(f);  // out of float range is not something we wrote
            } else if (v.is_number_integer()) {
                f = v.is_number_unsigned() ? float(v.get<uint64_t>()) : float(v.get<int64_t>());
            } else if (v.is_string()) {
                const std::string& s = v.get_ref<const std::string&>();
                if (s == "nan")
                    f = std::numeric_limits<float>::quiet_NaN();
                else if (s == "inf")
                    f = std::numeric_limits<float>::infinity();
                else if (s == "-inf")
                    f = -std::numeric_limits<float>::infinity();
                else
                    ok = false;
            } else {
                ok = false;
            }
            if (!ok) {
                problem = "float \"" + it.key() + "\" is not a 32-bit float: " + v.dump();
                return false;
            }
            // The tables share one key space, since the map holds one value per key; a repeated
            // name is refused rather than letting the later table win.
            if (entries.count(it.key())) {
                problem = "key \"" + it.key() + "\" is both an int and a float";
                return false;
            }
            entries[it.key()] = f;
        }
    }
    if (auto doubles = doc.find("doubles"); doubles != doc.end()) {
        if (!doubles->is_object()) {
            problem = "\"doubles\" is not an object";
            return false;
        }
        for (auto it = doubles->begin(); it != doubles->end(); ++it) {
            const json& v = it.value();
            if (!v.is_number()) {
                problem = "double \"" + it.key() + "\" is not a number: " + v.dump();
                return false;
            }
            const double d = v.get<double>();
            if (!std::isfinite(d)) {
                problem = "double \"" + it.key() + "\" is not finite: " + v.dump();
                return false;
            }
            if (entries.count(it.key())) {
                problem = "key \"" + it.key() + "\" is stored twice with different types";
                return false;
            }
            entries[it.key()] = d;
        }
    }
    out = std::move(entries);
    sequence = seq;
    return true;
}

// Builds the document in the layout parsePrefs() reads. The ordered JSON type keeps fields in
// insertion order and the map supplies sorted keys, so equal entries with an equal sequence give
// identical text.
std::string serialize(const std::map<std::string, PreferenceStore::Value>& entries,
                      int64_t sequence) {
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

// Moves a bad file to "<file>.corrupt-<n>" with the first free n. Returns the new path or empty.
fs::path moveAside(const fs::path& file) {
    for (int n = 1; n < 100000; ++n) {
        fs::path target = file;
        target += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // symlink_status looks at the name itself, so a dangling link also counts as taken and is
        // not replaced by the rename.
        const fs::file_status st = fs::symlink_status(target, ec);
        if (st.type() != fs::file_type::not_found) continue;  // taken (or cannot tell)
        fs::rename(file, target, ec);
        if (!ec) return target;
        log::error("prefs: could not move corrupt file " + quoted(file) + " to " + quoted(target) +
                   ": " + ec.message());
        return {};
    }
    return {};
}

bool syncDirectory(const fs::path& dir, std::string& problem) {
    // A rename changes the directory rather than the file, so it is durable only once the
    // directory itself has been synced. An empty path means the file name had no directory part,
    // hence the current directory.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        problem = std::string("cannot open directory for sync: ") + std::strerror(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) problem = std::string("fsync of directory failed: ") + std::strerror(errno);
    ::close(fd);
    return ok;
}

}  // namespace

// Rebinding discards what was in memory, unsaved changes included. savesCompleted_ is kept, as it
// counts for the life of the object.
void PreferenceStore::open(const std::filesystem::path& file) {
    file_ = file;
    entries_.clear();
    dirty_ = false;
    sequence_ = 0;

    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A missing file can also set `ec`, so this test must come before the one on `ec`; otherwise a
    // first run would be treated as corrupt.
    if (status.type() == fs::file_type::not_found) {
        log::info("prefs: no preference file " + quoted(file) + " yet (first run), starting empty");
        return;
    }

    std::string problem;
    std::string text;
    if (ec) {
        problem = "cannot stat: " + ec.message();
    } else if (status.type() != fs::file_type::regular) {
        problem = "not a regular file";
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            problem = std::string("cannot open for reading: ") + std::strerror(errno);
        } else {
            std::ostringstream ss;
            // An empty file yields empty text, which parsePrefs() rejects as invalid JSON, so it
            // is moved aside like other bad content.
            ss << in.rdbuf();
            if (in.bad())
                problem = "read error";
            else
                text = ss.str();
        }
    }
    if (problem.empty() && parsePrefs(text, entries_, sequence_, problem)) return;

    entries_.clear();
    // With the bad file under another name, a later save() does not overwrite it.
    fs::path aside = moveAside(file);
    if (!aside.empty())
        log::warning("prefs: preference file " + quoted(file) + " is unreadable or corrupt (" +
                     problem + "); moved it to " + quoted(aside) + ", starting empty");
    else
        log::warning("prefs: preference file " + quoted(file) + " is unreadable or corrupt (" +
                     problem + "); could not move it aside, starting empty");
}

bool PreferenceStore::hasKey(const std::string& key) const {
    return entries_.count(key) != 0;
}

int32_t PreferenceStore::getInt(const std::string& key, int32_t defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    // Types are not converted into each other: after setInt(key, 3), getFloat(key) gives the
    // default, not 3.0. The other getters follow the same rule.
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

void PreferenceStore::setInt(const std::string& key, int32_t value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        const int32_t* v = std::get_if<int32_t>(&it->second);
        // The same value of the same type leaves dirty_ alone, so the next save() can skip the
        // disk. A key of another type falls through and takes on the new type.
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
        // Bytes are compared, not values: storing the same NaN again does not mark the store
        // dirty, although NaN never equals itself, while changing 0.0 to -0.0 does count as a
        // change.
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
    // nlohmann writes NaN and the infinities as null, which parsePrefs() refuses, so one such
    // value would cost the whole file at the next open().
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

// A clean store returns true without touching the disk. dirty_, sequence_ and savesCompleted_
// change only after the directory sync succeeds, so a failed attempt can simply be repeated.
bool PreferenceStore::save(bool force) {
    if (!dirty_ && !force) return true;
    if (file_.empty()) {
        log::error("prefs: save() called before open()");
        return false;
    }

    std::string text;
    try {
        // The next number goes into the text now but into sequence_ only on completion: with
        // sequence_ at 7 the file says 8, and a retry after a failure writes 8 again.
        text = serialize(entries_, sequence_ + 1);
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

    // rename() cannot move a file across filesystems, so the temp file is built beside its target.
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
        // A signal can interrupt the call before any byte is taken; the same range is then tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;  // a write that takes nothing will not end
            ::close(fd);
            return fail("write", error);
        }
        // If a write of 1000 bytes takes only 600, the next round sends the remaining 400 from
        // offset 600.
        done += size_t(n);
    }
    // The sync must precede the rename; otherwise a crash could leave the final name on a file
    // whose contents never reached the disk.
    if (::fsync(fd) != 0) {
        // Kept before close(), which may change errno.
        const int error = errno;
        ::close(fd);
        return fail("sync", error);
    }
    if (::close(fd) != 0) return fail("close", errno);

    // A temp file left behind on this path is emptied by O_TRUNC when the next save opens it.
    if (beforeRenameHook && !beforeRenameHook(tmp)) {
        // Abandoned as a crash would: the temp file stays, the old file is untouched.
        log::error("prefs: saving " + quoted(file_) +
                   " was abandoned before the rename; the previous file is kept");
        return false;
    }

    // The old file is replaced in one step, so a reader opening the name finds either the complete
    // old contents or the complete new ones.
    if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("rename", errno);

    // fail() does not fit from here on: the temp name is gone and the previous file has been
    // replaced, so its message would be untrue.
    std::string problem;
    if (!syncDirectory(dir, problem)) {
        // The new file is in place but may not be durable yet; stay dirty so a later save retries.
        log::error("prefs: saved " + quoted(file_) + " but " + problem);
        return false;
    }
    // The two counters differ: savesCompleted_ starts at 0 with each store object, while sequence_
    // continues from the file. For a file at 41, the first save traces `seq` 1 and stores 42.
    ++savesCompleted_;
    ++sequence_;
    traceEvent("save", [&] {
        return nlohmann::json{
            {"seq", savesCompleted_}, {"bytes", text.size()}, {"digest", saveDigest(text)}};
    });
    // A run killed a moment later still shows this save in its trace.
    Trace::get().flush();
    dirty_ = false;
    if (savedHook) savedHook(file_);
    return true;
}

// FNV-1a of the saved bytes, as 16 hex digits: tells one save's contents from another's.
std::string saveDigest(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    // Bytes are taken as unsigned so that values from 128 up do not sign-extend into the high bits
    // of the hash. The multiplication wraps modulo 2^64, as FNV-1a requires, and empty input
    // returns the starting value.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Room for 16 digits and the terminating zero; the format pads with leading zeros, so digests
    // have equal length.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace engine
