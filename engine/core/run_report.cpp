/*
 * Runs the registered parts in the order they were added, either filling one shared JSON object or
 * joining their text with single spaces; empty fragments are skipped before a separator is added.
 */
#include "engine/core/run_report.h"

namespace engine {

RunReport& RunReport::get() {
    static RunReport report;
    return report;
}

void RunReport::fillJson(nlohmann::json& report, World& world) const {
    for (auto& part : json_) part(report, world);
}

std::string RunReport::summary(World& world) const {
    std::string line;
    for (auto& part : summary_) {
        std::string s = part(world);
        if (s.empty()) continue;
        if (!line.empty()) line += ' ';
        line += s;
    }
    return line;
}

}  // namespace engine
