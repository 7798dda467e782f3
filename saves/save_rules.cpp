#include "saves/save_rules.h"

#include <cstdint>
#include <limits>

#include "engine/core/prefs.h"
#include "frame/pref_keys.h"

namespace saves {

namespace {

using Rule = engine::PreferenceStore::KeyRule;
using Table = engine::PreferenceStore::Table;

constexpr double kTopInt = std::numeric_limits<int32_t>::max();
constexpr double kTopFloat = std::numeric_limits<float>::max();
constexpr double kEndless = std::numeric_limits<double>::infinity();

}  // namespace

void declareSaveRules(engine::PreferenceStore& store) {
    namespace keys = frame::keys;
    // Switches: anything but 0 or 1 is no choice at all, so the key takes its default.
    for (const char* flag :
         {keys::HasPlayed, keys::Tutorial, keys::musicOn, keys::soundOn, keys::vibrationOn})
        store.declareKey({flag, false, Table::Int, 0, 1, /*clamp=*/false});
    // Counts and prices clamp to their ranges.
    store.declareKey({keys::LevelNo, false, Table::Int, 0, 1000000});
    store.declareKey({keys::worldLevel, false, Table::Int, 0, 1000000});
    // Its authored maximum is the reward data's, applied when the game reads it.
    store.declareKey({keys::randomRewardCount, false, Table::Int, 0, kTopInt});
    store.declareKey({keys::PlayerMaxCapacity, false, Table::Int, 0, 1000000});
    for (const char* row :
         {keys::build_count, keys::build_price, keys::researchStatus, keys::researchPrice})
        store.declareKey({row, true, Table::Int, 0, kTopInt});
    // Money is never below nothing, and never beyond what a float holds.
    store.declareKey({keys::money, false, Table::Float, 0, kTopFloat});
    store.declareKey({keys::farmValue, false, Table::Float, 0, kTopFloat});
    store.declareKey({keys::gameSpeed, false, Table::Float, 0, 1000});
    // Cut to the authored boost length when the game reads it.
    store.declareKey({keys::boostTime, false, Table::Float, 0, kTopFloat});
    // A time before 1970 is no saved time: no welcome-back offer.
    store.declareKey({keys::lastSeenUtc, false, Table::Double, 0, kEndless, /*clamp=*/false});
    store.declareKey({keys::earnedPrefix, true, Table::Double, 0, kEndless});
    store.declareKey({keys::spentPrefix, true, Table::Double, 0, kEndless});
}

}  // namespace saves
