/*
 * Plays short clips through an audio system and checks positions, voice counts and mixed samples
 * without sound hardware. The shared fixture adds the system to a World first, then one source
 * with a half-second clip. Playback moves on in one of two ways: with no device attached, world
 * steps advance it, while an attached device advances it by pulling samples. Sources notice a clip
 * used up by mixing, or a changed setting such as mute, at the next world step. The last two tests
 * look at clips alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/scene/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// A clip of `seconds` at 44100 Hz holding one constant sample value.
std::unique_ptr<AudioClip> constantClip(float seconds, int16_t value = 16384) {
    auto clip = std::make_unique<AudioClip>();
    // 0.5 s gives 22050 samples. The default 16384 is half of full scale, so volumes of one half
    // lead to round figures such as 8192 and 4096.
    clip->setSamples(std::vector<int16_t>(size_t(seconds * 44100), value), 44100);
    return clip;
}

class AudioTest : public testing::Test {
  protected:
    void SetUp() override {
        audio = world.addSystem<AudioSystem>(world);
        clip = constantClip(0.5f);
        source = world.createObject("Speaker")->addComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = clip.get();
    }
    void run(float seconds, float dt = 0.02f) {
        // Rounds the step count, since 0.3f / 0.02f may come out just under 15 and plain
        // truncation would then lose a step.
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) world.step(dt);
    }

    World world;
    AudioSystem* audio = nullptr;
    std::unique_ptr<AudioClip> clip;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayTracksTimeAndEndsAfterTheClip) {
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    run(0.3f);
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
    run(0.18f);
    EXPECT_TRUE(source->isPlaying());
    // 0.3 + 0.18 s stops just short of the 0.5 s clip; these two steps reach 0.52 s, where the
    // voice is freed and the time returns to 0.
    run(0.04f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(audio->voiceCount(), 0u);
    // Play again restarts from the start.
    source->Play();
    run(0.1f);
    source->Play();
    EXPECT_NEAR(source->time(), 0.0f, 1e-6f);
}

TEST_F(AudioTest, LoopWrapsAndStopEnds) {
    source->loop = true;
    source->Play();
    run(1.2f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0u);
    // Turning loop off while playing lets the clip end.
    source->Play();
    run(0.3f);
    source->loop = false;
    run(0.3f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePositionUntilUnPause) {
    source->Play();
    run(0.2f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    run(1.0f);
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    run(0.2f);
    EXPECT_NEAR(source->time(), 0.4f, 1e-3f);
}

TEST_F(AudioTest, GlobalPauseHaltsEveryVoiceAndIgnoresTimeScale) {
    auto* other = world.createObject("Other")->addComponent<AudioSource>();
    other->playOnAwake = false;
    other->clip = clip.get();
    source->Play();
    other->Play();
    run(0.1f);
    audio->setPaused(true);
    run(1.0f);
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f);
    EXPECT_NEAR(other->time(), 0.1f, 1e-3f);
    audio->setPaused(false);
    world.setTimeScale(0);  // audio runs on unscaled time
    run(0.1f);
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f);
    EXPECT_NEAR(other->time(), 0.2f, 1e-3f);
}

struct PitchCase {
    float pitch;
    float endsAfter;
};
class AudioPitch : public AudioTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(AudioPitch, PitchScalesThePlaybackRate) {
    clip = constantClip(1.0f);
    source->clip = clip.get();
    source->pitch = GetParam().pitch;
    source->Play();
    // A clip of 1 s lasts 1 / pitch seconds: at pitch 2 it ends after 0.5 s. The source must still
    // play 0.04 s before that point and be finished 0.04 s after it.
    run(GetParam().endsAfter - 0.04f);
    EXPECT_TRUE(source->isPlaying());
    run(0.08f);
    EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioPitch,
                         testing::Values(PitchCase{1.0f, 1.0f}, PitchCase{2.0f, 0.5f},
                                         PitchCase{0.5f, 2.0f}));

TEST_F(AudioTest, OneShotsPlayBesideTheClipAndStopWithTheSource) {
    auto shot = constantClip(0.2f);
    source->PlayOneShot(shot.get(), 0.5f);
    EXPECT_FALSE(source->isPlaying());  // only the main clip counts
    EXPECT_EQ(audio->voiceCount(), 1u);
    source->Play();
    source->PlayOneShot(shot.get());
    // No time has passed, so the first shot still sounds beside the clip and the second shot. Stop
    // ends the three together, shots included.
    EXPECT_EQ(audio->voiceCount(), 3u);
    source->Stop();
    EXPECT_EQ(audio->voiceCount(), 0u);
    source->PlayOneShot(shot.get());
    run(0.3f);
    EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    auto* o = world.createObject("Music");
    // Inactive before the component is added, so clip and loop are set by the time activation
    // triggers playOnAwake, which is left at its default.
    o->setActive(false);
    auto* music = o->addComponent<AudioSource>();
    music->clip = clip.get();
    music->loop = true;
    EXPECT_FALSE(music->isPlaying());
    o->setActive(true);
    EXPECT_TRUE(music->isPlaying());
    o->setActive(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0u);
    // Destroying a playing source frees its voice.
    source->Play();
    world.destroy(source->object());
    world.step(0.02f);
    EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(AudioTest, MixProducesTheClipThenSilence) {
    AudioClip tone;
    tone.synth = {{440, 0, 0.01f, 0.5f, Waveform::Sine, 0.001f, 0.001f, -1}};
    tone.render();
    ASSERT_EQ(tone.frames(), 441);
    source->clip = &tone;
    source->Play();
    // Filled with 7 so that the tail proves mix writes silence over old content after the clip's
    // 441 frames, 0.01 s at 44100 Hz. The peak is near 16384, volume 0.5, and the lower bound
    // leaves room for the envelope.
    std::vector<int16_t> out(1000, 7);
    audio->mix(out.data(), int(out.size()));
    int peak = 0;
    for (int i = 0; i < 441; ++i) peak = std::max(peak, std::abs(int(out[size_t(i)])));
    EXPECT_GT(peak, 10000);
    EXPECT_LE(peak, 16500);
    for (size_t i = 441; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    world.step(0.0f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, MixAppliesVolumesMuteAndGlobalPause) {
    source->volume = 0.5f;
    source->loop = true;
    source->Play();
    int16_t out[64];
    audio->mix(out, 64);
    // 16384 times the source's 0.5 is 8192; the system's 0.5 below halves it again to 4096. System
    // volume and pause act in the next mix without a world step.
    EXPECT_NEAR(out[10], 8192, 2);
    audio->setVolume(0.5f);
    audio->mix(out, 64);
    EXPECT_NEAR(out[10], 4096, 2);
    audio->setPaused(true);
    audio->mix(out, 64);
    EXPECT_EQ(out[10], 0);
    audio->setPaused(false);
    source->mute = true;
    world.step(0.0f);  // the source's settings reach its voice at the frame update
    audio->mix(out, 64);
    EXPECT_EQ(out[10], 0);
    EXPECT_TRUE(source->isPlaying());
}

/// A device pulled by hand.
class ManualDevice : public AudioDevice {
  public:
    MixCallback pull;
    bool opened = false, accept = true;
    bool open(int, MixCallback mix) override {
        if (!accept) return false;
        pull = std::move(mix);
        opened = true;
        return true;
    }
    void close() override { opened = false; }
    int sampleRate() const override { return 44100; }
};

TEST_F(AudioTest, AttachedDeviceDrivesPlaybackInsteadOfTheFrameClock) {
    ManualDevice device;
    ASSERT_TRUE(audio->attachDevice(device));
    source->Play();
    run(1.0f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    // 11025 frames are a quarter of a second. Two pulls use up the clip's 22050 frames exactly,
    // the extra ten go past its end, and the step then lets the source finish.
    std::vector<int16_t> out(11025);
    device.pull(out.data(), int(out.size()));
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);
    device.pull(out.data(), int(out.size()));
    device.pull(out.data(), 10);
    world.step(0.02f);
    EXPECT_FALSE(source->isPlaying());
    // device is a local that dies before the fixture's system, so it has to be detached here.
    audio->detachDevice();
    EXPECT_FALSE(device.opened);

    ManualDevice broken;
    broken.accept = false;
    LogCapture capture;
    EXPECT_FALSE(audio->attachDevice(broken));
    EXPECT_FALSE(audio->hasDevice());
}

TEST_F(AudioTest, TonesAreSynthesisedOnlyWhenPlayedOnADevice) {
    AudioClip tones;
    tones.synth = {{440, 0, 0.1f, 0.5f, Waveform::Square, 0, 0, -1},
                   {660, 990, 0.2f, 0.5f, Waveform::Sine, 0.01f, 0.05f, -1}};
    AudioClip made;
    made.synth = tones.synth;
    made.render();
    // Works out the length from the tones, 0.1 + 0.2 = 0.3 s, and leaves the samples unmade; made
    // is rendered up front as the reference.
    tones.onLoaded();
    EXPECT_FALSE(tones.rendered());
    EXPECT_EQ(tones.frames(), made.frames()) << "the length is known from the tones";
    source->clip = &tones;
    source->Play();
    run(0.1f);
    EXPECT_TRUE(source->isPlaying());
    run(0.3f);
    EXPECT_FALSE(source->isPlaying()) << "ended when its length passed";
    EXPECT_FALSE(tones.rendered()) << "headless playback needs no samples";

    ManualDevice device;
    ASSERT_TRUE(audio->attachDevice(device));
    source->Play();
    EXPECT_TRUE(tones.rendered()) << "made on the main thread, before the device mixes it";
    EXPECT_EQ(tones.samples(), made.samples());
    audio->detachDevice();
}

TEST(AudioClipSynth, TonesFollowOneAnotherUnlessPlaced) {
    AudioClip clip;
    clip.synth = {{440, 0, 0.1f, 0.5f, Waveform::Square, 0, 0, -1},
                  {880, 0, 0.2f, 0.5f, Waveform::Square, 0, 0, -1}};
    clip.render();
    EXPECT_NEAR(clip.length(), 0.3f, 1e-4f);
    EXPECT_EQ(clip.samples()[100], 16384);  // square at volume 0.5, no envelope
    // A start of 0 instead of -1 places the second tone over the first, so the length is the
    // longer tone's 0.2 s. Two square waves of 16384 add up to 32768, one more than int16_t holds,
    // and are capped at 32767.
    clip.synth[1].at = 0;
    clip.render();
    EXPECT_NEAR(clip.length(), 0.2f, 1e-4f);
    EXPECT_EQ(clip.samples()[10], 32767);  // overlapping tones sum (and clip)

    AudioClip noise;
    noise.synth = {{0, 0, 0.05f, 0.5f, Waveform::Noise, 0, 0, -1}};
    noise.render();
    AudioClip again = noise;
    // The copy already holds samples, so rendering must replace them and make the same noise
    // again.
    again.render();
    EXPECT_EQ(noise.samples(), again.samples());
    int distinct = 0;
    for (size_t i = 1; i < noise.samples().size(); ++i)
        distinct += noise.samples()[i] != noise.samples()[i - 1];
    EXPECT_GT(distinct, 1000);
}

TEST(AudioClipContent, SynthClipsAndFileLoaderFromContent) {
    registerEngineTypes();
    const fs::path dir =
        fs::temp_directory_path() / ("driftwood-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "scenes.json") << R"({"scenes": []})";
    std::ofstream(dir / "assets" / "sfx.json") << R"({
      "click": {"type": "AudioClip", "synth": [{"freq": 1200, "freqEnd": 800, "duration": 0.04, "waveform": "Triangle"}]},
      "music": {"type": "AudioClip", "file": "audio/music.wav",
                "synth": [{"freq": 220, "duration": 0.5}, {"freq": 330, "duration": 0.5}]}
    })";
    ContentLibrary library;
    std::vector<std::string> problems;
    {
        LogCapture capture;
        ASSERT_TRUE(library.load(dir, problems)) << problems.front();
    }
    EXPECT_NEAR(library.asset<AudioClip>("sfx/click")->length(), 0.04f, 1e-4f);
    // With no file loader set, the length comes from the tones: 0.5 + 0.5 = 1 s. Once a loader
    // returns true, its 100 samples at 22050 Hz are used instead.
    EXPECT_NEAR(library.asset<AudioClip>("sfx/music")->length(), 1.0f, 1e-4f);

    std::string asked;
    AudioClip::setFileLoader([&](const std::string& file, std::vector<int16_t>& pcm, int& rate) {
        asked = file;
        pcm.assign(100, 5);
        rate = 22050;
        return true;
    });
    ASSERT_TRUE(library.load(dir, problems));
    // The loader is shared by the whole class and captures the local asked by reference, so it is
    // cleared before the test ends.
    AudioClip::setFileLoader(nullptr);
    EXPECT_EQ(asked, "audio/music.wav");
    EXPECT_EQ(library.asset<AudioClip>("sfx/music")->sampleRate(), 22050);
    EXPECT_EQ(library.asset<AudioClip>("sfx/music")->frames(), 100);
    fs::remove_all(dir);
}

}  // namespace
