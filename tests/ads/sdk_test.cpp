/*
 * Tests the ad calls from the host's side of the native bridge: the class and method each call
 * names, the callback object it may carry, and how a result code sent to that object turns into an
 * AdState. The fixture puts a recording bridge into the world's services; a test makes a call,
 * takes the callback object from the record and plays the host by calling onResult on it. Results
 * wait for a world step before the game's function hears them. Trace and std::cout belong to the
 * whole process, so the tests that use them restore them.
 */
#include "ads/sdk.h"

#include <gtest/gtest.h>

#include <thread>

#include "ads_test_world.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

using Pelko::AdState;
using Pelko::NativeCallback;
using Pelko::Sdk;

namespace {

/// Records every native call with the callback object it carried.
class RecordingBridge : public engine::NativeBridge {
  public:
    struct Call {
        std::string className, method;
        std::shared_ptr<engine::NativeObject> callback;
    };
    // Kept in call order. The shared pointers keep the callback objects alive, so a test can
    // answer a call long after it was made.
    std::vector<Call> calls;
    bool callStatic(const std::string& className, const std::string& method,
                    const std::vector<std::string>& args) override {
        EXPECT_TRUE(args.empty());
        calls.push_back({className, method, nullptr});
        return true;
    }
    bool callStatic(const std::string& className, const std::string& method,
                    std::shared_ptr<engine::NativeObject> callback) override {
        calls.push_back({className, method, std::move(callback)});
        return true;
    }
};

struct SdkTest : ::testing::Test {
    adstest::AdsWorld w;
    RecordingBridge bridge;
    std::vector<AdState> received;
    // Sdk functions take no world, so the bridge they use has to be in the services before a test
    // body runs. The services hold a plain pointer to it.
    SdkTest() { w.services.nativeBridge = &bridge; }
    Pelko::AdCallback recorder() {
        return [this](AdState s) { received.push_back(s); };
    }
};

TEST_F(SdkTest, EveryOperationIsOneNativeCallOfTheHostClass) {
    struct Case {
        std::function<void(Pelko::AdCallback)> op;
        const char* method;
        // carriesCallback says an object goes with the native call; keepsCallback says that object
        // holds a function of the game. showBanner() without an argument still sends an object,
        // but with an empty callbackAction: true, false.
        bool carriesCallback;
        bool keepsCallback;
    };
    const Case cases[] = {
        {[](Pelko::AdCallback) { Sdk::showBanner(); }, "showBanner", true, false},
        {[](Pelko::AdCallback c) { Sdk::showBanner(c); }, "showBanner", true, true},
        {[](Pelko::AdCallback) { Sdk::hideBanner(); }, "hideBanner", false, false},
        {[](Pelko::AdCallback) { Sdk::showInter(); }, "showInter", true, false},
        {[](Pelko::AdCallback c) { Sdk::showInter(c); }, "showInter", true, true},
        {[](Pelko::AdCallback) { Sdk::hideInter(); }, "hideInter", false, false},
        {[](Pelko::AdCallback) { Sdk::showInterVideo(); }, "showInterVideo", true, false},
        {[](Pelko::AdCallback c) { Sdk::showInterVideo(c); }, "showInterVideo", true, true},
        {[](Pelko::AdCallback c) { Sdk::showVideo(c); }, "showVideo", true, true},
        {[](Pelko::AdCallback) { Sdk::showMoreGame(); }, "jumpLeisureSubject", false, false},
        {[](Pelko::AdCallback) { Sdk::showPrivacy(); }, "showPrivacy", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Emptied for each row, so the size of 1 below counts this operation alone.
        bridge.calls.clear();
        c.op(recorder());
        ASSERT_EQ(bridge.calls.size(), 1u);
        EXPECT_EQ(bridge.calls[0].className, "com.pelko.mini_game.JSBridge");
        EXPECT_EQ(bridge.calls[0].method, c.method);
        ASSERT_EQ(bridge.calls[0].callback != nullptr, c.carriesCallback);
        if (!c.carriesCallback) continue;
        auto* cb = dynamic_cast<NativeCallback*>(bridge.calls[0].callback.get());
        ASSERT_NE(cb, nullptr);
        EXPECT_EQ(cb->interfaceName(), "com.pelko.Interface.NativeCallback");
        EXPECT_EQ(bool(cb->callbackAction), c.keepsCallback);
    }
    // Each call hands over a fresh callback object.
    Sdk::showVideo(recorder());
    Sdk::showVideo(recorder());
    // The record still holds both objects, so their addresses differ only if two were really made;
    // a freed one cannot have been reused.
    EXPECT_NE(bridge.calls[bridge.calls.size() - 1].callback,
              bridge.calls[bridge.calls.size() - 2].callback);
}

TEST_F(SdkTest, ResultCodesBecomeStatesOnTheNextFrameWithTheConsoleLine) {
    struct Case {
        std::vector<int> codes;
        std::vector<AdState> states;
        std::string console;
    };
    // Codes 0 to 4 map to ERROR, SUCC, SHOW, CLOSE and CLICK. 7 and -1 have no state: they reach
    // the console but not the game's function.
    const Case cases[] = {
        {{1}, {AdState::SUCC}, ">>>>>>>>>>>>>>>>>>1\n"},
        {{7}, {}, ">>>>>>>>>>>>>>>>>>7\n"},
        {{-1}, {}, ">>>>>>>>>>>>>>>>>>-1\n"},
        {{0, 2, 3, 4},
         {AdState::ERROR, AdState::SHOW, AdState::CLOSE, AdState::CLICK},
         ">>>>>>>>>>>>>>>>>>0\n>>>>>>>>>>>>>>>>>>2\n>>>>>>>>>>>>>>>>>>3\n>>>>>>>>>>>>>>>>>>4\n"},
        // Duplicates are forwarded: a host reporting SUCC twice rewards twice.
        {{1, 1}, {AdState::SUCC, AdState::SUCC}, ">>>>>>>>>>>>>>>>>>1\n>>>>>>>>>>>>>>>>>>1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console);
        received.clear();
        Sdk::showVideo(recorder());
        auto callback = bridge.calls.back().callback;
        // Starts after showVideo, so the text holds only what the results print, and ends with the
        // loop body, which gives std::cout back before the next row.
        adstest::ConsoleCapture console;
        for (int code : c.codes) callback->onResult(code);
        EXPECT_TRUE(received.empty()) << "delivered before the next frame";
        EXPECT_EQ(console.str(), "");
        // One step delivers all codes waiting from this row, in the order they were sent.
        w.frames(1);
        EXPECT_EQ(received, c.states);
        EXPECT_EQ(console.str(), c.console);
    }
}

TEST_F(SdkTest, AnEmptyCallbackHearsNothingAndLogsNothing) {
    engine::Trace::get().openInMemory();
    Sdk::showBanner();
    adstest::ConsoleCapture console;
    // Code 2 would be SHOW for a callback with a function; here the object exists but its function
    // is empty, so neither a console line nor a trace event may appear.
    bridge.calls.back().callback->onResult(2);
    w.frames(2);
    EXPECT_EQ(console.str(), "");
    EXPECT_TRUE(engine::Trace::get().events().empty());
    engine::Trace::get().close();
}

TEST_F(SdkTest, AResultFromAnotherThreadRunsOnTheMainThreadAtTheNextStepAndIsTraced) {
    engine::Trace::get().openInMemory();
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    Sdk::showVideo([&](AdState s) {
        received.push_back(s);
        threads.push_back(std::this_thread::get_id());
    });
    auto callback = bridge.calls.back().callback;
    // Three steps first, so that delivery falls in the fourth, which is the frame number expected
    // in the trace.
    w.frames(3);
    adstest::ConsoleCapture console;
    std::thread host([callback] {
        callback->onResult(2);
        callback->onResult(9);
        callback->onResult(1);
    });
    // Joining first means all three codes have been sent before the step, and leaves the main
    // thread alone with the vectors it reads.
    host.join();
    EXPECT_TRUE(received.empty());
    w.frames(1);
    EXPECT_EQ(received, (std::vector<AdState>{AdState::SHOW, AdState::SUCC}));
    for (auto id : threads) EXPECT_EQ(id, mainThread);
    const auto& events = engine::Trace::get().events();
    // Three codes were sent but two events are expected: the unknown 9 leaves no trace and does
    // not hold up the 1 behind it.
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i]["ev"], "host");
        EXPECT_EQ(events[i]["frame"], 4);
    }
    EXPECT_EQ(events[0]["code"], 2);
    EXPECT_EQ(events[1]["code"], 1);
    engine::Trace::get().close();
}

TEST_F(SdkTest, ACallThePlatformCannotMakeIsAnErrorLine) {
    engine::NullNativeBridge none;
    w.services.nativeBridge = &none;
    engine::LogCapture log;
    // One call with a callback and one without, so both forms of callStatic are refused; each adds
    // one error line.
    Sdk::showVideo(recorder());
    Sdk::showPrivacy();
    EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.contains("com.pelko.mini_game.JSBridge.showVideo"));
    EXPECT_EQ(none.calls.size(), 2u);
}

TEST(SdkWithoutWorld, AResultAfterTheWorldIsGoneGoesNowhere) {
    // Both variables live outside the block: the callback object must outlast the world, and the
    // lambda refers to called.
    std::shared_ptr<engine::NativeObject> kept;
    bool called = false;
    {
        adstest::AdsWorld w;
        RecordingBridge bridge;
        w.services.nativeBridge = &bridge;
        Sdk::showVideo([&](AdState) { called = true; });
        kept = bridge.calls.back().callback;
    }
    kept->onResult(1);
    EXPECT_FALSE(called);
}

}  // namespace
