// Background scene loads whose activation is held back: the running scene stays until the
// load is allowed to activate, then the new scene replaces it at the end of that frame.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

struct Scenes {
    World world;
    std::map<std::string, std::function<void(World&)>> builders;
    int prepared = 0;
    Scenes() {
        for (const char* name : {"Start", "Main"})
            builders[name] = [name](World& w) { w.createObject(std::string(name) + "Root"); };
        // An unknown name yields an empty function, which is how the world learns that a scene
        // cannot be prepared. The counter goes up for failed lookups too.
        world.setSceneBuilder([this](const std::string& name) -> std::function<void(World&)> {
            ++prepared;
            auto it = builders.find(name);
            return it == builders.end() ? nullptr : it->second;
        });
        // Start is the first of the two loads counted at the end of the first test. prepared then
        // goes back to 0 so that tests count their own lookups.
        EXPECT_TRUE(world.loadSceneNow("Start"));
        prepared = 0;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0f / 60.0f);
    }
};

TEST(AsyncSceneLoad, HeldActivationKeepsTheRunningSceneUntilAllowed) {
    Scenes s;
    auto op = s.world.loadSceneAsync("Main", false);
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    EXPECT_EQ(s.prepared, 0) << "preparing waits for the end of the frame";
    s.frames(1);
    EXPECT_EQ(s.prepared, 1);
    // 0.9 stands for a load that is prepared but not yet active; 1.0 comes with activation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    s.frames(30);
    EXPECT_EQ(s.prepared, 1) << "prepared once";
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(s.world.activeSceneName(), "Start");
    EXPECT_NE(s.world.find("StartRoot"), nullptr);

    op->allowSceneActivation = true;
    EXPECT_EQ(s.world.activeSceneName(), "Start") << "activation happens at the end of a frame";
    s.frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(s.world.activeSceneName(), "Main");
    EXPECT_EQ(s.world.find("StartRoot"), nullptr);
    EXPECT_NE(s.world.find("MainRoot"), nullptr);
    EXPECT_EQ(s.world.sceneLoadCount(), 2);
}

TEST(AsyncSceneLoad, AllowedLoadActivatesTheFrameAfterItIsPrepared) {
    Scenes s;
    // Activation is allowed by default, yet preparing and activating still take one frame each:
    // the first ends with Start running, the second with Main.
    auto op = s.world.loadSceneAsync("Main");
    s.frames(1);
    EXPECT_EQ(s.world.activeSceneName(), "Start");
    s.frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(s.world.activeSceneName(), "Main");
}

TEST(AsyncSceneLoad, AnUnknownSceneFailsAndTheRunningSceneStays) {
    Scenes s;
    LogCapture capture;
    auto op = s.world.loadSceneAsync("Nowhere", false);
    // Activation is held back here, but a failed load does not wait for permission: it is done and
    // failed within these two frames, and Start keeps running.
    s.frames(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(s.world.activeSceneName(), "Start");
    EXPECT_NE(s.world.find("StartRoot"), nullptr);
    EXPECT_TRUE(capture.contains("\"Nowhere\" could not be loaded"));
}

}  // namespace
