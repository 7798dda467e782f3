/*
 * Carries a level's state across scene loads as integers under text keys. Awake puts the counters
 * back, start collects the stations that the registered parts find and matches saved values to
 * them by scene path, and update restores each match once its component has started. While matches
 * are still waiting, Save writes the counters alone, so a half-restored scene cannot replace the
 * saved one. Stations and waiting entries refer to their part by its index in one shared list, so
 * parts must be registered before start runs.
 */
#include "progress/level_progress.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/pref_keys.h"
#include "levels/game_manager.h"
#include "stack/player_collectable.h"

namespace progress {

namespace {

// Built on first use, so a part can be registered at any point of program start-up. Entries are
// not removed or reordered, which keeps the stored indices valid.
std::vector<ProgressPart>& parts() {
    static std::vector<ProgressPart> list;
    return list;
}

/// Carried items of one kind put back at most (a bad save must not make millions of items).
constexpr int32_t kMostCarried = 999;

// Searching backwards from position 0 can match only at the very start, which makes this a prefix
// test.
bool isLevelKey(const std::string& key) {
    return key.rfind(frame::keys::levelPrefix, 0) == 0;
}

}  // namespace

// --- values --------------------------------------------------------------------------------------

bool StationValues::has(std::string_view field) const {
    for (const auto& [name, value] : values_)
        if (name == field) return true;
    return false;
}

int32_t StationValues::get(std::string_view field, int32_t missing) const {
    for (const auto& [name, value] : values_)
        if (name == field) return value;
    return missing;
}

// Keeps one entry per field: a second value for the same field overwrites the first.
void StationValues::set(std::string_view field, int32_t value) {
    for (auto& [name, v] : values_)
        if (name == field) {
            v = value;
            return;
        }
    values_.emplace_back(std::string(field), value);
}

void RestoreContext::note(const engine::Component& station, const std::string& what) const {
    engine::log::warning("LevelProgress: " + station.object()->path() + ": " + what);
}

// A replacement takes the old slot, so indices already held by stations still lead to the part of
// that name.
void registerPart(ProgressPart part) {
    auto& list = parts();
    for (ProgressPart& p : list)
        if (p.name == part.name) {
            p = std::move(part);
            return;
        }
    list.push_back(std::move(part));
}

// --- lifecycle -----------------------------------------------------------------------------------

void LevelProgress::awake() {
    running_ = this;
    engine::PreferenceStore* store = world().services().prefs;
    level_ = store ? store->getInt(frame::keys::LevelNo, 0) : 0;
    if (!store) return;
    // The counters outlive a scene load in memory; a launch takes them from the save.
    for (size_t k = 0; k < counters.size(); ++k) {
        frame::IntVariable* counter = counters[k];
        const std::string key = frame::keys::indexed(frame::keys::carried, int(k));
        // Without a saved key the counter keeps the value it has in memory.
        if (!counter || !store->hasKey(key)) continue;
        // For a carried kind, a saved 1500 becomes 999 and a saved -3 becomes 0.
        int32_t value = store->getInt(key, 0);
        // Coins (kind 0) are a plain count; carried kinds are items on the back.
        if (k > 0) value = std::clamp(value, 0, kMostCarried);
        counter->Value = value;
    }
}

void LevelProgress::start() {
    engine::PreferenceStore* store = world().services().prefs;
    // Stations are listed in the order of their parts, and update walks them in that order, so a
    // part registered earlier is restored first among stations that are ready in the same frame.
    for (size_t p = 0; p < parts().size(); ++p) {
        std::vector<engine::Component*> found;
        parts()[p].find(world(), found);
        for (engine::Component* c : found)
            stations_.push_back({engine::Ref<engine::Component>(c), p});
    }
    // The stations are collected before this return because Save needs them in a fresh level too.
    if (!store || !store->hasKey(frame::keys::levelNumber)) return;
    const int32_t savedLevel = store->getInt(frame::keys::levelNumber, -1);
    if (savedLevel != level_) {
        // Widened before adding one, as the largest 32-bit level number would overflow.
        engine::log::info("LevelProgress: the saved level is level " +
                          std::to_string(int64_t(savedLevel) + 1) + ", this is level " +
                          std::to_string(int64_t(level_) + 1) + ": it starts fresh");
        return;
    }
    // "level." + field + "." + path, grouped by path.
    std::map<std::string, StationValues> saved;
    const size_t prefix = std::char_traits<char>::length(frame::keys::levelPrefix);
    for (const auto& [key, value] : store->entries()) {
        if (!isLevelKey(key) || key == frame::keys::levelNumber) continue;
        // The first dot after the prefix ends the field, so a path may contain dots but a field
        // may not. In "level.paid.Camp.2" the prefix is 6 long and the dot is at 10, which gives
        // field "paid" and path "Camp.2".
        const size_t dot = key.find('.', prefix);
        const int32_t* number = std::get_if<int32_t>(&value);
        if (dot == std::string::npos || dot == prefix || dot + 1 >= key.size() || !number) {
            engine::log::warning("LevelProgress: the saved key \"" + key +
                                 "\" is not a station's value; ignored");
            continue;
        }
        saved[key.substr(dot + 1)].set(std::string_view(key).substr(prefix, dot - prefix), *number);
    }
    // Components of different parts on one object share a path, and each gets all values saved
    // there. A part picks out its own by field name, so parts must not share field names.
    for (const Station& s : stations_) {
        engine::Component* c = s.station.get();
        if (!c) continue;
        auto it = saved.find(c->object()->path());
        if (it == saved.end()) continue;
        pending_.push_back({s.station, s.part, it->second});
    }
    for (const auto& [path, values] : saved) {
        bool used = false;
        for (const Pending& p : pending_)
            used = used || (p.station && p.station->object()->path() == path);
        if (!used)
            engine::log::warning("LevelProgress: no station at \"" + path +
                                 "\" in this scene; its saved values are ignored");
    }
    stack_ = world().findComponent<stack::PlayerCollectable>(true);
    deadline_ = world().time().unscaledTime + double(restoreWindow);
    // Update returns at once on an empty list, so with nothing to restore the end has to be
    // reported here.
    if (pending_.empty()) finishRestore();
}

void LevelProgress::update() {
    if (pending_.empty()) return;
    RestoreContext ctx{world(), stack_};
    // A restored point may switch on a machine whose stations start next frame: the list is
    // walked again each frame until everything is back.
    for (size_t i = 0; i < pending_.size();) {
        engine::Component* c = pending_[i].station.get();
        if (c && !c->started()) {
            ++i;
            continue;
        }
        // The index stays put after the erase, since the next entry has moved into this slot. A
        // station destroyed meanwhile is dropped without being restored.
        Pending done = std::move(pending_[i]);
        pending_.erase(pending_.begin() + std::ptrdiff_t(i));
        if (!c) continue;
        parts()[done.part].restore(*c, done.saved, ctx);
        ++restored_;
    }
    // Checked after the walk, so a station that started in this very frame is still restored.
    // Clearing the list also lets Save write the level again.
    if (!pending_.empty() && world().time().unscaledTime >= deadline_) {
        for (const Pending& p : pending_)
            if (engine::Component* c = p.station.get())
                engine::log::warning("LevelProgress: " + c->object()->path() +
                                     " did not start; it is left as a fresh level has it");
        pending_.clear();
    }
    if (pending_.empty()) finishRestore();
}

// The log counts levels from one and the trace event from zero: a level_ of 4 is logged as 5 and
// traced as 4.
void LevelProgress::finishRestore() {
    engine::log::info("LevelProgress: level " + std::to_string(int64_t(level_) + 1) + ": " +
                      std::to_string(restored_) + " stations as they were saved");
    const int32_t level = level_, stations = restored_;
    engine::traceEvent("level_restored", [&] {
        return nlohmann::json{{"level", level}, {"stations", stations}};
    });
}

void LevelProgress::onDestroy() {
    // Another instance may have awoken before this one is destroyed; its registration must stay.
    if (running_ == this) running_ = nullptr;
}

// --- saving --------------------------------------------------------------------------------------

void LevelProgress::ClearLevel(engine::PreferenceStore& store) {
    // Keys are gathered first because deleting during the walk could invalidate the entries being
    // walked.
    std::vector<std::string> doomed;
    for (const auto& entry : store.entries())
        if (isLevelKey(entry.first)) doomed.push_back(entry.first);
    for (const std::string& key : doomed) store.deleteKey(key);
}

// The counters are written ahead of both early returns, so they are saved during a restore and
// after a win as well.
void LevelProgress::Save(engine::PreferenceStore& store) {
    for (size_t k = 0; k < counters.size(); ++k)
        if (const frame::IntVariable* counter = counters[k])
            store.setInt(frame::keys::indexed(frame::keys::carried, int(k)), counter->Value);
    // Until every saved station is back, the save keeps the level as it was saved.
    if (restoring()) return;
    const levels::GameManager* level = levels::GameManager::instance.get();
    if (level && level->won()) {
        ClearLevel(store);
        return;
    }
    std::map<std::string, int32_t> keys;
    keys[frame::keys::levelNumber] = level_;
    StationValues values;
    for (const Station& s : stations_) {
        engine::Component* c = s.station.get();
        if (!c || !c->started()) continue;
        values.clear();
        parts()[s.part].save(*c, values);
        for (const auto& [field, value] : values.all())
            keys[frame::keys::levelPrefix + field + "." + c->object()->path()] = value;
    }
    // Parts write nothing for a station in its fresh state, so keys from an earlier save have to
    // be removed. A taker saved with a fill of 3 and since emptied would otherwise get those 3
    // back at the next load.
    std::vector<std::string> stale;
    for (const auto& entry : store.entries())
        if (isLevelKey(entry.first) && !keys.count(entry.first)) stale.push_back(entry.first);
    for (const std::string& key : stale) store.deleteKey(key);
    for (const auto& [key, value] : keys) store.setInt(key, value);
}

void LevelProgress::SaveStep(engine::World&, engine::PreferenceStore& store) {
    if (LevelProgress* progress = running()) progress->Save(store);
}

}  // namespace progress
