// What a run reports at its end: the headless summary line and the JSON report. Engine and game
// modules add their parts; keys are never renamed once shipped.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class World;

class RunReport {
  public:
    using JsonPart = std::function<void(nlohmann::json& report, World& world)>;
    using SummaryPart = std::function<std::string(World& world)>;

    static RunReport& get();
    void addJson(JsonPart part) { json_.push_back(std::move(part)); }
    /// A "key=value" fragment of the summary line (empty to leave it out).
    void addSummary(SummaryPart part) { summary_.push_back(std::move(part)); }
    void fillJson(nlohmann::json& report, World& world) const;
    std::string summary(World& world) const;
    void clear() {
        json_.clear();
        summary_.clear();
    }

  private:
    std::vector<JsonPart> json_;
    std::vector<SummaryPart> summary_;
};

}  // namespace engine
