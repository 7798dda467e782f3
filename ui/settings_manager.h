// The settings window: music, sound, credits, language, more games.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class Text;
class RectTransform;
class Window;
}  // namespace ui
}  // namespace engine
namespace frame {
class GamePreferences;
class ReferenceManager;
}  // namespace frame

namespace ui {

class CD_Panel;

/// How a settings switch shows its state beside the colour: a label ("开" / "关") on a plate
/// and a knob at the plate's right end while on, at its left end while off.
class SwitchState : public engine::Component {
  public:
    engine::Ref<engine::ui::Text> label;
    engine::Ref<engine::ui::RectTransform> knob;
    engine::Ref<engine::ui::Image> plate;
    std::string onText = "开";
    std::string offText = "关";
    engine::Color onColor{0.18f, 0.49f, 0.20f, 1.0f};  // white text at 5:1
    engine::Color offColor{0.42f, 0.42f, 0.42f, 1.0f};
    /// How far the label moves away from the knob's end.
    float labelShift = 22.0f;

    void show(bool on);
    bool shownOn() const { return on_; }

  private:
    bool on_ = false;
};

class SettingsManager : public engine::Component {
  public:
    engine::Ref<frame::ReferenceManager> referenceManager;
    engine::Ref<engine::ui::Window> creditsWindow;
    engine::Ref<engine::ui::Window> languageWindow;
    CD_Panel* panelData = nullptr;
    /// The scene object that carries the music player.
    engine::Ref<engine::SceneObject> MusicObject;
    engine::Ref<engine::ui::Image> musicImage;
    engine::Ref<engine::ui::Image> soundImage;
    engine::Ref<engine::ui::Image> vibrationImage;
    /// Both on when the component is made; the switches are saved ("musicOn", "soundOn") and
    /// applied when the manager starts.
    bool isMusic = true;
    bool isSound = true;
    /// The feature switches: the vibration image switches their `Vibration` ("vibrationOn").
    frame::GamePreferences* gamePreferences = nullptr;
    engine::Ref<engine::ui::Button> vibrationButton;
    /// Developer pages opened by MoreGames on the phone platforms.
    std::string androidDeveloperPage;
    std::string iosDeveloperPage;
    /// The settings window's controls. The window is a template of its own, so its buttons
    /// cannot name this manager; when the manager wakes it binds each click to its operation:
    /// MusicControl, SoundControl, Credits, Language, MoreGames, ShareGame.
    engine::Ref<engine::ui::Button> musicButton;
    engine::Ref<engine::ui::Button> soundButton;
    engine::Ref<engine::ui::Button> creditsButton;
    engine::Ref<engine::ui::Button> languageButton;
    engine::Ref<engine::ui::Button> moreGamesButton;
    engine::Ref<engine::ui::Button> shareButton;
    /// "保存录像": shown only while the run is recorded (the panel is `recordingRowSpace`
    /// shorter without it); SaveRecording hands the recording to the player.
    engine::Ref<engine::ui::Button> recordingButton;
    engine::Ref<engine::SceneObject> recordingRow;
    /// The row's label, which reads `recordingSavedText` once the recording is handed over, so
    /// the press is seen to work in a window too (where only the log names the file).
    engine::Ref<engine::ui::Text> recordingLabel;
    std::string recordingSavedText;
    engine::Ref<engine::ui::RectTransform> settingsPanel;
    float recordingRowSpace = 96.0f;
    /// Each switch's state, shown by a label and a knob as well as by its icon.
    engine::Ref<SwitchState> musicSwitch;
    engine::Ref<SwitchState> soundSwitch;
    engine::Ref<SwitchState> vibrationSwitch;
    /// The text size row: normal or large ("textSize"), applied to every label at once.
    engine::Ref<engine::ui::Button> textSizeButton;
    engine::Ref<SwitchState> textSizeSwitch;

    void awake() override;
    /// Applies the saved switches (a missing key is on).
    void start() override;
    void onDestroy() override;
    void OnEnableInit(frame::ReferenceManager* hub);

    void MusicControl();
    void SoundControl();
    void MusicOn();
    void MusicOff();
    void SoundOn();
    void SoundOff();
    void VibrationControl();
    void VibrationOn();
    void VibrationOff();
    void Credits();
    void Language();
    /// Opens the developer page of the running phone platform; does nothing elsewhere.
    void MoreGames();
    /// Whether MoreGames opens a page here (a phone platform with its developer page).
    bool CanShowMoreGames() const;
    /// Sharing: no platform of the game offers it, so its row is never shown.
    void ShareGame() {}
    void SaveRecording();
    /// Switches the text size between normal and large and saves it.
    void TextSizeControl();

  private:
    /// Hides a row of the settings panel, closing the gap it leaves.
    void hideRow(engine::SceneObject* row);
    struct Binding {
        engine::Ref<engine::ui::Button> button;
        uint32_t listener = 0;
    };
    void bind(const engine::Ref<engine::ui::Button>& button, void (SettingsManager::*op)(),
              const char* name);
    engine::SceneObject* musicObject() const;
    void store(const char* key, bool on);
    void showSwitches();
    std::vector<Binding> bindings_;
    void showSprite(engine::ui::Image* image, const std::string CD_Panel::*sprite) const;
};

}  // namespace ui
