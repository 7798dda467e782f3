/*
 * Shared helpers for a catalogue window: they size its container, restore saved counts and prices,
 * make the rows and display their numbers and progress. The intended sequence is restoreRows, then
 * a row per entry, then showRow for the steady look; showPurchase later updates a row with a
 * colour flash. The display helpers do nothing on an empty reference, so a row may lack any of its
 * widgets. addToStat adds an amount to a running statistic and refreshes its line.
 */
#include "idle/catalogue_rows.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "frame/pref_keys.h"
#include "idle/stats_manager.h"

namespace idle {

namespace {

void setNumber(const engine::Ref<engine::ui::Text>& text, char prefix, int32_t value) {
    engine::ui::Text* t = text.get();
    if (!t) return;
    // The prefix plus the longest 32-bit value, "-2147483648", takes 12 characters, so the
    // conversion always fits and its error code needs no check.
    char buffer[16];
    buffer[0] = prefix;
    auto result = std::to_chars(buffer + 1, buffer + sizeof buffer, value);
    t->setText(std::string_view(buffer, size_t(result.ptr - buffer)));
}

}  // namespace

void setContainerHeight(engine::ui::RectTransform* container, int32_t rows, float rowHeight) {
    if (!container) return;
    // One row height is added as spare room: 3 rows of 250 give 1000, and an empty list still
    // gives 250.
    container->sizeDelta.y = float(rows) * rowHeight + rowHeight;
}

void restoreRows(engine::World& world, std::vector<int32_t>& counts, std::vector<int32_t>& prices,
                 const char* countKey, const char* priceKey) {
    const engine::PreferenceStore* prefs = world.services().prefs;
    // The size of counts decides how many rows are restored, so a catalogue with more rows gets no
    // entries added here.
    for (size_t i = 0; i < counts.size(); ++i) {
        const int index = int(i);
        counts[i] = prefs ? prefs->getInt(frame::keys::indexed(countKey, index), 0) : 0;
        const int32_t stored = prefs ? prefs->getInt(frame::keys::indexed(priceKey, index), 0) : 0;
        // A missing key reads as 0, so only a stored price above 1 replaces the authored starting
        // price. The bounds test allows a price list shorter than the counts.
        if (stored > 1 && i < prices.size()) prices[i] = stored;
    }
}

engine::SceneObject* instantiateRow(engine::World& world, const engine::Template* rowTemplate,
                                    engine::ui::RectTransform* container, const char* prefix,
                                    size_t index) {
    engine::ContentLibrary* library = engine::ContentLibrary::current();
    if (!rowTemplate || !library) {
        engine::log::error("catalogue: no row template or content library to make rows from");
        return nullptr;
    }
    // Without a container the row is created with no parent. The index completes its name, as in
    // "BuildButton_0".
    engine::SceneObject* row =
        library->instantiate(world, *rowTemplate, container ? container->object() : nullptr);
    if (row) row->setName(prefix + std::to_string(index));
    return row;
}

void setSprite(const engine::Ref<engine::ui::Image>& image, const std::string& sprite) {
    if (engine::ui::Image* i = image.get()) i->sprite = sprite;
}

void setLabel(const engine::Ref<engine::ui::Text>& text, std::string_view value) {
    if (engine::ui::Text* t = text.get()) t->setText(value);
}

int32_t valueAt(const std::vector<int32_t>* values, size_t i) {
    // A null list or an index past its end reads as 0, which lets callers show a row that has no
    // saved data.
    return values && i < values->size() ? (*values)[i] : 0;
}

float progressOf(int32_t amount, size_t most) {
    // A row with no points shows an empty bar instead of dividing by zero; 3 copies of 4 give
    // 0.75.
    return most > 0 ? float(amount) / float(most) : 0.0f;
}

void showRow(const engine::Ref<engine::ui::Image>& bar, const engine::Ref<engine::ui::Text>& count,
             const engine::Ref<engine::ui::Text>& price, int32_t amount, int32_t priceValue,
             float fill) {
    if (engine::ui::Image* image = bar.get()) {
        // Sets the resting colour directly, with no animation; it is the same colour the flash in
        // showPurchase fades back to.
        image->color = kProgressColor;
        image->setFillAmount(fill);
    }
    setNumber(count, 'x', amount);
    setNumber(price, '$', priceValue);
}

void showPurchase(engine::World& world, const engine::Ref<engine::ui::Image>& bar,
                  const engine::Ref<engine::ui::Text>& count,
                  const engine::Ref<engine::ui::Text>& price, int32_t amount, int32_t priceValue,
                  float fill) {
    // The numbers are set before the bar is looked up, so they change even when the row has no
    // bar.
    setNumber(count, 'x', amount);
    setNumber(price, '$', priceValue);
    engine::ui::Image* image = bar.get();
    if (!image) return;
    image->color = kProgressFlash;
    image->setFillAmount(fill);
    if (engine::TweenSystem* tweens = engine::TweenSystem::of(world)) {
        // Fades from the flash colour to the resting one over half a second. Both closures hold
        // the raw image pointer, and setLink passes that same image for the tween to be tied to.
        tweens
            ->to([image] { return image->color; }, [image](engine::Color c) { image->color = c; },
                 kProgressColor, 0.5f)
            .setLink(image);
    }
}

void addToStat(RD_StatsData* stats, size_t index, int32_t amount) {
    // An index without a statistic is ignored, so a shorter list is not an error.
    if (!stats || index >= stats->stats.size()) return;
    int32_t& value = stats->stats[index].value;
    // Summed in 64 bits and then clamped, so a total near the limit stops there instead of
    // wrapping: 2147483000 plus 1000 gives 2147483647.
    value =
        int32_t(std::clamp<int64_t>(int64_t(value) + amount, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()));
    // The stored value is already updated at this point; without a manager only the refresh of the
    // displayed line is skipped.
    if (StatsManager* manager = StatsManager::Instance()) manager->LoadSpesificStat(int32_t(index));
}

}  // namespace idle
