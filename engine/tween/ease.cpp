/*
 * Keeps the ease names in one table indexed by the enum's number, which serves both to name an
 * ease and to register the names with the content registry.
 */
#include "engine/tween/ease.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/registry.h"

namespace engine {

namespace {
constexpr const char* kEaseNames[] = {
    "Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
    "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
    "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
    "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
    "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
    "OutBounce",  "InOutBounce",
};
// Catches a name or an enumerator added without the other, provided InOutBounce stays last: 31 + 1
// = 32 names.
static_assert(std::size(kEaseNames) == size_t(Ease::InOutBounce) + 1);
}  // namespace

const char* easeName(Ease ease) {
    size_t i = size_t(ease);
    return i < std::size(kEaseNames) ? kEaseNames[i] : "";
}

void registerTweenTypes() {
    std::vector<std::pair<std::string, int64_t>> values;
    values.reserve(std::size(kEaseNames));
    for (size_t i = 0; i < std::size(kEaseNames); ++i)
        values.emplace_back(kEaseNames[i], int64_t(i));
    Registry::get().enumeration<Ease>("Ease", std::move(values));
}

}  // namespace engine
