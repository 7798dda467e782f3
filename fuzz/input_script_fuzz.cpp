// The input-script reader: the input is the text of an --input file. An accepted script is then
// played frame by frame into scripted input, as the headless front end does.
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/input_script.h"
#include "engine/platform/headless.h"
#include "engine/scene/world.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::scratchDir() / "input.json";
    fuzz::writeFile(file, data, size);
    app::InputScript script;
    std::string error;
    if (!script.load(file.string(), error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    double last = 0;
    for (const app::InputStep& step : script.steps()) {
        if (!(step.t >= last)) std::abort();  // times never go backwards
        last = step.t;
        if (step.joystick && !(step.joystick->length() <= 1.0001f)) std::abort();
    }

    // Play it: a few frames around every step time, on an empty world (presses find nothing).
    engine::HeadlessScreen screen;
    engine::ScriptedInput input;
    engine::Services services;
    services.screen = &screen;
    services.input = &input;
    engine::World world;
    world.setServices(&services);
    app::ScriptPlayer player(script);
    size_t frames = 0;
    for (const app::InputStep& step : script.steps()) {
        if (++frames > 200) break;
        player.apply(world, step.t, input);
        player.apply(world, step.t + 1.0 / 60.0, input);
    }
    player.apply(world, last + 1.0, input);
    return 0;
}
