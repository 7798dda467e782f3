/*
 * Records a run as lines of JSON text and reads such a file back to drive a replay. The recorder
 * is opened, given the header by start, then fed steps, input, host answers and clock readings,
 * which afterFrame writes out as one chunk line per game second until finish adds the end record.
 * Reading checks each line strictly and fills a Recording, which the replayer walks forward with
 * one index per list. Both sides share the reference-screen scaling, so a recorded pointer
 * position comes back as the value the game consumed.
 */
#include "app/record/recording.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/prefs.h"
#include "engine/core/to_chars.h"

namespace app::record {

namespace fs = std::filesystem;

// Scales one coordinate from the real screen to the reference screen: 360 on a 1440 pixel screen
// with a reference of 720 becomes 180. Equal sizes return the value untouched, without rounding,
// and a screen of zero or less would otherwise divide by zero.
float toReference(float pixels, int screen, int referenceSize) {
    if (screen == referenceSize || screen <= 0) return pixels;
    return float(double(pixels) * double(referenceSize) / double(screen));
}

// The inverse of toReference: 180 goes back to 360 on the 1440 pixel screen. Both round to float,
// so a round trip can differ in the last digits; noteFrame allows for that.
float toScreen(float reference, int screen, int referenceSize) {
    if (screen == referenceSize || screen <= 0) return reference;
    return float(double(reference) * double(screen) / double(referenceSize));
}

std::string contentDigest(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // An error while walking ends the loop, and the digest then covers the files found up to
    // there.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    std::vector<std::pair<std::string, fs::path>> named;
    named.reserve(files.size());
    // Names are taken relative to the folder and with forward slashes, so the digest does not
    // depend on where the content lies.
    for (const fs::path& f : files)
        named.emplace_back(f.lexically_relative(folder).generic_string(), f);
    // Directory order is unspecified; sorting by name makes equal folders give equal digests.
    std::sort(named.begin(), named.end());
    std::string all;
    for (const auto& [name, path] : named) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string text = bytes.str();
        if (path.extension() == ".json") {
            // JSON is parsed and written out again, so changes in white space or key order leave
            // the digest alone. Text that does not parse goes in byte for byte.
            nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            if (!doc.is_discarded()) text = doc.dump();
        }
        all += name;
        // The zero bytes mark where name and contents end. Without them a file "a" holding "bc"
        // and a file "ab" holding "c" would both add "abc".
        all += '\0';
        all += text;
        all += '\0';
    }
    return engine::saveDigest(all);
}

const char* platformName(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::Headless:
            return "headless";
        case engine::RuntimePlatform::Desktop:
            return "desktop";
        case engine::RuntimePlatform::Android:
            return "android";
        case engine::RuntimePlatform::IPhone:
            return "iphone";
    }
    // Reached only for a value outside the enumerators.
    return "headless";
}

// Finds the platform by comparing with platformName, so the spellings live in one place. A new
// platform needs a case there and an entry in this list, or its recordings cannot be read back. An
// unknown name leaves `out` unchanged.
bool platformFromName(const std::string& name, engine::RuntimePlatform& out) {
    for (auto p : {engine::RuntimePlatform::Headless, engine::RuntimePlatform::Desktop,
                   engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhone})
        if (name == platformName(p)) {
            out = p;
            return true;
        }
    return false;
}

// --- Recorder --------------------------------------------------------------------------------

Recorder::~Recorder() {
    // Still open here means finish did not run: the file is closed without an end record and reads
    // back as incomplete.
    if (out_) std::fclose(out_);
}

bool Recorder::open(const std::string& file, std::string& error) {
    // Opening for writing empties a file that already exists.
    out_ = std::fopen(file.c_str(), "wb");
    if (!out_) {
        error = "--record \"" + file + "\": cannot be written";
        return false;
    }
    file_ = file;
    for (std::string* s : {&steps_, &input_, &host_, &clock_}) s->reserve(4096);
    line_.reserve(16384);
    return true;
}

