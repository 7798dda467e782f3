/*
 * Builds one line per statistic at start and afterwards rewrites single value labels on request.
 * Each line leaves its value label in statsTexts at the index of its stat, and LoadSpesificStat
 * relies on that shared order to find the label of a changed counter.
 */
#include "idle/stats_manager.h"

#include <charconv>

#include "engine/content/library.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/reference_manager.h"

namespace idle {

namespace {

/// Writes `value` in plain decimal into the label, reusing its storage.
void setNumber(engine::ui::Text* label, int32_t value) {
    if (!label) return;
    // Sixteen characters hold every int32_t: the longest, -2147483648, takes 11.
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    label->setText(std::string_view(buf, size_t(end - buf)));
}

}  // namespace

void StatsManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void StatsManager::start() {
    if (!statsData) return;
    if (auto* d = statsDescriptionText.get()) d->setText(statsData->statsDescription);
    // Each line takes 100 units, with 100 more on top: three stats give a height of 400.
    if (auto* c = statsContainer.get())
        c->sizeDelta.y = float(statsData->stats.size()) * 100.0f + 100.0f;
    InstantiateStatsPrefabs();
}

void StatsManager::InstantiateStatsPrefabs() {
    if (!statsData) return;
    auto* library = engine::ContentLibrary::current();
    engine::SceneObject* parent = statsContainer ? statsContainer->object() : nullptr;
    for (const StatModel& stat : statsData->stats) {
        engine::SceneObject* line = nullptr;
        if (library && statsPrefab) line = library->instantiate(world(), *statsPrefab, parent);
        auto* elements = line ? line->getComponent<PrefabElements>() : nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Text* value = nullptr;
        if (elements && elements->texts.size() > 0) title = elements->texts[0].get();
        if (elements && elements->texts.size() > 1) value = elements->texts[1].get();
        if (title) title->setText(stat.title);
        if (engine::ui::Image* icon = elements ? elements->icon.get() : nullptr;
            icon && !stat.icon.empty())
            icon->sprite = stat.icon;
        setNumber(value, stat.value);
        // Added even when the label is null, so a line that could not be made still takes its slot
        // and later indices keep matching stats.
        statsTexts.emplace_back(value);
    }
}

void StatsManager::LoadSpesificStat(int32_t id) {
    // Before the lines exist statsTexts is empty and the call is dropped; the new value still
    // shows later, because building a line reads it from stats.
    if (!statsData || id < 0 || size_t(id) >= statsTexts.size() ||
        size_t(id) >= statsData->stats.size())
        return;
    setNumber(statsTexts[size_t(id)].get(), statsData->stats[size_t(id)].value);
}

}  // namespace idle
