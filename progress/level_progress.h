// The level as the player left it. Every save of the game also writes which purchase points are
// bought and how much of each part-paid one is paid (the helpers' hire and step points among
// them), each taker's fill, what each machine's output holds and the carried counters; when the
// level scene loads again it takes them back, so a restart in the middle of a level shows the
// same island. The saved level belongs to the level it was saved in ("level.number"): another
// level, a won one or a save without it starts as a fresh level.
//
// Each kind of station adds its share through a ProgressPart (progress/progress_parts.cpp): which
// components of the scene it covers, what one of them holds that a fresh level does not, and how
// that is put back once the component has started. A new kind of station registers a part of
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/resource_type.h"
#include "frame/variables.h"

namespace engine {
class PreferenceStore;
}
namespace stack {
class PlayerCollectable;
}

namespace progress {

/// The saved values of one station: ints under "level." + field + "." + the station's path.
class StationValues {
  public:
    bool has(std::string_view field) const;
    /// The saved value of `field`, or `missing`.
    int32_t get(std::string_view field, int32_t missing = 0) const;
    void set(std::string_view field, int32_t value);
    bool empty() const { return values_.empty(); }
    void clear() { values_.clear(); }
    const std::vector<std::pair<std::string, int32_t>>& all() const { return values_; }

  private:
    std::vector<std::pair<std::string, int32_t>> values_;
};

/// What a part's restore has at hand.
struct RestoreContext {
    engine::World& world;
    /// The player's stack (the look of each kind's carried item), or null.
    stack::PlayerCollectable* stack = nullptr;
    /// Says why a saved value was not taken as it stood (clamped or ignored).
    void note(const engine::Component& station, const std::string& what) const;
};

/// One kind of station's share of the saved level.
struct ProgressPart {
    /// For the log ("purchase points").
    std::string name;
    /// Adds the part's stations in the scene (inactive ones too) to `out`.
    std::function<void(engine::World&, std::vector<engine::Component*>&)> find;
    /// What a started station holds that a fresh level does not (nothing: leave `out` empty).
    std::function<void(engine::Component&, StationValues& out)> save;
    /// Puts the saved values back into the started station.
    std::function<void(engine::Component&, const StationValues&, RestoreContext&)> restore;
};

/// Adds a part; one of the same name is replaced.
void registerPart(ProgressPart part);

/// A part over every component of type T.
template <class T>
void registerPart(std::string name, void (*save)(T&, StationValues&),
                  void (*restore)(T&, const StationValues&, RestoreContext&)) {
    ProgressPart part;
    part.name = std::move(name);
    part.find = [](engine::World& world, std::vector<engine::Component*>& out) {
        std::vector<T*> found;
        for (engine::SceneObject* root : world.roots())
            root->getComponentsInChildren<T>(found, true);
        out.insert(out.end(), found.begin(), found.end());
    };
    part.save = [save](engine::Component& c, StationValues& out) { save(static_cast<T&>(c), out); };
    part.restore = [restore](engine::Component& c, const StationValues& saved,
                             RestoreContext& ctx) { restore(static_cast<T&>(c), saved, ctx); };
    registerPart(std::move(part));
}

class LevelProgress : public engine::Component {
  public:
    /// The carried counters by kind index (the stack is rebuilt from them at the scene's start).
    std::array<frame::IntVariable*, frame::kResourceKindCount> counters{};
    /// Unscaled seconds after the load within which a saved station must have started (a
    /// machine starts once its point is back); one still waiting then starts as a fresh level
    /// has it.
    float restoreWindow = 3.0f;

    /// Reads the level number and puts the saved counters back, before anything starts.
    void awake() override;
    /// Reads the level's saved stations and finds them in the scene.
    void start() override;
    /// Puts each saved station back once it has started; nothing to do once all are back.
    void update() override;
    void onDestroy() override;

    /// Some saved station is not back yet (saves leave the saved level alone meanwhile).
    bool restoring() const { return !pending_.empty(); }
    /// Stations put back since the level loaded.
    int32_t restoredStations() const { return restored_; }

    /// Writes the counters and the level as it stands into the store (a won level leaves no
    /// level keys behind).
    void Save(engine::PreferenceStore& store);

    /// The LevelProgress of the running scene, or null.
    static LevelProgress* running() { return running_; }
    /// The save step: Save() of the running one.
    static void SaveStep(engine::World& world, engine::PreferenceStore& store);
    /// Every "level." key of the store is dropped.
    static void ClearLevel(engine::PreferenceStore& store);

  private:
    struct Pending {
        engine::Ref<engine::Component> station;
        size_t part = 0;
        StationValues saved;
    };
    struct Station {
        engine::Ref<engine::Component> station;
        size_t part = 0;
    };
    void finishRestore();

    int32_t level_ = 0;
    int32_t restored_ = 0;
    double deadline_ = 0.0;
    std::vector<Station> stations_;
    std::vector<Pending> pending_;
    stack::PlayerCollectable* stack_ = nullptr;

    static inline LevelProgress* running_ = nullptr;
};

/// Adds LevelProgress and the stations' parts to the content types, and the save step (once).
void registerTypes();

}  // namespace progress