void Recorder::write(const std::string& text) {
    if (!out_ || failed_) return;
    // One write per line, pushed to the system at once: a kill leaves whole lines.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
        // The first failure is final: later text is dropped, so nothing is appended after a gap.
        // bytes_ counts only what was written in full.
        failed_ = true;
        return;
    }
    bytes_ += int64_t(text.size());
}

// Writes the header line once; later calls do nothing. The ordered JSON type keeps "format" as the
// first key, which readRecording looks for when it words its error for a damaged header. Line
// breaks inside the start save are escaped by dump, so the header stays on one line.
void Recorder::start(const Header& h) {
    if (started_) return;
    started_ = true;
    nlohmann::ordered_json head;
    head["format"] = kFormat;
    head["version"] = kFormatVersion;
    head["program"] = h.program;
    head["content"] = h.content;
    nlohmann::ordered_json options;
    options["seed"] = h.seed;
    options["now"] = h.now ? nlohmann::ordered_json(*h.now) : nlohmann::ordered_json();
    options["autoplay"] = h.autoplay;
    options["frontend"] = h.frontend;
    options["host"] = h.host;
    options["quick"] = h.quick;
    options["platform"] = platformName(h.platform);
    options["screen"] = {h.screenWidth, h.screenHeight};
    head["options"] = options;
    head["startSave"] =
        h.startSave ? nlohmann::ordered_json(*h.startSave) : nlohmann::ordered_json();
    std::string text = head.dump();
    text.pop_back();  // the closing brace: the chunks follow
    // The object and its "chunks" array stay open until finish closes them, so a finished file is
    // one valid JSON document.
    text += ",\"chunks\":[\n";
    write(text);
    // noteFrame compares against this size, so a screen entry appears only once the size changes.
    screenWidth_ = h.screenWidth;
    screenHeight_ = h.screenHeight;
}

void Recorder::number(double v) {
    char buf[32];
    auto r = engine::toChars(buf, buf + sizeof buf, v);
    input_.append(buf, r.ptr);
}

void Recorder::number(float v) {
    char buf[32];
    auto r = engine::toChars(buf, buf + sizeof buf, v);
    input_.append(buf, r.ptr);
}

// The buffer fits the longest value, 20 characters with the sign. An int must be cast to int64_t
// by the caller, since it converts equally well to each of the three overloads and the call would
// be ambiguous.
void Recorder::number(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    input_.append(buf, r.ptr);
}

// Leaves the entry open, as in [12,"tap" for frame 12; the caller appends any numbers and has to
// add the closing bracket. Entries after the first get a comma in front.
void Recorder::beginEntry(const char* kind) {
    input_ += input_.empty() ? "[" : ",[";
    number(frame_);
    input_ += ",\"";
    input_ += kind;
    input_ += '"';
}

// Adds one frame to the current chunk: its step joins a run of equal steps, and input is written
// only where it differs from the frame before. `in` is changed as well, so this has to run before
// the game uses the input.
void Recorder::noteFrame(float step, engine::ScriptedInput::Consumed& in, int w, int h) {
    // The old run is closed before runStep_ is overwritten, because closeStepRun writes that
    // value. Steps 0.5, 0.5, 0.25 give [0.5,2] here and start a new run with the third.
    if (runCount_ > 0 && step != runStep_) closeStepRun();
    runStep_ = step;
    ++runCount_;

    if (w != screenWidth_ || h != screenHeight_) {
        screenWidth_ = w;
        screenHeight_ = h;
        // The size is in real pixels, unlike the pointer positions, which are in reference units.
        beginEntry("screen");
        input_ += ',';
        number(int64_t(w));
        input_ += ',';
        number(int64_t(h));
        input_ += ']';
    }
    const float rx = toReference(in.position.x, w, kReferenceWidth);
    const float ry = toReference(in.position.y, h, kReferenceHeight);
    // The game consumes the position as a replay will give it back.
    in.position = {toScreen(rx, w, kReferenceWidth), toScreen(ry, h, kReferenceHeight)};
    const bool moved = in.position.x != last_.position.x || in.position.y != last_.position.y;
    // At most one pointer entry per frame. Press and release come before movement because their
    // entries carry the position too, and a press and release within one frame become a single
    // tap.
    const char* kind = in.pressed && in.released ? "tap"
                       : in.pressed              ? "down"
                       : in.released             ? "up"
                       : moved                   ? "move"
                                                 : nullptr;
    if (kind) {
        beginEntry(kind);
        input_ += ',';
        number(rx);
        input_ += ',';
        number(ry);
        input_ += ']';
    }
    if (in.back) {
        beginEntry("back");
        input_ += ']';
    }
    // Once the first test fails, both frames have a stick or neither has, so last_.joystick holds
    // a value wherever it is read below.
    const bool stickChanged = in.joystick.has_value() != last_.joystick.has_value() ||
                              (in.joystick && (in.joystick->x != last_.joystick->x ||
                                               in.joystick->y != last_.joystick->y));
    if (stickChanged) {
        // Stick axes are written unscaled; they do not depend on the screen size.
        if (in.joystick) {
            beginEntry("stick");
            input_ += ',';
            number(in.joystick->x);
            input_ += ',';
            number(in.joystick->y);
        } else {
            beginEntry("nostick");
        }
        input_ += ']';
    }
    // Kept after the position was replaced above, so the next frame is compared with the position
    // a replay would have.
    last_ = in;
}

