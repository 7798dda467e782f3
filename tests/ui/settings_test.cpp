// The settings window: music, sound and vibration switches with their sprites, kept across
// restarts, the window openers and the more-games link per platform.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_preferences.h"
#include "frame/pref_keys.h"
#include "shell_test_world.h"
#include "ui/audio_manager.h"
#include "ui/cd_panel.h"
#include "ui/settings_manager.h"

namespace {

using engine::SceneObject;

/// A clip of `seconds` of silence.
void silence(engine::AudioClip& clip, float seconds) {
    // The sample count is the length times the rate, so the 30 s track used below holds 1,323,000
    // zeros.
    clip.setSamples(std::vector<int16_t>(size_t(seconds * 44100), 0), 44100);
}

// The scene builder fills the raw pointers, and a reload of "Main" runs it again, so afterwards
// they name the newly built objects. A test that needs an object from before the reload has to
// keep its own pointer first. The track and panel are members because the built components hold
// their addresses.
struct SettingsScene : shelltest::ShellWorld {
    engine::AudioClip track;
    ui::CD_Panel panel;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effect = nullptr;
    ui::SettingsManager* settings = nullptr;
    engine::ui::Image *musicImage = nullptr, *soundImage = nullptr, *vibrationImage = nullptr;
    engine::ui::Button* musicButton = nullptr;
    engine::ui::Window *credits = nullptr, *language = nullptr;

    /// `prefs` and `features`: the save and the feature switches the manager starts with.
    /// The settings panel's last rows: more games, share, and a row under them.
    engine::ui::RectTransform *panelRect = nullptr, *moreGamesRow = nullptr, *shareRow = nullptr,
                              *lastRow = nullptr;

