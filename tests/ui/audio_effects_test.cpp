// The music player across scene loads, the sound and effect holders, and the small
// presentation components (flip-book, frame-rate label, delayed destroy).
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphics.h"
#include "shell_test_world.h"
#include "ui/audio_manager.h"
#include "ui/effects.h"
#include "ui/sfx_controller.h"
#include "ui/vfx_controller.h"

namespace {

using engine::SceneObject;
using shelltest::ShellWorld;

// Exercises the shell's audio and presentation components by building them in a test world,
// stepping frames and reading back what they did to their sources, images and labels. The music
// and effect holders are reached through a static Instance, so the tests check which object it
// returns and that no second one stays behind. The time-driven components follow the world's
// clock, which the tests advance by frames, by explicit steps or by setting it directly.
TEST(MusicPlayer, OneMusicPlayerSurvivesSceneLoadsAndKeepsPlaying) {
    ShellWorld s;
    engine::AudioClip track;
    // Twenty seconds of silence, far longer than the test plays. The source loops, so a shorter
    // track could wrap round and make the later time comparison fail.
    track.setSamples(std::vector<int16_t>(44100 * 20, 0), 44100);
    for (const char* name : {"First", "Second"})
        s.scenes[name] = [&track](engine::World& w) {
            SceneObject* music = w.createObject("Music");
            auto* source = music->addComponent<engine::AudioSource>();
            source->clip = &track;
            // With this off, the playback seen below has to come from the manager and not from the
            // source itself.
            source->playOnAwake = false;
            music->addComponent<ui::AudioManager>()->defaultBgmVolume = 0.25f;
        };
    ASSERT_TRUE(s.world.loadSceneNow("First"));
    ui::AudioManager* player = ui::AudioManager::Instance();
    ASSERT_NE(player, nullptr);
    auto* source = player->bgmSource.get();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.25f);
    s.frames(60);
    ASSERT_TRUE(source->isPlaying());
    const float before = source->time();

    // Unlike loadSceneNow above, this load is given a few frames to happen. The second scene
    // brings a music player of its own, which must give way to the first.
    s.world.loadScene("Second");
    s.frames(3);
    EXPECT_EQ(ui::AudioManager::Instance(), player);
    std::vector<SceneObject*> players;
    // Counts the players among the roots, because Instance alone would not reveal a leftover
    // duplicate.
    for (SceneObject* root : s.world.roots())
        if (root->getComponent<ui::AudioManager>()) players.push_back(root);
    EXPECT_EQ(players.size(), 1u);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(source->time(), before) << "the music went on without restarting";

    player->StopBGM();
    EXPECT_FALSE(source->isPlaying());
    player->PlayBGM();
    // An explicit stop and play starts the track over, in contrast to the scene load, which kept
    // its position.
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST(SoundEffects, FallbackHolderIsMadeOnceAndMissingSourcesAreSkipped) {
    ShellWorld s;
    // No holder exists in this world yet, so the first call has to create one; the second must
    // return the same object.
    ui::SFX_Controller* made = ui::SFX_Controller::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object()->name(), "SFX");
    EXPECT_EQ(ui::SFX_Controller::Instance(), made);
    size_t named = 0;
    // The comparison adds 1 for each root of that name and 0 for the others.
    for (SceneObject* root : s.world.roots()) named += root->name() == "SFX";
    EXPECT_EQ(named, 1u);

    // Nothing assigned: every request does nothing.
    made->PlayClickSound();
    made->PlaySuccessSound();
    made->PlayFailSound();
    made->PlayBonusSound();
    made->PlaySpesificSFX(nullptr);
    EXPECT_EQ(s.audio->voiceCount(), 0u);

    engine::AudioClip click;
    click.setSamples(std::vector<int16_t>(4410, 0), 44100);
    auto* source = s.world.createObject("Click")->addComponent<engine::AudioSource>();
    source->clip = &click;
    source->playOnAwake = false;
    made->clickSFX = source;
    made->PlayClickSound();
    EXPECT_TRUE(source->isPlaying());
}

TEST(Effects, EveryPresentEffectOfAListPlaysAndMissingOnesAreSkipped) {
    ShellWorld s;
    auto* vfx = s.world.createObject("VFX")->addComponent<ui::VFX_Controller>();
    EXPECT_EQ(ui::VFX_Controller::Instance(), vfx);
    auto particles = [&](const char* name) {
        return s.world.createObject(name)->addComponent<engine::ParticleSystem>();
    };
    engine::ParticleSystem* first = particles("A");
    engine::ParticleSystem* gone = particles("Gone");
    engine::ParticleSystem* last = particles("B");
    // The null and the destroyed entry stand in the middle, so the last effect plays only if the
    // loop carries on past both.
    vfx->successVFX = {first, nullptr, gone, last};
    s.world.destroy(gone->object());
    // A frame passes so that the destroyed object is really gone before the list is played.
    s.frames(1);
    vfx->PlaySuccessVFX();
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(last->isPlaying());
    vfx->PlaySpesificVFX(nullptr, 3);
    vfx->PlayFailVFX();  // an empty list
}