// Shares the list with pointer and stick input, which keeps their order within a frame.
void Recorder::notePause(bool paused) {
    beginEntry(paused ? "pause" : "resume");
    input_ += ']';
}

void Recorder::noteClock(double utc) {
    // number() appends to input_, so the clock list takes its place while the entry is built. The
    // second swap must always follow, or the two lists would stay exchanged.
    std::swap(input_, clock_);
    input_ += input_.empty() ? "[" : ",[";
    number(frame_);
    input_ += ',';
    number(utc);
    input_ += ']';
    std::swap(input_, clock_);
}

// Adds [frame, callback, code] to the host list, by the same swap as noteClock. readChunk accepts
// callbacks from 0 to 1000000 and codes from 0 to 100, so a value outside those makes the
// recording unreadable.
void Recorder::noteHost(int callback, int code) {
    std::swap(input_, host_);
    input_ += input_.empty() ? "[" : ",[";
    number(frame_);
    input_ += ',';
    number(int64_t(callback));
    input_ += ',';
    number(int64_t(code));
    input_ += ']';
    std::swap(input_, host_);
}

// Callers check that runCount_ is above zero first, since the reader refuses a run of no frames.
void Recorder::closeStepRun() {
    std::swap(input_, steps_);  // number() writes into input_
    input_ += input_.empty() ? "[" : ",[";
    number(runStep_);
    input_ += ',';
    number(runCount_);
    input_ += ']';
    std::swap(input_, steps_);
    runCount_ = 0;
}

// Writes what has gathered since the last chunk as one line, such as
// {"second":3,"frame":180,"steps":[[0.5,2]]}. The open run is closed first, so a run never spans
// two chunks and each line's step counts add up on their own.
void Recorder::flushChunk() {
    if (runCount_ > 0) closeStepRun();
    line_.clear();
    // The comma leads the line instead of ending the one before, so the lines already written need
    // no change when another follows.
    line_ += firstChunk_ ? "{" : ",{";
    firstChunk_ = false;
    char buf[24];
    line_ += "\"second\":";
    line_.append(buf, std::to_chars(buf, buf + sizeof buf, chunkSecond_).ptr);
    line_ += ",\"frame\":";
    line_.append(buf, std::to_chars(buf, buf + sizeof buf, chunkFrame_).ptr);
    line_ += ",\"steps\":[";
    line_ += steps_;
    line_ += ']';
    const std::pair<const char*, std::string*> lists[] = {
        {"input", &input_}, {"host", &host_}, {"clock", &clock_}};
    for (const auto& [key, list] : lists) {
        // An empty list is left out, and readChunk takes a missing one as empty; "steps" is
        // written even when empty because the reader demands it.
        if (list->empty()) continue;
        line_ += ",\"";
        line_ += key;
        line_ += "\":[";
        line_ += *list;
        line_ += ']';
    }
    line_ += "}\n";
    write(line_);
    for (std::string* s : {&steps_, &input_, &host_, &clock_}) s->clear();
    // The next chunk starts here. The reader compares this number with the sum of the step counts
    // before it.
    chunkFrame_ = frame_;
}

