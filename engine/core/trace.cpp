#include "engine/core/trace.h"

#include "engine/scene/world.h"

namespace engine {

Trace& Trace::get() {
    static Trace trace;
    return trace;
}

bool Trace::open(const std::string& file, std::string& error) {
    close();
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the trace file " + file;
        return false;
    }
    enabled_ = true;
    return true;
}

void Trace::openInMemory() {
    close();
    events_.clear();
    inMemory_ = true;
    enabled_ = true;
}

void Trace::close() {
    if (out_.is_open()) {
        out_.flush();
        out_.close();
    }
    enabled_ = false;
    inMemory_ = false;
}

void Trace::flush() {
    if (out_.is_open()) out_.flush();
}

void Trace::emit(std::string_view ev, const nlohmann::json& fields) {
    if (!enabled_) return;
    // Key order is fixed (t, frame, ev, then the fields in insertion order of a sorted object)
    // so that two runs of the same input write the same bytes.
    nlohmann::ordered_json line;
    double t = 0;
    int64_t frame = 0;
    if (World* world = World::current()) {
        t = world->time().time;
        frame = world->time().frameCount;
    }
    line["t"] = t;
    line["frame"] = frame;
    line["ev"] = ev;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (inMemory_) {
        events_.push_back(nlohmann::json::parse(line.dump()));
        return;
    }
    out_ << line.dump() << '\n';
}

}  // namespace engine
