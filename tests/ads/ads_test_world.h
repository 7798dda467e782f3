// A world with headless services for the ads tests, and a capture of the console output.
#pragma once

#include <iostream>
#include <sstream>

#include "engine/platform/headless.h"
#include "engine/scene/world.h"

namespace adstest {

constexpr float kFrame = 1.0f / 60.0f;

struct AdsWorld {
    engine::HeadlessScreen screen;
    engine::Services services;
    engine::World world;
    AdsWorld() {
        services.screen = &screen;
        world.setServices(&services);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
};

/// Collects what is written to std::cout while alive.
struct ConsoleCapture {
    std::ostringstream text;
    std::streambuf* previous;
    ConsoleCapture() : previous(std::cout.rdbuf(text.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(previous); }
    std::string str() const { return text.str(); }
};

}  // namespace adstest