void Recorder::afterFrame(double unscaledTime) {
    // The small addition makes up for rounding in summed steps: 2.9999999999 counts as second 3.
    // The frame that reaches a new second still belongs to the old chunk, and a jump from second 3
    // to 7 writes one chunk, not four.
    const auto second = int64_t(std::floor(unscaledTime + 1e-9));
    if (second <= chunkSecond_) return;
    flushChunk();
    chunkSecond_ = second;
}

void Recorder::finish(double unscaledTime) {
    if (!started_ || !out_) return;
    // The last second is usually not over, so its frames are still waiting here.
    flushChunk();
    char buf[32];
    // Closes the chunks array and then the header's object, as in
    // ],"end":{"frames":300,"seconds":5}}.
    std::string end = "],\"end\":{\"frames\":";
    end.append(buf, std::to_chars(buf, buf + sizeof buf, frame_).ptr);
    end += ",\"seconds\":";
    end.append(buf, engine::toChars(buf, buf + sizeof buf, unscaledTime).ptr);
    end += "}}\n";
    write(end);
    std::fclose(out_);
    // Makes a second finish do nothing and keeps the destructor from closing the file again.
    out_ = nullptr;
}

// --- Reading ---------------------------------------------------------------------------------

namespace {

using nlohmann::json;

struct Reader {
    std::string& error;
    size_t line = 0;

