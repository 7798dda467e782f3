// The settings' "导出存档" and "导入存档": the game as a save code copied out, and a pasted code
// checked, shown (its level and balance) and, after a confirmation, made the game (the game it
// replaces is kept as a backup; the level reloads with the new game).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Text;
class Window;
}  // namespace engine::ui

namespace saves {

class SaveCodeManager : public engine::Component {
  public:
    engine::Ref<engine::ui::Button> exportButton;
    engine::Ref<engine::ui::Button> importButton;
    engine::Ref<engine::ui::Window> window;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Text> bodyText;
    engine::Ref<engine::ui::Button> confirmButton;
    std::string exportTitle;
    std::string importTitle;
    std::string copiedText;
    std::string replaceText;
    std::string levelText;
    std::string balanceText;
    std::string damagedText;
    std::string notACodeText;
    std::string otherVersionText;
    /// Whether the browser keeps the save (empty where nothing was asked).
    engine::Ref<engine::ui::Text> storageText;
    std::string storageKeptText;
    std::string storageNotKeptText;

    /// A game imported before the level reloaded becomes the store's game here, before any
    /// component reads the store.
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void Export();
    void Import();
    void ConfirmImport();

  private:
    void show(const std::string& title, const std::string& body, bool confirm);
    std::string summaryLine(int32_t level, double balance) const;

    static inline std::optional<std::string> pendingImport_;
    std::string checkedCode_;
    int shownStorage_ = -2;  // what storageText shows: -1 nothing, 0 not kept, 1 kept
    std::vector<std::pair<engine::Ref<engine::ui::Button>, uint32_t>> bindings_;
};

void registerCodeTypes();

}  // namespace saves