struct FlipBook : ShellWorld {
    engine::ui::Image* image = nullptr;
    ui::GIFSprite* gif = nullptr;
    FlipBook(std::vector<std::string> sprites, bool running = true) {
        SceneObject* o = world.createObject("Spinner");
        image = o->addComponent<engine::ui::Image>();
        // A marker no flip-book contains: if it is still there, the component has not touched the
        // image.
        image->sprite = "authored";
        gif = o->addComponent<ui::GIFSprite>();
        gif->sprites = std::move(sprites);
        gif->batteryState = running;
    }
};

TEST(FlipBookImage, FrameComesFromTheGameClock) {
    struct Case {
        double at;
        const char* shown;
    };
    // The expected frames fit 10 pictures a second over 4 sprites: 0.45 s is picture 4, which
    // wraps to f0, and 0.72 s is picture 7, which wraps to f3. The later times avoid exact frame
    // boundaries, where rounding could tip the result.
    for (const Case& c : std::vector<Case>{{0.0, "f0"}, {0.35, "f3"}, {0.45, "f0"}, {0.72, "f3"}}) {
        FlipBook b({"f0", "f1", "f2", "f3"});
        b.world.timeMutable().time = c.at;  // the next frame adds its own delta
        // Steps of zero length run the components without moving the clock away from the chosen
        // time.
        b.world.step(0.0f);
        b.world.step(0.0f);
        EXPECT_EQ(b.image->sprite, c.shown) << "at " << c.at;
    }
}

TEST(FlipBookImage, StoppedOrEmptyFlipBooksLeaveTheImageAlone) {
    FlipBook stopped({"f0", "f1"}, false);
    stopped.frames(30);
    EXPECT_EQ(stopped.image->sprite, "authored");

    FlipBook empty({});
    empty.frames(30);
    EXPECT_EQ(empty.image->sprite, "authored");

    FlipBook backwards({"f0", "f1", "f2"});
    // A negative rate makes the picture number negative: 7 frames at 60 a second give about -1.2.
    // The remainder of a negative number is negative in C++, so a plain modulo would index before
    // the list. The test asks only for a valid sprite.
    backwards.gif->fps = -10;
    backwards.frames(7);
    const std::string& shown = backwards.image->sprite;
    EXPECT_TRUE(shown == "f0" || shown == "f1" || shown == "f2") << shown;
}

TEST(FrameRateLabel, ShowsTheAverageOverTheWholeRun) {
    ShellWorld s;
    SceneObject* o = s.world.createObject("FPS");
    auto* label = o->addComponent<engine::ui::Text>();
    auto* fps = o->addComponent<ui::FPSDisplay>();
    fps->display_Text = label;
    s.frames(600);  // 10 s at 60 frames a second
    EXPECT_EQ(fps->avgFrameRate, 60);
    EXPECT_EQ(label->text, "60 FPS");
    // Ten frames in one more second make 610 frames in 11 s, or 55.45, shown as 55. A rate taken
    // from recent frames alone would have fallen to 10.
    for (int i = 0; i < 10; ++i) s.world.step(0.1f);  // the rate drops to 10
    EXPECT_EQ(fps->avgFrameRate, 55);
    EXPECT_EQ(label->text, "55 FPS");
}

TEST(DelayedDestroy, RemovesItsObjectAfterTheDelayUnlessItGoesFirst) {
    ShellWorld s;
    auto* doomed = s.world.createObject("Doomed")->addComponent<ui::Destroy>();
    doomed->DestroyObj(1.0f);
    SceneObject* kept = s.world.createObject("Kept");
    auto* cancelled = kept->addComponent<ui::Destroy>();
    cancelled->DestroyObj(1.0f);
    // Destroys only the component, not its object, so the pending removal must be dropped with it.
    s.world.destroy(cancelled);
    // The two times bracket the one-second delay: still there at 0.9 s, gone by 1.1 s.
    s.runUntil(0.9);
    EXPECT_NE(s.world.find("Doomed"), nullptr);
    s.runUntil(1.1);
    EXPECT_EQ(s.world.find("Doomed"), nullptr);
    EXPECT_NE(s.world.find("Kept"), nullptr);
}

}  // namespace