    // Returns false so that a check can report and leave in one statement. The line number is the
    // one readRecording is at, counted from 1.
    bool fail(const std::string& what) {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }
};

// Goes by how the number is written: 3 passes and 3.0 does not. Negative numbers pass, so callers
// check the range themselves.
bool isCount(const json& v) {
    return v.is_number_integer() || v.is_number_unsigned();
}

// `arity` is how many numbers follow the kind in an entry. For an unknown name both outputs stay
// as they were.
bool readKind(const std::string& name, InputEntry::Kind& kind, int& arity) {
    using K = InputEntry::Kind;
    static const std::pair<const char*, std::pair<K, int>> kKinds[] = {
        {"tap", {K::Tap, 2}},         {"down", {K::Down, 2}},     {"up", {K::Up, 2}},
        {"move", {K::Move, 2}},       {"back", {K::Back, 0}},     {"stick", {K::Stick, 2}},
        {"nostick", {K::NoStick, 0}}, {"screen", {K::Screen, 2}}, {"pause", {K::Pause, 0}},
        {"resume", {K::Resume, 0}}};
    for (const auto& [n, ka] : kKinds)
        if (name == n) {
            kind = ka.first;
            arity = ka.second;
            return true;
        }
    return false;
}

/// The header's fields.
bool readHeader(const json& head, Header& h, Reader& r) {
    // The object test comes first because value() throws on anything else, and the key test
    // because a const object must not be indexed with an absent key.
    if (!head.is_object() || !head.contains("format"))
        return r.fail("not a driftwood recording (no \"format\")");
    if (head["format"] != kFormat)
        return r.fail("not a driftwood recording (\"format\" is " + head["format"].dump() + ")");
    // A missing field becomes null and fails the type test, so absent and wrong values share one
    // message. The same pattern serves the fields below.
    const json& version = head.value("version", json());
    if (!isCount(version))
        return r.fail("field \"version\": expected a whole number, got " + version.dump());
    if (version.get<int64_t>() != kFormatVersion)
        return r.fail("recording format version " + version.dump() +
                      "; this program reads version " + std::to_string(kFormatVersion));
    for (const char* key : {"program", "content"}) {
        const json& v = head.value(key, json());
        if (!v.is_string())
            return r.fail(std::string("field \"") + key + "\": expected a string, got " + v.dump());
    }
    h.program = head["program"];
    h.content = head["content"];
    const json& o = head.value("options", json());
    if (!o.is_object()) return r.fail("field \"options\": expected an object");
    const json& seed = o.value("seed", json());
    // A number too big for int64_t turns negative in the conversion and is refused by the lower
    // bound.
    if (!isCount(seed) || seed.get<int64_t>() < 0 || seed.get<int64_t>() > 4294967295ll)
        return r.fail("field \"options.seed\": expected a whole number from 0 to 4294967295, got " +
                      seed.dump());
    h.seed = uint32_t(seed.get<int64_t>());
    const json& now = o.value("now", json());
    if (!now.is_null()) {
        if (!now.is_number() || !std::isfinite(now.get<double>()) || now.get<double>() < 0)
            return r.fail("field \"options.now\": expected seconds since 1970 or null, got " +
                          now.dump());
        h.now = now.get<double>();
    }
    const json& autoplay = o.value("autoplay", json());
    if (autoplay != "off" && autoplay != "full" && autoplay != "line")
        return r.fail("field \"options.autoplay\": expected \"off\", \"full\" or \"line\", got " +
                      autoplay.dump());
    h.autoplay = autoplay;
    const json& frontend = o.value("frontend", json());
    if (!frontend.is_string()) return r.fail("field \"options.frontend\": expected a string");
    h.frontend = frontend;
    const json& host = o.value("host", json());
    if (host != "immediate" && host != "overlay")
        return r.fail("field \"options.host\": expected \"immediate\" or \"overlay\", got " +
                      host.dump());
    h.host = host;
    // The one option with a usable default: a header without it is read as false.
    const json& quick = o.value("quick", json(false));
    if (!quick.is_boolean())
        return r.fail("field \"options.quick\": expected true or false, got " + quick.dump());
    h.quick = quick.get<bool>();
    const json& platform = o.value("platform", json());
    if (!platform.is_string() || !platformFromName(platform, h.platform))
        return r.fail("field \"options.platform\": unknown platform " + platform.dump());
    const json& screen = o.value("screen", json());
    // The order matters: shape and type are settled before the elements are indexed and converted.
    if (!screen.is_array() || screen.size() != 2 || !isCount(screen[0]) || !isCount(screen[1]) ||
        screen[0].get<int64_t>() < 1 || screen[1].get<int64_t>() < 1 ||
        screen[0].get<int64_t>() > 16384 || screen[1].get<int64_t>() > 16384)
        return r.fail("field \"options.screen\": expected [width, height] in pixels, got " +
                      screen.dump());
    h.screenWidth = int(screen[0].get<int64_t>());
    h.screenHeight = int(screen[1].get<int64_t>());
    const json& save = head.value("startSave", json());
    if (!save.is_null() && !save.is_string())
        return r.fail("field \"startSave\": expected the save file's text or null");
    if (save.is_string()) h.startSave = save.get<std::string>();
    return true;
}

// Checks one chunk and appends it to `rec`. The steps come first, because they move rec.frames to
// the chunk's end, which bounds the frame numbers in the lists that follow. A failure can leave
// part of the chunk in `rec`.
bool readChunk(const json& c, Recording& rec, int64_t& lastSecond, Reader& r) {
    if (!c.is_object()) return r.fail("expected a chunk object");
    const json& second = c.value("second", json());
    // Seconds may skip ahead, as they do after a long frame, but not go back.
    if (!isCount(second) || second.get<int64_t>() < lastSecond)
        return r.fail("field \"second\": expected a whole number from " +
                      std::to_string(lastSecond) + ", got " + second.dump());
    lastSecond = second.get<int64_t>();
    const json& frame = c.value("frame", json());
    if (!isCount(frame) || frame.get<int64_t>() != rec.frames)
        return r.fail("field \"frame\": expected " + std::to_string(rec.frames) +
                      " (the frames before it), got " + frame.dump());
    const int64_t first = rec.frames;
    const json& steps = c.value("steps", json());
    if (!steps.is_array()) return r.fail("field \"steps\": expected a list of [seconds, frames]");
    for (size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        const std::string where = "field \"steps\" entry " + std::to_string(i + 1);
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !isCount(s[1]))
            return r.fail(where + ": expected [seconds, frames], got " + s.dump());
        const double step = s[0].get<double>();
        const int64_t count = s[1].get<int64_t>();
        if (!std::isfinite(step) || step < 0 || step > 10)
            return r.fail(where + ": a frame step from 0 to 10 seconds, got " + s[0].dump());
        if (count < 1) return r.fail(where + ": a count of 1 or more frames, got " + s[1].dump());
        // A line is one game second; even at the finest step it holds far fewer frames than an
        // hour's worth, so a bigger count is damage (and would replay for as long as it claims).
        if (count > kMostFramesPerLine - (rec.frames - first))
            return r.fail(where + ": more frames in one line than a recording holds (at most " +
                          std::to_string(kMostFramesPerLine) + "), got " + s[1].dump());
        rec.steps.emplace_back(float(step), count);
        rec.frames += count;
        // Summed from the step rounded to float, the value a replay hands out.
        rec.seconds += double(float(step)) * double(count);
    }
    auto frameOf = [&](const json& e, const std::string& where, int64_t& out) {
        if (!e.is_array() || e.empty() || !isCount(e[0]))
            return r.fail(where + ": expected [frame, …], got " + e.dump());
        out = e[0].get<int64_t>();
        // Entries on the frame after the chunk's last (a pause or answer before a quit) are
        // allowed: they belong to the quit.
        if (out < first || out > rec.frames)
            return r.fail(where + ": frame " + std::to_string(out) + " is outside the chunk (" +
                          std::to_string(first) + " to " + std::to_string(rec.frames) + ")");
        return true;
    };
    // Each list holds [frame, …] entries in frame order; `read` checks the rest of one entry.
    auto readList = [&]<typename Entry>(const char* name, std::vector<Entry>& into, auto read) {
        const json& list = c.value(name, json::array());
        if (!list.is_array()) return r.fail(std::string("field \"") + name + "\": expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            const std::string where =
                std::string("field \"") + name + "\" entry " + std::to_string(i + 1);
            Entry entry;
            if (!frameOf(e, where, entry.frame) || !read(e, where, entry)) return false;
            // The comparison reaches back into earlier chunks, so the whole list is in frame
            // order, as the replayer's forward-only index needs. Several entries on one frame are
            // fine.
            if (!into.empty() && entry.frame < into.back().frame)
                return r.fail(where + ": frame " + std::to_string(entry.frame) +
                              " comes before the entry ahead of it");
            into.push_back(entry);
        }
        return true;
    };
    const bool inputRead = readList(
        "input", rec.input, [&](const json& e, const std::string& where, InputEntry& entry) {
            int arity = 0;
            if (e.size() < 2 || !e[1].is_string() || !readKind(e[1], entry.kind, arity))
                return r.fail(where + ": unknown input " + (e.size() < 2 ? "(none)" : e[1].dump()));
            // A tap has arity 2, so [12,"tap",360,640] must have four elements.
            if (e.size() != size_t(2 + arity))
                return r.fail(where + ": " + e[1].get<std::string>() + " takes " +
                              std::to_string(arity) + " numbers, got " + e.dump());
            if (arity == 2) {
                if (!e[2].is_number() || !e[3].is_number() || !std::isfinite(e[2].get<double>()) ||
                    !std::isfinite(e[3].get<double>()))
                    return r.fail(where + ": expected two numbers, got " + e.dump());
                entry.x = float(e[2].get<double>());
                entry.y = float(e[3].get<double>());
                // The pointer lies on the reference screen, or just off it (a drag past the
                // edge); a position a whole screen away or more is damage.
                const bool pointer =
                    entry.kind == InputEntry::Kind::Tap || entry.kind == InputEntry::Kind::Down ||
                    entry.kind == InputEntry::Kind::Up || entry.kind == InputEntry::Kind::Move;
                // One and a half widths either side of the middle: for a width of 720, x may run
                // from -720 to 1440.
                if (pointer &&
                    !(std::abs(entry.x - kReferenceWidth / 2) <= kReferenceWidth * 1.5f &&
                      std::abs(entry.y - kReferenceHeight / 2) <= kReferenceHeight * 1.5f))
                    return r.fail(where + ": a pointer position on the " +
                                  std::to_string(int(kReferenceWidth)) + "x" +
                                  std::to_string(int(kReferenceHeight)) +
                                  " reference screen or near it, got " + e.dump());
                // Whole numbers are tested on the JSON values, since x and y have already become
                // floats.
                if (entry.kind == InputEntry::Kind::Screen &&
                    (!isCount(e[2]) || !isCount(e[3]) || entry.x < 1 || entry.y < 1 ||
                     entry.x > 16384 || entry.y > 16384))
                    return r.fail(where + ": a screen of [width, height] pixels, got " + e.dump());
                // The small margin lets through an axis that rounding has pushed just past 1.
                if (entry.kind == InputEntry::Kind::Stick &&
                    (std::abs(entry.x) > 1.001f || std::abs(entry.y) > 1.001f))
                    return r.fail(where + ": joystick axes from -1 to 1, got " + e.dump());
            }
            return true;
        });
    if (!inputRead) return false;
    const bool hostRead =
        readList("host", rec.host, [&](const json& e, const std::string& where, HostEntry& entry) {
            // The limits are checked at 64 bits, before the values are narrowed to int below.
            if (e.size() != 3 || !isCount(e[1]) || !isCount(e[2]) || e[1].get<int64_t>() < 0 ||
                e[1].get<int64_t>() > 1000000 || e[2].get<int64_t>() < 0 ||
                e[2].get<int64_t>() > 100)
                return r.fail(where + ": expected [frame, callback, code], got " + e.dump());
            entry.callback = int(e[1].get<int64_t>());
            entry.code = int(e[2].get<int64_t>());
            return true;
        });
    if (!hostRead) return false;
    return readList(
        "clock", rec.clock, [&](const json& e, const std::string& where, ClockEntry& entry) {
            if (e.size() != 2 || !e[1].is_number() || !std::isfinite(e[1].get<double>()))
                return r.fail(where + ": expected [frame, seconds since 1970], got " + e.dump());
            entry.utc = e[1].get<double>();
            return true;
        });
}

}  // namespace

