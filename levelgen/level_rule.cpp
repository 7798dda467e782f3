/*
 * Builds levels by hashing instead of keeping random state: each choice depends only on the rule's
 * seed, a salt for its purpose and the level or round number, so levels can be generated in any
 * order with the same result. generate() takes a layout through layoutsFor() and layoutIndex(),
 * replaces its stores with picks from `stores`, and reorders its areas with areaOrderFor().
 * registerTypes() checks each record by itself, while problemsWith() compares the table with the
 * authored levels. Changing the hash, a salt or the order of a table changes which levels come
 * out.
 */
#include "levelgen/level_rule.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "engine/content/registry.h"

namespace levelgen {

namespace {

uint64_t mix(uint64_t x) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9e3779b97f4a7c15ull;
    // Each step can be undone, so different inputs never give the same output. The addition above
    // keeps 0 from mapping to 0.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The values are mixed in one after another, so swapping two of them gives another hash. The cast
// through uint32_t keeps a negative seed from filling the upper half with ones: -1 enters as
// 4294967295.
uint64_t hashOf(int32_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
    return mix(mix(mix(uint64_t(uint32_t(seed)) ^ mix(a)) ^ b) ^ c);
}

/// A seeded shuffle of 0..count-1 (Fisher-Yates on the hash stream).
std::vector<size_t> shuffled(size_t count, int32_t seed, uint64_t stream, uint64_t salt) {
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Position i-1 swaps with one of 0..i-1, itself included, so the result is a permutation
    // whatever the hash gives. A count of 4 draws for i = 4, 3 and 2; counts of 0 and 1 draw
    // nothing.
    for (size_t i = count; i > 1; --i)
        std::swap(order[i - 1], order[hashOf(seed, salt, stream, i) % i]);
    return order;
}

// Different salts keep the three kinds of draw apart: without them, layout round 5 and the areas
// of level 5 would be shuffled from the same hashes.
constexpr uint64_t kLayoutSalt = 1;
constexpr uint64_t kStoreSalt = 2;
constexpr uint64_t kAreaSalt = 3;

}  // namespace

// `world` counts from 0 and the entries from 1, so world 0 matches the entry numbered 1. The first
// match with at least two layouts wins; otherwise the common list is used.
const std::vector<levels::GameLevelManager*>& LevelRule::layoutsFor(int32_t world) const {
    for (const WorldLayouts& w : worlds)
        if (w.world == world + 1 && w.layouts.size() >= 2) return w.layouts;
    return layouts;
}

size_t LevelRule::layoutIndex(int32_t level, int32_t world, size_t authoredCount) const {
    const size_t count = layoutsFor(world).size();
    if (count < 2) return 0;
    // Widened to 64 bits before subtracting, and a level below authoredCount counts as the first
    // generated one.
    const uint64_t past = uint64_t(std::max<int64_t>(0, int64_t(level) - int64_t(authoredCount)));
    // Two layouts simply alternate, the seed's parity choosing which opens: seed 5 gives 1, 0, 1,
    // 0. The swap below needs three or more, since with two it would move the round's last layout.
    if (count == 2) return size_t((past + uint64_t(uint32_t(seed))) % 2);
    // Levels come in rounds that use every layout once, each round in an order of its own; a
    // round that would open with the layout the round before closed with swaps its first two.
    // A round's last layout never moves, so each level needs only its own round and the one
    // before: no walk over the levels before it.
    const uint64_t round = past / count;
    // With 20 authored levels and 4 layouts, level 27 is 7 past the end: round 1, position 3, the
    // last of that round.
    std::vector<size_t> order = shuffled(count, seed, round, kLayoutSalt);
    if (round > 0) {
        const std::vector<size_t> before = shuffled(count, seed, round - 1, kLayoutSalt);
        // A round holds each index once, so after the swap its first entry must differ from the
        // one that closed the round before.
        if (order.front() == before.back()) std::swap(order[0], order[1]);
    }
    return order[size_t(past % count)];
}

GeneratedLevel LevelRule::generate(int32_t level, int32_t world, size_t authoredCount) const {
    GeneratedLevel out;
    const auto& offered = layoutsFor(world);
    const levels::GameLevelManager* layout =
        offered.empty() ? nullptr : offered[layoutIndex(level, world, authoredCount)];
    // With no layout to use, the result is an empty level with an empty layout name.
    if (!layout) return out;
    out.layout = layoutName(layout);
    out.level.helperPrices = layout->helperPrices;
    out.level.levels = layout->levels;
    std::vector<const StoreKind*> choices;
    for (size_t k = 0; k < out.level.levels.size(); ++k) {
        choices.clear();
        for (const StoreKind& s : stores)
            if (s.slot == int32_t(k)) choices.push_back(&s);
        if (choices.empty()) continue;  // content checks rule this out; keep the layout's store
        // The world is not hashed, so a level number draws the same store for a slot in every
        // world. The remainder indexes the matching entries in table order: with 3 choices, a
        // remainder of 2 takes the third.
        const StoreKind& pick =
            *choices[hashOf(seed, kStoreSalt, uint64_t(uint32_t(level)), k) % choices.size()];
        // Only the kind and the count change; the slot's other values stay as the layout has them.
        levels::levelData& slot = out.level.levels[k];
        slot.takerType = pick.kind;
        slot.maxCounter = levels::storeSizeForLevel(pick.size, level, authoredCount);
    }
    // Locked areas: the layout's areas, offered in an order of this level's own.
    out.areaOrder = areaOrderFor(seed, level, int32_t(layout->areas.size()));
    out.level.areas.clear();
    // An order of {2, 0, 1} over areas A, B, C offers C, A, B.
    for (const int32_t i : out.areaOrder) out.level.areas.push_back(layout->areas[size_t(i)]);
    return out;
}

std::vector<int32_t> areaOrderFor(int32_t seed, int32_t level, int32_t count) {
    if (count <= 0) return {};
    std::vector<size_t> order = shuffled(size_t(count), seed, uint64_t(uint32_t(level)), kAreaSalt);
    // The authored order is what the authored level already plays: move off it.
    bool authored = true;
    for (size_t i = 0; i < order.size(); ++i) authored = authored && order[i] == i;
    // An unchanged {0, 1, 2} becomes {1, 2, 0}. Two areas therefore always come out as {1, 0}, and
    // a single one has nowhere to move.
    if (authored && count >= 2) std::rotate(order.begin(), order.begin() + 1, order.end());
    return std::vector<int32_t>(order.begin(), order.end());
}

std::string layoutName(const engine::Asset* asset) {
    if (!asset) return {};
    const std::string& id = asset->id();
    const size_t slash = id.rfind('/');
    // Layouts whose ids differ only in the folder get the same name.
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

std::vector<std::string> LevelRule::problemsWith(
    const std::vector<levels::GameLevelManager*>& authored) const {
    std::vector<std::string> problems;
    // The kinds the authored levels ask of each slot: the slot's machines are known to make them.
    std::vector<std::set<int>> known;
    for (const levels::GameLevelManager* level : authored) {
        if (!level) continue;
        // The list grows to the longest authored level, and slots already collected keep their
        // kinds.
        if (known.size() < level->levels.size()) known.resize(level->levels.size());
        for (size_t k = 0; k < level->levels.size(); ++k)
            known[k].insert(frame::kindIndex(level->levels[k].takerType));
    }
    for (size_t i = 0; i < stores.size(); ++i) {
        const StoreKind& s = stores[i];
        // A negative slot turns into a huge number here, so the size test reports it before
        // `known` is indexed.
        const size_t slot = size_t(s.slot);
        if (slot >= known.size() || !known[slot].count(frame::kindIndex(s.kind)))
            problems.push_back("stores[" + std::to_string(i) + "].kind: no authored level asks" +
                               " this kind of slot " + std::to_string(s.slot) +
                               ", so its machines may not make it");
    }
    auto checkLayouts = [&](const std::vector<levels::GameLevelManager*>& list,
                            const std::string& field) {
        for (size_t i = 0; i < list.size(); ++i) {
            const levels::GameLevelManager* layout = list[i];
            // Unset layouts are skipped because the checks in registerTypes() report them.
            if (!layout) continue;
            // One entry of `stores` per slot is enough. A slot without any would keep the layout's
            // own store in generate().
            for (size_t k = 0; k < layout->levels.size(); ++k)
                if (std::none_of(stores.begin(), stores.end(),
                                 [&](const StoreKind& s) { return s.slot == int32_t(k); }))
                    problems.push_back(field + "[" + std::to_string(i) + "]: layout " +
                                       layoutName(layout) + " has a slot " + std::to_string(k) +
                                       " that no entry of stores fills");
        }
    };
    checkLayouts(layouts, "layouts");
    for (size_t w = 0; w < worlds.size(); ++w)
        checkLayouts(worlds[w].layouts, "worlds[" + std::to_string(w) + "].layouts");
    return problems;
}

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.record<StoreKind>("StoreKind")
        .field("kind", &StoreKind::kind)
        .required()
        .field("size", &StoreKind::size)
        .required()
        .field("slot", &StoreKind::slot)
        .required()
        .check([](const StoreKind& s, engine::LoadContext& ctx) {
            if (s.size <= 0) ctx.fieldError("size", "a store needs at least one item");
            // With slots limited to 0 to 2, a layout with a fourth store can never be filled and
            // is reported by problemsWith().
            if (s.slot < 0 || s.slot > 2) ctx.fieldError("slot", "a slot is 0, 1 or 2");
            if (frame::kindIndex(s.kind) == 0)
                ctx.fieldError("kind", "a store takes a carried kind, not coins");
        });
    r.record<WorldLayouts>("WorldLayouts")
        .field("world", &WorldLayouts::world)
        .required()
        .field("layouts", &WorldLayouts::layouts)
        .required()
        .check([](const WorldLayouts& w, engine::LoadContext& ctx) {
            if (w.world < 1) ctx.fieldError("world", "worlds are numbered from 1");
            // The same minimum as in layoutsFor(), which would pass over a shorter list in favour
            // of the common one.
            if (w.layouts.size() < 2)
                ctx.fieldError("layouts", "needs two layouts at least, so that levels alternate");
            for (size_t i = 0; i < w.layouts.size(); ++i)
                if (!w.layouts[i])
                    ctx.fieldError("layouts[" + std::to_string(i) + "]", "layout is not set");
        });
    r.asset<LevelRule>("LevelRule")
        .field("seed", &LevelRule::seed)
        .field("layouts", &LevelRule::layouts)
        .required()
        .field("stores", &LevelRule::stores)
        .required()
        .field("worlds", &LevelRule::worlds)
        .check([](const LevelRule& rule, engine::LoadContext& ctx) {
            // layoutIndex() returns 0 for every level when there are fewer than two layouts, so
            // the same one would repeat.
            if (rule.layouts.size() < 2)
                ctx.fieldError("layouts", "needs two layouts at least, so that levels alternate");
            for (size_t i = 0; i < rule.layouts.size(); ++i)
                if (!rule.layouts[i])
                    ctx.fieldError("layouts[" + std::to_string(i) + "]", "layout is not set");
            if (rule.stores.empty()) ctx.fieldError("stores", "needs at least one store kind");
        });
}

}  // namespace levelgen
