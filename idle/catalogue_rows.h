// What the build catalogue and research share: restoring counts and prices from the
// preference store, making rows from a template, and showing a row's progress and labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"

namespace engine {
class World;
class Template;
class SceneObject;
namespace ui {
class RectTransform;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace idle {

class RD_StatsData;

/// The device vibration of a purchase, in milliseconds.
inline constexpr int kPurchaseVibrationMs = 200;
/// The progress bar's resting colour, (0, 180, 0, 255) in 8-bit channels.
inline constexpr engine::Color kProgressColor{0.0f, 180.0f / 255.0f, 0.0f, 1.0f};
/// The bar's flash at a purchase.
inline constexpr engine::Color kProgressFlash{0.0f, 1.0f, 0.0f, 1.0f};

/// Sets the container's height to `rows` x rowHeight + rowHeight (its anchors stay).
void setContainerHeight(engine::ui::RectTransform* container, int32_t rows, float rowHeight);

/// counts[i] = stored countKey + i (0 when absent); a stored priceKey + i above 1 replaces
/// prices[i], else the authored price stays.
void restoreRows(engine::World& world, std::vector<int32_t>& counts, std::vector<int32_t>& prices,
                 const char* countKey, const char* priceKey);

/// A copy of `rowTemplate` under `container`, named prefix + index.
engine::SceneObject* instantiateRow(engine::World& world, const engine::Template* rowTemplate,
                                    engine::ui::RectTransform* container, const char* prefix,
                                    size_t index);

template <class T>
T* makeRow(engine::World& world, const engine::Template* rowTemplate,
           engine::ui::RectTransform* container, const char* prefix, size_t index) {
    engine::SceneObject* row = instantiateRow(world, rowTemplate, container, prefix, index);
    return row ? row->template getComponent<T>() : nullptr;
}

void setSprite(const engine::Ref<engine::ui::Image>& image, const std::string& sprite);
void setLabel(const engine::Ref<engine::ui::Text>& text, std::string_view value);

/// refs[i], or an empty reference past the end.
template <class T>
engine::Ref<T> refAt(const std::vector<engine::Ref<T>>& refs, size_t i) {
    return i < refs.size() ? refs[i] : engine::Ref<T>();
}

/// values[i], or 0 past the end (or without a list).
int32_t valueAt(const std::vector<int32_t>* values, size_t i);
/// amount / most as a fill amount; 0 for a row that can hold nothing.
float progressOf(int32_t amount, size_t most);

/// The row at rest: bar in its colour at `fill`, "x" + count, "$" + price.
void showRow(const engine::Ref<engine::ui::Image>& bar, const engine::Ref<engine::ui::Text>& count,
             const engine::Ref<engine::ui::Text>& price, int32_t amount, int32_t priceValue,
             float fill);
/// After a purchase: the labels, the bar flashed bright green at `fill`, then back to its colour
/// over 0.5 s.
void showPurchase(engine::World& world, const engine::Ref<engine::ui::Image>& bar,
                  const engine::Ref<engine::ui::Text>& count,
                  const engine::Ref<engine::ui::Text>& price, int32_t amount, int32_t priceValue,
                  float fill);

/// Adds `amount` to statistic `index` (staying inside the 32-bit range) and refreshes its
/// line; nothing when the record has no such line.
void addToStat(RD_StatsData* stats, size_t index, int32_t amount);

}  // namespace idle