// Reads the file line by line: the header, the chunks, then perhaps an end record. Without one the
// recording is still accepted and marked incomplete, provided its last line is whole. `rec` should
// come in empty, as frames and entries are added to what it holds, and it may be partly filled on
// failure.
bool readRecording(const std::string& file, Recording& rec, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    Reader r{error};
    if (text.empty()) {
        r.line = 1;
        return r.fail("the file is empty");
    }
    size_t pos = 0;
    int64_t lastSecond = 0;
    bool ended = false;
    while (pos < text.size()) {
        ++r.line;
        const size_t eol = text.find('\n', pos);
        // The recorder ends each line with a line break, so a missing one means the text stops
        // midway.
        if (eol == std::string::npos)
            return r.fail(r.line == 1 ? "cut short inside the header"
                                      : "cut short: the line is not whole (the last " +
                                            std::to_string(text.size() - pos) + " bytes)");
        std::string_view line(text.data() + pos, eol - pos);
        pos = eol + 1;
        if (ended) return r.fail("more after the end record");
        if (r.line == 1) {
            // The header line stops inside the open chunks array; the added "]}" makes it a
            // document of its own.
            const json head = json::parse(std::string(line) + "]}", nullptr, false);
            if (head.is_discarded())
                return r.fail(line.rfind("{\"format\":", 0) == 0
                                  ? "the header is not valid JSON"
                                  : "not a driftwood recording (not a JSON header line)");
            if (!readHeader(head, rec.header, r)) return false;
            continue;
        }
        if (line.rfind("],", 0) == 0) {
            // Dropping "]," and adding a brace turns the line into {"end":{...}}, which parses
            // alone.
            const json end = json::parse("{" + std::string(line.substr(2)), nullptr, false);
            if (end.is_discarded() || !end.contains("end") || !end["end"].is_object())
                return r.fail("the end record is not valid JSON");
            const json& frames = end["end"].value("frames", json());
            if (!isCount(frames) || frames.get<int64_t>() != rec.frames)
                return r.fail("field \"end.frames\": expected " + std::to_string(rec.frames) +
                              " (the frames recorded), got " + frames.dump());
            ended = true;
            continue;
        }
        const bool first = r.line == 2;
        if (!first && (line.empty() || line[0] != ',')) return r.fail("expected \",\" and a chunk");
        const json chunk = json::parse(first ? line : line.substr(1), nullptr, false);
        if (chunk.is_discarded()) return r.fail("the chunk is not valid JSON");
        if (!readChunk(chunk, rec, lastSecond, r)) return false;
    }
    rec.complete = ended;
    return true;
}

