// The shipped island: its walkers, drone, traps and turbines run in the Main scene, and the
// drone is collected by a tap on the screen through the real camera.
#include <cmath>

#include "ambient_test_world.h"
#include "engine/audio/audio_system.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/ui/graphics.h"
#include "frame/idle_data.h"
#include "frame/pref_keys.h"
#include "game/game_types.h"
#include "levels/drone.h"
#include "levels/people_manager.h"
#include "levels/trap_move.h"
#include "levels/turbine_action.h"
#include "ui/window_manager.h"

namespace ambienttest {
namespace {

class ShippedIsland : public testing::Test {
  protected:
    void SetUp() override {
        game::registerTypes();
        w = std::make_unique<AmbientWorld>();
        prefs.open(w->dir / "save.json");
        w->services.prefs = &prefs;
        w->services.vibration = &vibration;
        w->services.links = &links;
        w->services.nativeBridge = &bridge;
        w->services.ads = &ads;
        w->world.addSystem<AudioSystem>(w->world);
        w->world.addSystem<RenderSystem>(w->world);
        Random::seed(3);
        std::vector<std::string> problems;
        ASSERT_TRUE(w->library.load(std::string(DRIFTWOOD_SOURCE_DIR) + "/content", problems))
            << ::testing::PrintToString(problems);
        w->library.attachTo(w->world);
        seed(prefs);
        ASSERT_TRUE(w->world.loadSceneNow("Main"));
    }
    void TearDown() override { Trace::get().close(); }
    /// What the save holds before the island loads.
    virtual void seed(PreferenceStore&) {}

