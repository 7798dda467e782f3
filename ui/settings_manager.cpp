#include "ui/settings_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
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
}

void SettingsManager::bind(const engine::Ref<engine::ui::Button>& button,
                           void (SettingsManager::*op)(), const char* name) {
    auto* target = button.get();
    if (!target) return;
    engine::Ref<SettingsManager> self(this);
    const uint32_t id = target->onClick.addListener(
        [self, op] {
            if (auto* manager = self.get()) (manager->*op)();
        },
        std::string("SettingsManager.") + name);
    bindings_.push_back({button, id});
}

void SettingsManager::onDestroy() {
    for (auto& b : bindings_)
        if (auto* button = b.button.get()) button->onClick.removeListener(b.listener);
    bindings_.clear();
}

void SettingsManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

engine::SceneObject* SettingsManager::musicObject() const {
    if (auto* music = MusicObject.get()) return music;
    // The music player of the first scene survives reloads while a reloaded scene's copy
    // removes itself, so the authored reference may point at an object that is gone.
    if (auto* player = AudioManager::Instance()) return player->object();
    return nullptr;
}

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

void SettingsManager::MusicOff() {
    isMusic = false;
    showSprite(musicImage.get(), &CD_Panel::musicSpriteOff);
    if (auto* music = musicObject()) {
        music->setActive(false);
        if (auto* source = music->getComponent<engine::AudioSource>()) source->Stop();
    }
}

void SettingsManager::MusicOn() {
    isMusic = true;
    showSprite(musicImage.get(), &CD_Panel::musicSpriteOn);
    if (auto* music = musicObject()) {
        music->setActive(true);
        if (auto* source = music->getComponent<engine::AudioSource>()) source->Play();
    }
}

void SettingsManager::SoundOff() {
    isSound = false;
    if (auto* audio = world().system<engine::AudioSystem>()) {
        audio->setPaused(true);
        audio->setVolume(0.0f);
    }
    showSprite(soundImage.get(), &CD_Panel::soundSpriteOff);
}

void SettingsManager::SoundOn() {
    isSound = true;
    if (auto* audio = world().system<engine::AudioSystem>()) {
        audio->setPaused(false);
        audio->setVolume(1.0f);
    }
    showSprite(soundImage.get(), &CD_Panel::soundSpriteOn);
}

void SettingsManager::Credits() {
    if (auto* window = creditsWindow.get()) window->Open();
}

void SettingsManager::Language() {
    if (auto* window = languageWindow.get()) window->Open();
}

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