// --- Replayer --------------------------------------------------------------------------------

Replayer::Replayer(const Recording& recording) : rec_(&recording) {}

void Replayer::frameInput(int64_t frame, engine::ScriptedInput::Consumed& input,
                          const engine::HeadlessScreen& screen) {
    // These three last for one frame, while held, position and joystick carry over. With a down on
    // frame 10 and an up on frame 15, pressed is set on 10 alone and held from 10 to 14.
    state_.pressed = state_.released = state_.back = false;
    const auto& in = rec_->input;
    // Entries of frames that were passed over are applied as well, so the lasting state stays
    // right. The index never goes back, so frames must be asked for in rising order.
    for (; input_ < in.size() && in[input_].frame <= frame; ++input_) {
        const InputEntry& e = in[input_];
        using K = InputEntry::Kind;
        // Scaled to the screen of this replay, which may differ from the recorded one.
        const engine::Vec2 at{toScreen(e.x, screen.w, kReferenceWidth),
                              toScreen(e.y, screen.h, kReferenceHeight)};
        switch (e.kind) {
            case K::Tap:
                state_.pressed = state_.released = true;
                state_.held = false;
                state_.position = at;
                break;
            case K::Down:
                state_.pressed = state_.held = true;
                state_.position = at;
                break;
            case K::Up:
                state_.released = true;
                state_.held = false;
                state_.position = at;
                break;
            case K::Move:
                state_.position = at;
                break;
            case K::Back:
                state_.back = true;
                break;
            case K::Stick:
                state_.joystick = engine::Vec2{e.x, e.y};
                break;
            case K::NoStick:
                state_.joystick.reset();
                break;
            // Passed over without touching the input state.
            case K::Screen:
            case K::Pause:
            case K::Resume:
                break;
        }
    }
    input = state_;
}

