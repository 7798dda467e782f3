// The island's feedback heard over its music: the demo player plays the shipped game in this
// process while the mixer renders every frame's samples into a buffer (no sound device), and
// the moments of a pick-up, a hand-over, a sale and a refused pick-up (from the trace) must each
// rise clearly above the music around them. The four effects must sound apart, too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/autoplay.h"
#include "app/frontend.h"
#include "app/game_app.h"
#include "app/game_types.h"
#include "app/host/standin_host.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "frame/launch_state.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;

/// A sound output that the test pulls by hand, one frame's worth at a time.
class CaptureDevice : public engine::AudioDevice {
  public:
    bool open(int rate, MixCallback mix) override {
        rate_ = rate;
        mix_ = std::move(mix);
        return true;
    }
    void close() override { mix_ = nullptr; }
    int sampleRate() const override { return rate_; }
    void pull(int frames, std::vector<int16_t>& into) {
        const size_t at = into.size();
        into.resize(at + size_t(frames));
        if (mix_) mix_(into.data() + at, frames);
    }

  private:
    int rate_ = 44100;
    MixCallback mix_;
};

double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    if (from >= s.size()) return 0;
    count = std::min(count, s.size() - from);
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * double(s[i]);
    return count ? std::sqrt(sum / double(count)) : 0;
}

/// Zero crossings a second: a rough pitch, enough to tell the effects apart.
double crossingsPerSecond(const engine::AudioClip& clip) {
    const auto& s = clip.samples();
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return s.empty() ? 0 : crossings * double(clip.sampleRate()) / double(s.size());
}

TEST(FeedbackMix, EachEffectRisesAboveTheMusicAndTheEffectsSoundApart) {
    testsupport::ShippedGame game("mix");
    game.host.setMode(app::StandinHost::Mode::Immediate);
    game.newWorld();
    engine::ScriptedInput& input = game.input;
    const std::unique_ptr<engine::World>& world = game.world;
    CaptureDevice device;
    auto* audio = world->system<engine::AudioSystem>();
    ASSERT_TRUE(audio && audio->attachDevice(device));

    engine::Trace::get().openInMemory();
    ASSERT_TRUE(world->loadSceneNow("Main"));
    app::Autoplay player(3);
    constexpr int kRate = engine::AudioSystem::kOutputRate, kPerFrame = kRate / 60;
    std::vector<int16_t> samples;
    samples.reserve(size_t(kRate) * 200);
    std::map<std::string, std::vector<size_t>> moments;  // effect -> sample index
    const std::map<std::string, std::string> effectOf = {
        {"collect", "pick-up"}, {"give", "hand-over"}, {"sale", "sale"}, {"sign", "refused"}};
    size_t seen = 0;
    for (int frame = 0; frame < 60 * 180; ++frame) {
        player.apply(*world, input);
        input.beginFrame();
        world->step(1.0f / 60.0f);
        // What this frame started is heard from the next pull on.
        const size_t at = samples.size();
        device.pull(kPerFrame, samples);
        const auto& events = engine::Trace::get().events();
        for (; seen < events.size(); ++seen) {
            const std::string ev = events[seen].value("ev", "");
            if (ev == "sign" && events[seen].value("text", "") != "满了") continue;
            if (auto it = effectOf.find(ev); it != effectOf.end())
                moments[it->second].push_back(at);
        }
        bool all = true;
        for (const auto& [ev, name] : effectOf) all = all && !moments[name].empty();
        if (all && frame > 60 * 60) break;
    }
    engine::Trace::get().close();
    audio->detachDevice();

    // The music on its own: 50 ms windows at least half a second from every effect moment.
    constexpr size_t kWindow = kRate / 20, kClear = kRate / 2;
    std::vector<size_t> all;
    for (const auto& [name, at] : moments) all.insert(all.end(), at.begin(), at.end());
    std::sort(all.begin(), all.end());
    std::vector<double> music;
    for (size_t w = 0; w + kWindow < samples.size(); w += kWindow) {
        const auto near = std::lower_bound(all.begin(), all.end(), w > kClear ? w - kClear : 0);
        if (near != all.end() && *near < w + kWindow + kClear) continue;
        music.push_back(rms(samples, w, kWindow));
    }
    ASSERT_GT(music.size(), 100u) << "enough music alone to compare with";
    std::sort(music.begin(), music.end());
    const double musicPeak = music[music.size() * 95 / 100];
    EXPECT_GT(musicPeak, 100.0) << "the music plays";

    for (const auto& [ev, name] : effectOf) {
        SCOPED_TRACE(name);
        const auto& at = moments[name];
        ASSERT_FALSE(at.empty()) << "the run has a " << name;
        // Each moment's loudest 20 ms within 120 ms of it.
        std::vector<double> loudness;
        for (size_t m : at) {
            double loudest = 0;
            for (size_t w = m; w < m + kRate * 12 / 100; w += kRate / 200)
                loudest = std::max(loudest, rms(samples, w, kRate / 50));
            loudness.push_back(loudest);
        }
        std::sort(loudness.begin(), loudness.end());
        const double typical = loudness[loudness.size() / 2];
        std::printf("%s: %zu moments, typical %.0f RMS, music peaks %.0f RMS\n", name.c_str(),
                    at.size(), typical, musicPeak);
        EXPECT_GT(typical, 2.5 * musicPeak)
            << "the " << name << " (" << typical << " RMS) over the music's peaks (" << musicPeak
            << " RMS)";
    }

    // Told apart: each effect's clip has a pitch of its own.
    std::vector<std::pair<std::string, double>> pitch;
    for (const char* id : {"audio/clips/pickup", "audio/clips/handover", "audio/clips/sale",
                           "audio/clips/refused"}) {
        const auto* clip = game.content.asset<engine::AudioClip>(id);
        ASSERT_NE(clip, nullptr) << id;
        pitch.emplace_back(id, crossingsPerSecond(*clip));
    }
    for (size_t i = 0; i < pitch.size(); ++i)
        for (size_t j = i + 1; j < pitch.size(); ++j) {
            const double a = pitch[i].second, b = pitch[j].second;
            EXPECT_GT(std::max(a, b), 1.3 * std::min(a, b))
                << pitch[i].first << " and " << pitch[j].first << " sound alike";
        }
}

}  // namespace
