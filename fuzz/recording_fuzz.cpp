// The recording reader: the input is the text of a --replay file. An accepted recording is then
// fed frame by frame as a replay does (steps, screen, pauses, input, host answers, clock).
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/record/recording.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::scratchDir() / "run.rec.json";
    fuzz::writeFile(file, data, size);
    app::record::Recording recording;
    std::string error;
    if (!app::record::readRecording(file.string(), recording, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line
        return 0;
    }
    app::record::Replayer replayer(recording);
    engine::HeadlessScreen screen;
    screen.w = recording.header.screenWidth;
    screen.h = recording.header.screenHeight;
    double time = 0;
    // Long recordings are fed in part: the reader has checked all of it already.
    const int64_t frames = std::min<int64_t>(recording.frames, 100000);
    for (int64_t f = 0; f < frames; ++f) {
        const float step = replayer.step(f);
        if (!(step >= 0 && step <= 10)) std::abort();
        replayer.frameEvents(f, screen, [](bool) {});
        if (screen.w < 1 || screen.h < 1 || screen.w > 16384 || screen.h > 16384) std::abort();
        engine::ScriptedInput::Consumed input;
        replayer.frameInput(f, input, screen);
        if (!std::isfinite(input.position.x) || !std::isfinite(input.position.y)) std::abort();
        if (input.pressed && !input.held && !input.released) std::abort();
        replayer.hostAnswers(f, [](int callback, int code) {
            if (callback < 0 || code < 0) std::abort();
        });
        time += step;
        if (f % 600 == 0 && !std::isfinite(replayer.clockRead(f, time))) std::abort();
    }
    return 0;
}