// Hands out steps in order and ignores the frame number, so it must be called exactly once per
// frame. Runs [0.5,2] and [0.25,1] give 0.5, 0.5, 0.25.
float Replayer::step(int64_t) {
    const auto& steps = rec_->steps;
    while (stepRun_ < steps.size() && stepUsed_ >= steps[stepRun_].second) {
        ++stepRun_;
        stepUsed_ = 0;
    }
    // Past the end the last step repeats, and a recording with no steps runs at 60 frames a
    // second.
    if (stepRun_ >= steps.size()) return steps.empty() ? 1.0f / 60.0f : steps.back().first;
    ++stepUsed_;
    return steps[stepRun_].first;
}

// Gives back the recorded readings one per call, in order. A reading made on another frame than
// recorded is reported through parted, yet its value is still returned.
double Replayer::clockRead(int64_t frame, double unscaledTime) {
    const auto& c = rec_->clock;
    if (clock_ < c.size() && !stopped_) {
        const ClockEntry& e = c[clock_++];
        if (e.frame != frame) parted(frame);
        lastUtc_ = e.utc;
        lastUtcAt_ = unscaledTime;
        haveUtc_ = true;
        return e.utc;
    }
    // Past the recorded readings (a cut recording's quit): the clock runs on with the game.
    if (rec_->complete) parted(frame);
    // The base is the clock at game time zero. A last reading of 1000 at game time 40 gives 960,
    // so at 42 the clock says 1002. Before any reading the header's launch time serves, or a fixed
    // moment if it has none.
    const double base =
        haveUtc_ ? lastUtc_ - lastUtcAt_ : (rec_->header.now ? *rec_->header.now : 1800000000.0);
    return base + unscaledTime;
}

}  // namespace app::record
