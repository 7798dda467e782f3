// The language window: one row per language of the text table, each in its own name ("中文",
// "English"), a check mark on the language shown. A press on a row switches every label at
// once and saves the choice ("language").
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Template;
class SceneObject;
namespace ui {
class Button;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace comfort {

class LanguageWindow : public engine::Component {
  public:
    /// A row: a Button on its root, a Text "Label" and a "Check" object shown on the current
    /// language.
    const engine::Template* rowTemplate = nullptr;
    /// Where the rows go (stacked from `firstRowY` down, `rowStep` apart).
    engine::Ref<engine::ui::RectTransform> rows;
    float firstRowY = 0.0f;
    float rowStep = 100.0f;
    /// The window's panel grows by `rowStep` for each language after the first.
    engine::Ref<engine::ui::RectTransform> panel;

    void start() override;
    void update() override;
    void onDestroy() override;
    /// Shows every label in language `index` and saves the choice.
    void Choose(int index);

  private:
    struct Row {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::ui::Button> button;
        engine::Ref<engine::SceneObject> check;
        uint32_t listener = 0;
    };
    void showChecks();
    std::vector<Row> rows_;
    int shownLanguage_ = -1;
};

void registerLanguageWindow();

}  // namespace comfort