    PreferenceStore prefs;
    RecordingVibration vibration;
    RecordingLinks links;
    NullNativeBridge bridge;
    HeadlessAds ads;
    std::unique_ptr<AmbientWorld> w;
};

TEST_F(ShippedIsland, WalkersDroneTrapsAndTurbinesRun) {
    World& world = w->world;
    w->run(3);
    auto* people = levels::PeopleManager::Instance();
    // The accessor creates an empty manager when the scene has none, so this proves that the
    // instance is the one placed in the scene.
    ASSERT_EQ(people->object(), world.find("Managers/PeopleManager"));
    EXPECT_EQ(people->peopleCount, 10);
    EXPECT_EQ(world.find("Ambient/People")->children().size(), 10u);
    for (auto& walker : people->peopleList) {
        ASSERT_TRUE(walker);
        EXPECT_TRUE(walker->getComponent<NavMeshAgent>()->isOnNavMesh()) << walker->name();
    }

    auto* drone = world.find("Ambient/Drone/Drone")->getComponent<levels::Drone>();
    EXPECT_FALSE(drone->move);
    EXPECT_FALSE(world.find("Ambient/Drone/Drone/Mesh")->activeSelf());

    for (const char* trap : {"Ambient/Cart Trap", "Ambient/Log Trap"}) {
        auto* t = world.find(trap)->getComponent<levels::TrapMove>();
        // The position is copied before time runs, so the distance below is the trap's real travel
        // over half a second.
        const Vec3 before = t->objectToUse->position();
        w->run(0.5f);
        EXPECT_GT(distance(t->objectToUse->position(), before), 0.5f) << trap;
    }

    for (const char* turbine : {"Ambient/Turbine 1", "Ambient/Turbine 2"}) {
        auto* t = world.find(turbine)->getComponent<levels::TurbineAction>();
        // A turbine stands still until it is purchased, so the spin measured below can come from
        // Purchased() alone.
        EXPECT_EQ(t->rigidbody->angularVelocity(), (Vec3{0, 0, 0})) << turbine;
        t->Purchased();
        w->run(3);
        EXPECT_GT(t->rigidbody->angularVelocity().z, 0.5f) << turbine;
        // The speed limit applies to the whole angular velocity, not just z; the small margin
        // absorbs float rounding.
        EXPECT_LE(t->rigidbody->angularVelocity().length(), t->maxAngularVelocity + 1e-3f);
    }
}

TEST_F(ShippedIsland, ATapOnTheFlyingDroneCollectsIt) {
    World& world = w->world;
    // The first tap hands the camera to its play view; let it settle.
    w->frame(kFrame, true, {360, 1100});
    w->frame(kFrame, false);
    w->run(3);
    Trace::get().openInMemory();
    auto* drone = world.find("Ambient/Drone/Drone")->getComponent<levels::Drone>();
    drone->rewardTime = 24.995f;
    bool tapped = false;
    // A pass without a tap plays two frames, the second with the touch released, so the search
    // covers up to 1200 frames.
    for (int f = 0; f < 600 && !tapped; ++f) {
        Camera* camera = Camera::main(world);
        ASSERT_NE(camera, nullptr);
        // The matrices are read again in each pass, since both the drone and the camera may have
        // moved in the last frame.
        const Vec4 clip = camera->projectionMatrix() * camera->viewMatrix() *
                          Vec4{drone->object()->position().x, drone->object()->position().y,
                               drone->object()->position().z, 1};
        // Dividing by w gives coordinates from -1 to 1, which are mapped to a 720 x 1280 screen.
        // Clip y points up and screen y points down, hence the flip: (0.5, 0.5) becomes (540,
        // 320).
        const Vec2 screen{(clip.x / clip.w + 1) * 360, (1 - clip.y / clip.w) * 640};
        // A point behind the camera has w at or below 0 and could still divide into the visible
        // range, so w is tested too. The margins keep the tap away from the screen's edges.
        const bool onScreen = drone->move && clip.w > 0 && screen.x > 80 && screen.x < 640 &&
                              screen.y > 200 && screen.y < 1100;
        w->frame(kFrame, onScreen, screen);
        tapped = onScreen;
        if (!tapped) w->frame(kFrame, false);
    }
    ASSERT_TRUE(tapped) << "the drone never flew over the screen";
    // No frame runs after the tap, so the drone has to stop and hide within the tapped frame
    // itself.
    EXPECT_FALSE(drone->move);
    EXPECT_FALSE(world.find("Ambient/Drone/Drone/Mesh")->activeSelf());
    int collected = 0;
    // Each comparison adds 0 or 1, which counts the matching events; a tap that collected twice
    // would show here.
    for (auto& e : Trace::get().events()) collected += e["ev"] == "drone_collected";
    EXPECT_EQ(collected, 1);
}

// A returning player with money: the HUD shows the saved balance from the island's first frame
// on, at 10 frames a second too, long before the loader lets the income run.
class ShippedIslandWithMoney : public ShippedIsland {
  protected:
    void seed(PreferenceStore& store) override {
        store.setInt(frame::keys::HasPlayed, 1);
        store.setInt(frame::keys::Tutorial, 1);
        store.setFloat(frame::keys::money, 1234.5f);
    }
};

TEST_F(ShippedIslandWithMoney, TheBalanceShowsFromTheFirstFrameAtTenFramesASecond) {
    auto* balance = w->world.find("HUD/MoneyHud/Balance/Amount")->getComponent<engine::ui::Text>();
    auto* windows = ::ui::WindowManager::Instance();
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(windows->data, nullptr);
    char shown[::ui::WindowManager::kMoneyBufferSize];
    for (int frame = 1; frame <= 30; ++frame) {
        w->frame(0.1f);
        // 1234.5 is exact in a float, so the saved value compares with the double without any
        // tolerance.
        ASSERT_GE(windows->data->moneyAmountDouble, 1234.5) << "frame " << frame;
        // Text and amount are compared in the same frame, so a label that lags one frame behind
        // the balance fails.
        ASSERT_EQ(balance->text,
                  ::ui::WindowManager::FormatMoney(windows->data->moneyAmountDouble, shown))
            << "frame " << frame;
    }
    // Thirty frames of 0.1 s make 3 s of play, by which time the balance has to have grown.
    EXPECT_GT(windows->data->moneyAmountDouble, 1234.5) << "the income runs by now";
}

}  // namespace
}  // namespace ambienttest
