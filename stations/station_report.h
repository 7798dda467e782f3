// What the run report shows of the stations: the takers' fill and the bought purchase points,
// kept up to date as they change (the scene is torn down before the report is written).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace engine {
class Component;
}

namespace stations {

struct StationReport {
    /// A taker's count or capacity changed (first call: the taker started).
    static void taker(const engine::Component& taker, int32_t count, int32_t max);
    /// A purchase point was bought.
    static void purchased(const engine::Component& point);
    /// {"path", "count", "max"} per taker, in scene order.
    static nlohmann::json takers();
    /// Scene paths of the bought points, in scene order.
    static nlohmann::json purchasedPoints();
    /// Forgets everything (tests).
    static void clear();
    /// Adds the report fields "takers" and "purchased" (once).
    static void registerFields();
};

}  // namespace stations
