/*
 * Drives the settings panel: it connects the buttons to their handlers, removes the rows that have
 * no use in this run, and turns music, sound, vibration and large text on or off. The buttons are
 * bound in awake; start then hides rows, draws the switches and applies the saved choices through
 * the same Off and On methods that a tap reaches. Each of those methods sets the state first, then
 * saves it, applies it and redraws the switches, which read that state back. Buttons, images,
 * windows and services are optional, and a null one is skipped.
 */
#include "ui/settings_manager.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_table.h"
#include "frame/game_preferences.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "ui/audio_manager.h"
#include "ui/cd_panel.h"

namespace ui {

void SettingsManager::awake() {
    bind(musicButton, &SettingsManager::MusicControl, "MusicControl");
    bind(soundButton, &SettingsManager::SoundControl, "SoundControl");
    bind(creditsButton, &SettingsManager::Credits, "Credits");
    bind(languageButton, &SettingsManager::Language, "Language");
    bind(moreGamesButton, &SettingsManager::MoreGames, "MoreGames");
    bind(shareButton, &SettingsManager::ShareGame, "ShareGame");
    bind(vibrationButton, &SettingsManager::VibrationControl, "VibrationControl");
    bind(recordingButton, &SettingsManager::SaveRecording, "SaveRecording");
    bind(textSizeButton, &SettingsManager::TextSizeControl, "TextSizeControl");
}

// Label, knob and plate are each optional, so a switch authored with only some of them still shows
// its state through the rest.
void SwitchState::show(bool on) {
    on_ = on;
    if (auto* text = label.get()) {
        text->setText(on ? onText : offText);
        // The label keeps to the side the knob leaves free.
        if (auto* rt = text->object()->getComponent<engine::ui::RectTransform>())
            rt->anchoredPosition.x = on ? -labelShift : labelShift;
    }
    if (auto* rt = knob.get()) {
        // Anchor and pivot go to the same edge, so the offset is the gap between the knob's edge
        // and the plate's edge. On gives 1 and -6, which is 6 units in from the right; off gives 0
        // and 6, which is 6 units in from the left.
        rt->anchorMin.x = rt->anchorMax.x = rt->pivot.x = on ? 1.0f : 0.0f;
        rt->anchoredPosition.x = on ? -6.0f : 6.0f;
    }
    if (auto* image = plate.get()) image->color = on ? onColor : offColor;
}

void SettingsManager::hideRow(engine::SceneObject* row) {
    // A row that is already inactive is left alone, so hiding it twice cannot shift the rows or
    // shrink the panel a second time.
    if (!row || !row->activeSelf()) return;
    row->setActive(false);
    // The rows below it move up into its place, and the panel is a row shorter.
    const auto* hidden = row->getComponent<engine::ui::RectTransform>();
    // A larger y lies further down. With a row space of 100 and rows at 100, 200 and 300, hiding
    // the one at 200 moves the last from 300 to 200 and leaves the first in place. Later calls
    // compare the positions already moved, so several rows can be hidden one after another.
    if (engine::SceneObject* panel = row->parent(); panel && hidden)
        for (engine::SceneObject* sibling : panel->children())
            if (auto* rect = sibling->getComponent<engine::ui::RectTransform>();
                rect && sibling != row && rect->anchoredPosition.y > hidden->anchoredPosition.y)
                rect->anchoredPosition.y -= recordingRowSpace;
    if (auto* panel = settingsPanel.get()) panel->sizeDelta.y -= recordingRowSpace;
}

// True only with a link opener and a developer page for the phone platform the game runs on; start
// hides the button otherwise.
bool SettingsManager::CanShowMoreGames() const {
    const engine::Services& services = world().services();
    if (!services.links) return false;
    if (services.platform == engine::RuntimePlatform::Android) return !androidDeveloperPage.empty();
    if (services.platform == engine::RuntimePlatform::IPhone) return !iosDeveloperPage.empty();
    return false;
}

void SettingsManager::start() {
    // A row that would do nothing here is not offered: the recording row outside a recorded
    // run, more games away from the phone platforms with a developer page, and sharing, which
    // no platform of the game offers.
    if (!world().services().recording)
        if (engine::SceneObject* row = recordingRow.get()) hideRow(row);
    if (!CanShowMoreGames())
        if (auto* button = moreGamesButton.get()) hideRow(button->object());
    if (auto* button = shareButton.get()) hideRow(button->object());
    // Drawn before the preferences are looked at, so the switches match the current state even
    // when there is no store and start returns early.
    showSwitches();
    const engine::PreferenceStore* prefs = world().services().prefs;
    if (!prefs) return;
    // A missing key reads as 1, so only a saved 0 turns music or sound off here; a saved 1 leaves
    // the current state untouched.
    if (prefs->getInt(frame::keys::musicOn, 1) == 0) MusicOff();
    if (prefs->getInt(frame::keys::soundOn, 1) == 0) SoundOff();
    // Without a saved choice the authored switch stands.
    const bool vibration = gamePreferences && gamePreferences->Vibration;
    if (prefs->hasKey(frame::keys::vibrationOn) || !vibration) {
        if (prefs->getInt(frame::keys::vibrationOn, 1) == 0)
            VibrationOff();
        else
            VibrationOn();
    }
}

void SettingsManager::SaveRecording() {
    engine::RecordingExport* recording = world().services().recording;
    if (!recording) return;
    recording->save();
    if (engine::ui::Text* label = recordingLabel.get(); label && !recordingSavedText.empty())
        label->text = recordingSavedText;
}

// Redraws all the switches from the state itself, not from what was tapped, so a caller must
// change the state before calling this. Vibration shows off when there are no game preferences.
void SettingsManager::showSwitches() {
    if (auto* s = musicSwitch.get()) s->show(isMusic);
    if (auto* s = soundSwitch.get()) s->show(isSound);
    if (auto* s = vibrationSwitch.get()) s->show(gamePreferences && gamePreferences->Vibration);
    if (auto* s = textSizeSwitch.get()) s->show(engine::ui::TextTable::get().textSize() == 1);
}

void SettingsManager::TextSizeControl() {
    engine::ui::TextTable& table = engine::ui::TextTable::get();
    // The text table holds the current size: 1 is large, and any other value switches to 1.
    const int size = table.textSize() == 1 ? 0 : 1;
    table.setTextSize(size);
    if (engine::PreferenceStore* prefs = world().services().prefs)
        prefs->setInt(frame::keys::textSize, size);
    engine::traceEvent("text_size", [&] {
        return nlohmann::json{{"size", size == 1 ? "large" : "normal"}};
    });
    showSwitches();
}

// Saves 1 or 0, the form start compares with 0. Without a store the choice lasts only for this
// run.
void SettingsManager::store(const char* key, bool on) {
    if (engine::PreferenceStore* prefs = world().services().prefs) prefs->setInt(key, on ? 1 : 0);
}

void SettingsManager::VibrationControl() {
    if (gamePreferences && gamePreferences->Vibration)
        VibrationOff();
    else
        VibrationOn();
}

void SettingsManager::VibrationOn() {
    if (gamePreferences) gamePreferences->Vibration = true;
    showSprite(vibrationImage.get(), &CD_Panel::vibrationSpriteOn);
    store(frame::keys::vibrationOn, true);
    showSwitches();
}

void SettingsManager::VibrationOff() {
    if (gamePreferences) gamePreferences->Vibration = false;
    showSprite(vibrationImage.get(), &CD_Panel::vibrationSpriteOff);
    store(frame::keys::vibrationOn, false);
    showSwitches();
}

// Adds the handler to the button's click event and keeps the listener's id for onDestroy. A panel
// without this button is accepted.
void SettingsManager::bind(const engine::Ref<engine::ui::Button>& button,
                           void (SettingsManager::*op)(), const char* name) {
    auto* target = button.get();
    if (!target) return;
    // The listener holds a reference that is resolved at each click, so a click that comes after
    // the manager is gone does nothing.
    engine::Ref<SettingsManager> self(this);
    const uint32_t id = target->onClick.addListener(
        [self, op] {
            if (auto* manager = self.get()) (manager->*op)();
        },
        std::string("SettingsManager.") + name);
    bindings_.push_back({button, id});
}

// Takes the listeners off buttons that may outlive this manager; a button that went first is
// skipped.
void SettingsManager::onDestroy() {
    for (auto& b : bindings_)
        if (auto* button = b.button.get()) button->onClick.removeListener(b.listener);
    bindings_.clear();
}

void SettingsManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

// The authored object wins while it exists, then the registered player's object; null when there
// is neither, which the callers check.
engine::SceneObject* SettingsManager::musicObject() const {
    if (auto* music = MusicObject.get()) return music;
    // The music player of the first scene survives reloads while a reloaded scene's copy
    // removes itself, so the authored reference may point at an object that is gone.
    if (auto* player = AudioManager::Instance()) return player->object();
    return nullptr;
}

// The caller names the CD_Panel field by member pointer, so the checks for a missing image or
// missing panel data stand here once. In either case the old sprite stays.
void SettingsManager::showSprite(engine::ui::Image* image,
                                 const std::string CD_Panel::*sprite) const {
    if (image && panelData) image->sprite = panelData->*sprite;
}

void SettingsManager::MusicControl() {
    if (isMusic)
        MusicOff();
    else
        MusicOn();
}

void SettingsManager::SoundControl() {
    if (isSound)
        SoundOff();
    else
        SoundOn();
}

// Acts on the music object alone, and still saves the choice when no such object is found.
void SettingsManager::MusicOff() {
    isMusic = false;
    store(frame::keys::musicOn, false);
    showSprite(musicImage.get(), &CD_Panel::musicSpriteOff);
    if (auto* music = musicObject()) {
        music->setActive(false);
        if (auto* source = music->getComponent<engine::AudioSource>()) source->Stop();
    }
    showSwitches();
}

void SettingsManager::MusicOn() {
    isMusic = true;
    store(frame::keys::musicOn, true);
    showSprite(musicImage.get(), &CD_Panel::musicSpriteOn);
    if (auto* music = musicObject()) {
        // The object is made active before Play, so the source is not started on an inactive
        // object.
        music->setActive(true);
        if (auto* source = music->getComponent<engine::AudioSource>()) source->Play();
    }
    showSwitches();
}

// Pauses and mutes the audio system as a whole, unlike the music switch, and leaves isMusic as it
// is.
void SettingsManager::SoundOff() {
    isSound = false;
    store(frame::keys::soundOn, false);
    if (auto* audio = world().system<engine::AudioSystem>()) {
        audio->setPaused(true);
        audio->setVolume(0.0f);
    }
    showSprite(soundImage.get(), &CD_Panel::soundSpriteOff);
    showSwitches();
}

void SettingsManager::SoundOn() {
    isSound = true;
    store(frame::keys::soundOn, true);
    if (auto* audio = world().system<engine::AudioSystem>()) {
        audio->setPaused(false);
        // Sets full volume, not the volume that was in force before SoundOff.
        audio->setVolume(1.0f);
    }
    showSprite(soundImage.get(), &CD_Panel::soundSpriteOn);
    showSwitches();
}

void SettingsManager::Credits() {
    if (auto* window = creditsWindow.get()) window->Open();
}

void SettingsManager::Language() {
    if (auto* window = languageWindow.get()) window->Open();
}

// Chooses the page by platform as CanShowMoreGames does, so a platform added to one must be added
// to the other. The test for an empty page is made only there.
void SettingsManager::MoreGames() {
    engine::Services& services = world().services();
    const std::string* page = nullptr;
    if (services.platform == engine::RuntimePlatform::Android)
        page = &androidDeveloperPage;
    else if (services.platform == engine::RuntimePlatform::IPhone)
        page = &iosDeveloperPage;
    if (!page || !services.links) return;
    services.links->open(*page);
}

}  // namespace ui