    // The save, platform and sprite names are set before the load further down, so they are in
    // place when the manager starts. With the defaults there is no save, no feature switches and
    // no phone.
    explicit SettingsScene(engine::PreferenceStore* prefs = nullptr,
                           frame::GamePreferences* features = nullptr,
                           engine::RuntimePlatform platform = engine::RuntimePlatform::Headless) {
        // ShellWorld has already given the world the address of `services`, so filling in its
        // fields here is enough for the world to see them.
        services.prefs = prefs;
        services.platform = platform;
        panel.vibrationSpriteOn = "vibration_on";
        panel.vibrationSpriteOff = "vibration_off";
        // Thirty seconds is far longer than these tests play, so a source that has stopped was
        // stopped by a switch and did not simply run out.
        silence(track, 30);
        panel.musicSpriteOn = "music_on";
        panel.musicSpriteOff = "music_off";
        panel.soundSpriteOn = "sound_on";
        panel.soundSpriteOff = "sound_off";
        // The builder outlives this constructor call and runs again on a reload, so `features` is
        // captured by value; a reference to the parameter would dangle.
        scenes["Main"] = [this, features](engine::World& w) {
            SceneObject* musicObject = w.createObject("Music");
            music = musicObject->addComponent<engine::AudioSource>();
            music->clip = &track;
            // The source does not start itself, so when a test finds it playing after the load,
            // the interface code started it.
            music->playOnAwake = false;
            musicObject->addComponent<ui::AudioManager>();
            effect = w.createObject("Click")->addComponent<engine::AudioSource>();
            effect->clip = &track;
            effect->playOnAwake = false;

            SceneObject* window = w.createObject("SettingsWindow");
            musicImage = w.createObject("Music", window)->addComponent<engine::ui::Image>();
            musicButton = musicImage->object()->addComponent<engine::ui::Button>();
            soundImage = w.createObject("Sound", window)->addComponent<engine::ui::Image>();
            vibrationImage = w.createObject("Vibration", window)->addComponent<engine::ui::Image>();
            panelRect = window->addComponent<engine::ui::RectTransform>();
            panelRect->sizeDelta = {600, 988};
            // Capturing by reference works because the helper is used only within this one builder
            // call. The rows stand 96 apart (630, 726, 822), the step by which the row test
            // expects them to move.
            auto row = [&](const char* name, float y) {
                auto* rect =
                    w.createObject(name, window)->addComponent<engine::ui::RectTransform>();
                rect->anchoredPosition = {0, y};
                return rect;
            };
            moreGamesRow = row("MoreGames", 630);
            shareRow = row("Share", 726);
            lastRow = row("Recording", 822);
            credits = w.createObject("Credits")->addComponent<engine::ui::Window>();
            language = w.createObject("Language")->addComponent<engine::ui::Window>();

            // Created after the objects it refers to. Its fields are assigned once addComponent
            // has returned, and they must be complete before the first frame is stepped.
            settings = w.createObject("SettingsManager")->addComponent<ui::SettingsManager>();
            settings->panelData = &panel;
            settings->MusicObject = musicObject;
            settings->musicImage = musicImage;
            settings->soundImage = soundImage;
            settings->vibrationImage = vibrationImage;
            settings->gamePreferences = features;
            settings->musicButton = musicButton;
            settings->creditsWindow = credits;
            settings->languageWindow = language;
            // As in the shipped window, the whole row is the button.
            settings->moreGamesButton = moreGamesRow->object()->addComponent<engine::ui::Button>();
            settings->shareButton = shareRow->object()->addComponent<engine::ui::Button>();
            settings->settingsPanel = panelRect;
            // The two pages differ so that a test can tell which platform's page was chosen.
            settings->androidDeveloperPage = "https://example.org/android";
            settings->iosDeveloperPage = "https://example.org/ios";
        };
        // EXPECT rather than ASSERT, because a fatal assertion returns a value and cannot be used
        // in a constructor. The load completes within this call, so the lines below can already
        // use the pointers the builder set.
        EXPECT_TRUE(world.loadSceneNow("Main"));
        credits->Close();
        language->Close();
        // Half a second of play, which gives the music a position clearly past zero for the
        // restart and pause tests.
        frames(30);
    }
};

TEST(Settings, TwoPressesOfTheMusicSwitchPlayTheTrackAgainFromTheStart) {
    SettingsScene s;
    ASSERT_TRUE(s.music->isPlaying());
    // The 30 frames of the constructor come to 0.5 s. The music must be well past zero here, or
    // the later check for 0 could not tell a restart from a resume.
    EXPECT_GT(s.music->time(), 0.4f);
    EXPECT_TRUE(s.settings->isMusic);

    s.musicButton->click();  // the window's control reaches MusicControl
    EXPECT_FALSE(s.settings->isMusic);
    EXPECT_EQ(s.musicImage->sprite, "music_off");
    EXPECT_FALSE(s.music->object()->activeSelf());
    EXPECT_FALSE(s.music->isPlaying());
    s.frames(10);

    s.musicButton->click();
    EXPECT_TRUE(s.settings->isMusic);
    EXPECT_EQ(s.musicImage->sprite, "music_on");
    EXPECT_TRUE(s.music->object()->activeSelf());
    EXPECT_TRUE(s.music->isPlaying());
    // Read before another frame is stepped, so the position is exactly zero; a resumed track would
    // still stand near 0.5 s.
    EXPECT_FLOAT_EQ(s.music->time(), 0.0f) << "from the start of the track";
    s.frames(6);
    // Six frames are 0.1 s, and the tolerance allows for about one frame of 0.017 s either way.
    EXPECT_NEAR(s.music->time(), 0.1f, 0.02f);
}

TEST(Settings, SoundOffSilencesEverySoundWhileTheMusicSwitchStillShowsOn) {
    SettingsScene s;
    // A second source besides the music, so the test shows that the pause reaches sound effects
    // too.
    s.effect->Play();
    s.settings->SoundControl();
    EXPECT_FALSE(s.settings->isSound);
    EXPECT_TRUE(s.audio->paused());
    EXPECT_FLOAT_EQ(s.audio->volume(), 0.0f);
    EXPECT_EQ(s.soundImage->sprite, "sound_off");
    EXPECT_TRUE(s.settings->isMusic);
    // Rules out the off sprite without asking for "music_on", since this test never presses the
    // music switch.
    EXPECT_NE(s.musicImage->sprite, "music_off");
    s.frames(1);
    const float musicAt = s.music->time();
    const float effectAt = s.effect->time();
    // If the volume alone were zero, both positions would move on by 0.5 s in these frames.
    s.frames(30);
    EXPECT_FLOAT_EQ(s.music->time(), musicAt) << "the music is held, not playing on silently";
    EXPECT_FLOAT_EQ(s.effect->time(), effectAt);

    s.settings->SoundControl();
    EXPECT_TRUE(s.settings->isSound);
    EXPECT_FALSE(s.audio->paused());
    EXPECT_FLOAT_EQ(s.audio->volume(), 1.0f);
    EXPECT_EQ(s.soundImage->sprite, "sound_on");
    s.frames(30);
    EXPECT_GT(s.music->time(), musicAt);
    EXPECT_GT(s.effect->time(), effectAt);
}

TEST(Settings, SwitchesAreSavedAndAppliedAtTheNextStart) {
    // Declared outside the blocks so that it outlives the scenes; each new SettingsScene over it
    // stands for a restart. No file is opened, so the saved values stay in memory.
    engine::PreferenceStore prefs;
    frame::GamePreferences features;
    features.Vibration = true;
    {
        SettingsScene s(&prefs, &features);
        EXPECT_TRUE(prefs.entries().empty()) << "starting writes nothing";
        s.settings->MusicControl();
        s.settings->SoundControl();
        s.settings->VibrationControl();
        EXPECT_FALSE(features.Vibration);
        EXPECT_EQ(s.vibrationImage->sprite, "vibration_off");
    }
    // The fallback of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(prefs.getInt(frame::keys::musicOn, -1), 0);
    EXPECT_EQ(prefs.getInt(frame::keys::soundOn, -1), 0);
    EXPECT_EQ(prefs.getInt(frame::keys::vibrationOn, -1), 0);

    features.Vibration = true;  // a restart reads the authored switch again
    {
        SettingsScene s(&prefs, &features);
        EXPECT_FALSE(s.settings->isMusic);
        EXPECT_FALSE(s.music->isPlaying());
        EXPECT_EQ(s.musicImage->sprite, "music_off");
        EXPECT_FALSE(s.settings->isSound);
        EXPECT_TRUE(s.audio->paused());
        // The saved 0 has to win over the true set just before this start.
        EXPECT_FALSE(features.Vibration);
        // The same three calls now switch everything back on, because they flip the state that was
        // loaded.
        s.settings->MusicControl();
        s.settings->SoundControl();
        s.settings->VibrationControl();
        EXPECT_TRUE(features.Vibration);
    }
    EXPECT_EQ(prefs.getInt(frame::keys::musicOn, -1), 1);
    EXPECT_EQ(prefs.getInt(frame::keys::soundOn, -1), 1);
    EXPECT_EQ(prefs.getInt(frame::keys::vibrationOn, -1), 1);
    SettingsScene again(&prefs, &features);
    EXPECT_TRUE(again.settings->isMusic);
    EXPECT_TRUE(again.music->isPlaying());
    EXPECT_TRUE(again.settings->isSound);
    EXPECT_TRUE(features.Vibration);
}

TEST(Settings, CreditsAndLanguageOpenTheirWindows) {
    SettingsScene s;
    ASSERT_FALSE(s.credits->isOpen());
    s.settings->Credits();
    EXPECT_TRUE(s.credits->isOpen());
    EXPECT_FALSE(s.language->isOpen());
    s.settings->Language();
    EXPECT_TRUE(s.language->isOpen());
}

TEST(Settings, MoreGamesOpensThePageOfTheRunningPhonePlatformOnly) {
    struct Case {
        engine::RuntimePlatform platform;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {engine::RuntimePlatform::Headless, {}},
        {engine::RuntimePlatform::Desktop, {}},
        {engine::RuntimePlatform::Android, {"https://example.org/android"}},
        {engine::RuntimePlatform::IPhone, {"https://example.org/ios"}},
    };
    for (const Case& c : cases) {
        SettingsScene s;
        // Changed after the scene has started, so this covers the platform lookup at the moment of
        // the call. The row test passes its platform to the constructor instead, because rows are
        // hidden at the start.
        s.services.platform = c.platform;
        s.settings->MoreGames();
        // The list of opened links is compared whole, so a page opened by sharing would fail the
        // case.
        s.settings->ShareGame();
        EXPECT_EQ(s.links.opened, c.opened) << int(c.platform);
    }
}

// A row that would do nothing is not offered: more games only on a phone with its page, sharing
// nowhere; the rows under a hidden one move up and the panel is shorter.
TEST(Settings, RowsThatWouldDoNothingAreNotShown) {
    struct Case {
        engine::RuntimePlatform platform;
        bool moreGames;
    };
    const Case cases[] = {{engine::RuntimePlatform::Headless, false},
                          {engine::RuntimePlatform::Desktop, false},
                          {engine::RuntimePlatform::Android, true},
                          {engine::RuntimePlatform::IPhone, true}};
    for (const Case& c : cases) {
        SettingsScene s(nullptr, nullptr, c.platform);
        SCOPED_TRACE(int(c.platform));
        EXPECT_EQ(s.moreGamesRow->object()->activeSelf(), c.moreGames);
        EXPECT_FALSE(s.shareRow->object()->activeSelf());
        // The share row is hidden on all four platforms, and more games as well off the phones.
        const int hidden = c.moreGames ? 1 : 2;
        // With one row hidden the last row moves from 822 to 726 and the panel shrinks from 988 to
        // 892; with two hidden they are 630 and 796.
        EXPECT_FLOAT_EQ(s.lastRow->anchoredPosition.y, 822.0f - 96.0f * float(hidden));
        EXPECT_FLOAT_EQ(s.panelRect->sizeDelta.y, 988.0f - 96.0f * float(hidden));
    }
}

TEST(Settings, AfterAReloadTheMusicSwitchStillReachesTheSurvivingPlayer) {
    SettingsScene s;
    // Kept before the reload, because the builder then points `music` at the newly built source.
    engine::AudioSource* survivor = s.music;
    s.world.loadScene("Main");
    s.frames(2);
    // The manager's field names the new scene's object, so the calls below must find the surviving
    // player by some other way than this field.
    ASSERT_NE(s.settings->MusicObject.get(), survivor->object());
    s.settings->MusicOff();
    EXPECT_FALSE(survivor->isPlaying());
    s.settings->MusicOn();
    EXPECT_TRUE(survivor->isPlaying());
}

}  // namespace
