/*
 * Keeps two lists, takers and bought points, that stations update as they change and the run
 * report turns into JSON. entryFor finds or creates a component's entry and stores its path and
 * scene position by value, so the output does not need the live objects. Both lists stay sorted on
 * insertion, which lets takers and purchasedPoints simply walk them.
 */
#include "stations/station_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/run_report.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace stations {

namespace {

struct Entry {
    engine::Ref<engine::Component> owner;
    std::string path;
    std::vector<size_t> order;  // sibling indices from the root: scene order when sorted
    int32_t count = 0;
    int32_t max = 0;
};

std::vector<Entry> g_takers;
std::vector<Entry> g_points;

std::vector<size_t> orderOf(const engine::SceneObject* o) {
    std::vector<size_t> key;
    // Indices are gathered from the object up to its root, then reversed so that comparison starts
    // at the root.
    for (; o; o = o->parent()) key.push_back(o->siblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

/// The entry of `c`; entries of a scene that has gone are dropped when a new one arrives.
Entry& entryFor(std::vector<Entry>& list, const engine::Component& c) {
    for (Entry& e : list)
        if (e.owner.get() == &c) return e;
    std::erase_if(list, [](const Entry& e) { return !e.owner; });
    Entry e;
    e.owner.reset(const_cast<engine::Component*>(&c));
    e.path = c.object()->path();
    e.order = orderOf(c.object());
    // Vectors compare element by element, so {0, 2} sorts before {0, 10}, and a parent {0} before
    // its child {0, 2}. The returned reference holds only until the list next changes.
    auto at =
        std::upper_bound(list.begin(), list.end(), e.order,
                         [](const std::vector<size_t>& k, const Entry& x) { return k < x.order; });
    return *list.insert(at, std::move(e));
}

}  // namespace

void StationReport::taker(const engine::Component& taker, int32_t count, int32_t max) {
    Entry& e = entryFor(g_takers, taker);
    e.count = count;
    e.max = max;
}

void StationReport::purchased(const engine::Component& point) {
    // Creating the entry is the whole record; reporting the same point again finds it and adds no
    // duplicate.
    entryFor(g_points, point);
}

nlohmann::json StationReport::takers() {
    nlohmann::json out = nlohmann::json::array();
    for (const Entry& e : g_takers)
        out.push_back({{"path", e.path}, {"count", e.count}, {"max", e.max}});
    return out;
}

nlohmann::json StationReport::purchasedPoints() {
    nlohmann::json out = nlohmann::json::array();
    for (const Entry& e : g_points) out.push_back(e.path);
    return out;
}

void StationReport::clear() {
    g_takers.clear();
    g_points.clear();
}

void StationReport::registerFields() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        report["takers"] = takers();
        report["purchased"] = purchasedPoints();
    });
}

}  // namespace stations
