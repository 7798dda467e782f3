// Content registration of the interface shell: settings, panels, sound, effects, start screens.
#include "engine/audio/audio_source.h"
#include "engine/content/registry.h"
#include "engine/render/render_components.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_preferences.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "ui/audio_manager.h"
#include "ui/cd_panel.h"
#include "ui/effects.h"
#include "ui/settings_manager.h"
#include "ui/sfx_controller.h"
#include "ui/splash_manager.h"
#include "ui/start_scene_loader.h"
#include "ui/ui_types.h"
#include "ui/vfx_controller.h"
#include "ui/welcome_manager.h"

namespace ui {

// Tells the engine's registry which assets and components of the shell exist, under which names,
// and which of their members can be reached by name: `field` for data, `op` for methods. Each
// entry pairs a string with a member pointer, so renaming a C++ member alone leaves the registered
// name as it was, while changing the string changes the name that content has to use. `required()`
// names no field: it marks the one added just before it, so nothing may be inserted between a
// field and its `required()`.
void registerShellTypes() {
    // Bound by reference so that every chain below adds to the registry that `get()` hands out and
    // not to a copy local to this function.
    auto& r = engine::Registry::get();
    // Every sprite of the settings switches and the splash is needed to draw them.
    r.asset<CD_Panel>("CD_Panel")
        .field("musicSpriteOn", &CD_Panel::musicSpriteOn)
        .required()
        .field("musicSpriteOff", &CD_Panel::musicSpriteOff)
        .required()
        .field("soundSpriteOn", &CD_Panel::soundSpriteOn)
        .required()
        .field("soundSpriteOff", &CD_Panel::soundSpriteOff)
        .required()
        .field("vibrationSpriteOn", &CD_Panel::vibrationSpriteOn)
        .required()
        .field("vibrationSpriteOff", &CD_Panel::vibrationSpriteOff)
        .required()
        .field("gameName", &CD_Panel::gameName)
        .required()
        .field("gameLogo", &CD_Panel::gameLogo)
        .required();
    // Only `panelData` is required, since the switch sprites are picked from it through pointers
    // to its string members. The windows, images, buttons and switches are optional here, so the
    // manager's code must cope with a layout that leaves some of them out. `panelData` and
    // `gamePreferences` are plain pointers, while scene objects and their components are held as
    // `Ref`. `CanShowMoreGames` is a query for C++ callers and has no registered name. A new
    // control needs its member in the class and its entry here before content can assign it.
    r.component<SettingsManager>("SettingsManager")
        .field("referenceManager", &SettingsManager::referenceManager)
        .field("creditsWindow", &SettingsManager::creditsWindow)
        .field("languageWindow", &SettingsManager::languageWindow)
        .field("panelData", &SettingsManager::panelData)
        .required()
        .field("MusicObject", &SettingsManager::MusicObject)
        .field("musicImage", &SettingsManager::musicImage)
        .field("soundImage", &SettingsManager::soundImage)
        .field("vibrationImage", &SettingsManager::vibrationImage)
        .field("isMusic", &SettingsManager::isMusic)
        .field("isSound", &SettingsManager::isSound)
        .field("androidDeveloperPage", &SettingsManager::androidDeveloperPage)
        .field("iosDeveloperPage", &SettingsManager::iosDeveloperPage)
        .field("musicButton", &SettingsManager::musicButton)
        .field("soundButton", &SettingsManager::soundButton)
        .field("creditsButton", &SettingsManager::creditsButton)
        .field("languageButton", &SettingsManager::languageButton)
        .field("moreGamesButton", &SettingsManager::moreGamesButton)
        .field("shareButton", &SettingsManager::shareButton)
        .field("recordingButton", &SettingsManager::recordingButton)
        .field("recordingRow", &SettingsManager::recordingRow)
        .field("recordingLabel", &SettingsManager::recordingLabel)
        .field("recordingSavedText", &SettingsManager::recordingSavedText)
        .field("settingsPanel", &SettingsManager::settingsPanel)
        .field("recordingRowSpace", &SettingsManager::recordingRowSpace)
        .field("gamePreferences", &SettingsManager::gamePreferences)
        .field("vibrationButton", &SettingsManager::vibrationButton)
        .field("musicSwitch", &SettingsManager::musicSwitch)
        .field("soundSwitch", &SettingsManager::soundSwitch)
        .field("vibrationSwitch", &SettingsManager::vibrationSwitch)
        .field("textSizeButton", &SettingsManager::textSizeButton)
        .field("textSizeSwitch", &SettingsManager::textSizeSwitch)
        .op("TextSizeControl", &SettingsManager::TextSizeControl)
        .op("MusicControl", &SettingsManager::MusicControl)
        .op("SoundControl", &SettingsManager::SoundControl)
        .op("MusicOn", &SettingsManager::MusicOn)
        .op("MusicOff", &SettingsManager::MusicOff)
        .op("SoundOn", &SettingsManager::SoundOn)
        .op("SoundOff", &SettingsManager::SoundOff)
        .op("VibrationControl", &SettingsManager::VibrationControl)
        .op("VibrationOn", &SettingsManager::VibrationOn)
        .op("VibrationOff", &SettingsManager::VibrationOff)
        .op("Credits", &SettingsManager::Credits)
        .op("Language", &SettingsManager::Language)
        .op("MoreGames", &SettingsManager::MoreGames)
        .op("ShareGame", &SettingsManager::ShareGame)
        .op("SaveRecording", &SettingsManager::SaveRecording);
    // The texts, colours and shift can be authored, but the state itself cannot: it is private,
    // starts as off and changes through `show()`, which has no name here. SettingsManager refers
    // to four of these, for music, sound, vibration and text size.
    r.component<SwitchState>("SwitchState")
        .field("label", &SwitchState::label)
        .field("knob", &SwitchState::knob)
        .field("plate", &SwitchState::plate)
        .field("onText", &SwitchState::onText)
        .field("offText", &SwitchState::offText)
        .field("onColor", &SwitchState::onColor)
        .field("offColor", &SwitchState::offColor)
        .field("labelShift", &SwitchState::labelShift);
    // This type and the next are registered by name alone: content can place them but has no field
    // to set and no operation to call on them.
    r.component<WelcomeManager>("WelcomeManager");
    r.component<RatingManager>("RatingManager");

    // The volume is data and starting or stopping the music is an operation, so content can set
    // the first and trigger the others by name without C++ code.
    r.component<AudioManager>("AudioManager")
        .field("referenceManager", &AudioManager::referenceManager)
        .field("defaultBgmVolume", &AudioManager::defaultBgmVolume)
        .op("PlayBGM", &AudioManager::PlayBGM)
        .op("StopBGM", &AudioManager::StopBGM);
    // No source is required, because the play methods skip one that is not assigned.
    // `PlaySpesificSFX` differs from the other four operations in taking the source as an
    // argument, and its spelling is part of the registered name, so it has to stay the same here
    // and in content. The operations do not look at the SFX switch of GamePreferences, so whatever
    // calls them by name must test it first.
    r.component<SFX_Controller>("SFX_Controller")
        .field("referenceManager", &SFX_Controller::referenceManager)
        .field("successSFX", &SFX_Controller::successSFX)
        .field("failSFX", &SFX_Controller::failSFX)
        .field("bonusSFX", &SFX_Controller::bonusSFX)
        .field("clickSFX", &SFX_Controller::clickSFX)
        .op("PlayClickSound", &SFX_Controller::PlayClickSound)
        .op("PlaySuccessSound", &SFX_Controller::PlaySuccessSound)
        .op("PlayFailSound", &SFX_Controller::PlayFailSound)
        .op("PlayBonusSound", &SFX_Controller::PlayBonusSound)
        .op("PlaySpesificSFX", &SFX_Controller::PlaySpesificSFX);
    // Each of the three effects has one field, one `Play` operation and one `Get` operation. A
    // further effect needs all three entries to be reachable in the same way.
    r.component<VFX_Controller>("VFX_Controller")
        .field("referenceManager", &VFX_Controller::referenceManager)
        .field("successVFX", &VFX_Controller::successVFX)
        .field("failVFX", &VFX_Controller::failVFX)
        .field("bonusVFX", &VFX_Controller::bonusVFX)
        .op("PlaySuccessVFX", &VFX_Controller::PlaySuccessVFX)
        .op("PlayFailVFX", &VFX_Controller::PlayFailVFX)
        .op("PlayBonusVFX", &VFX_Controller::PlayBonusVFX)
        .op("GetSuccessVFX", &VFX_Controller::GetSuccessVFX)
        .op("GetFailVFX", &VFX_Controller::GetFailVFX)
        .op("GetBonusVFX", &VFX_Controller::GetBonusVFX);
    r.component<Destroy>("Destroy").op("DestroyObj", &Destroy::DestroyObj);
    r.component<GIFSprite>("GIFSprite")
        .field("fps", &GIFSprite::fps)
        .field("sprites", &GIFSprite::sprites)
        .field("batteryState", &GIFSprite::batteryState);
    r.component<FPSDisplay>("FPSDisplay").field("display_Text", &FPSDisplay::display_Text);

    // The loader writes the idle record's flags and shows the splash: both must be authored.
    r.component<SplashManager>("SplashManager")
        .field("data", &SplashManager::data)
        .required()
        .field("panelData", &SplashManager::panelData)
        .required()
        .field("splashPanel", &SplashManager::splashPanel)
        .required()
        .field("splashGameName", &SplashManager::splashGameName)
        .field("splashGameLogo", &SplashManager::splashGameLogo)
        .field("gameLoadingBar", &SplashManager::gameLoadingBar)
        .op("SetGameNameAndGameLogo", &SplashManager::SetGameNameAndGameLogo);
    // Nothing can be tuned from content: the scene name "Main" and the hold of 5 seconds are
    // constants of the class. StartLoadingBar looks for this component on its own object.
    r.component<SplaceScreen>("SplaceScreen");
    // `seconds` matters only when the object has no SplaceScreen: the bar then shows elapsed time
    // over `seconds`, so 2.5 seconds of the default 5 give 0.5, and a value of zero or less fills
    // it at once. With a SplaceScreen the bar follows the scene load, where a raw progress of 0.45
    // is divided by 0.9 and also gives 0.5. An empty `readyText` leaves the label as authored.
    r.component<StartLoadingBar>("StartLoadingBar")
        .field("seconds", &StartLoadingBar::seconds)
        .field("loadingBar", &StartLoadingBar::loadingBar)
        .field("label", &StartLoadingBar::label)
        .field("readyText", &StartLoadingBar::readyText);
}

}  // namespace ui
