// The run's trace: one JSON object per line, in game order, each with the game time `t`, the
// engine's frame counter `frame` and the event name `ev`. Off unless a front end opens it, and
// then the only cost of an event is building its fields.
//
//   engine::traceEvent("collect", [&] {
//       return nlohmann::json{{"kind", kind}, {"counter", counter}, {"total", total}};
//   });
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Trace {
  public:
    static Trace& get();
    /// Starts writing to `file` (replacing it). False with `error` set when it cannot be made.
    bool open(const std::string& file, std::string& error);
    /// Keeps events in memory instead of a file (tests read them with `events()`).
    void openInMemory();
    void close();
    /// Pushes the events written so far to the file (for moments a crash must not lose).
    void flush();
    bool enabled() const { return enabled_; }
    /// Writes one event; `fields` must be an object (or null for none).
    void emit(std::string_view ev, const nlohmann::json& fields);
    /// Events kept by openInMemory, oldest first.
    const std::vector<nlohmann::json>& events() const { return events_; }

  private:
    bool enabled_ = false;
    bool inMemory_ = false;
    std::ofstream out_;
    std::vector<nlohmann::json> events_;
};

/// Emits `ev` with the fields `make()` returns, calling it only while the trace is on.
template <class MakeFields>
inline void traceEvent(std::string_view ev, MakeFields&& make) {
    Trace& trace = Trace::get();
    if (trace.enabled()) trace.emit(ev, make());
}

inline void traceEvent(std::string_view ev) {
    Trace& trace = Trace::get();
    if (trace.enabled()) trace.emit(ev, nlohmann::json());
}

}  // namespace engine
