#include <SDL2/SDL.h>
#include <emscripten.h>

#include <string_view>

#include "app/platform/platform.h"
#include "engine/core/main_thread_queue.h"

// The page's hooks, when it defines them.
// clang-format off
EM_JS(void, driftwoodCallSaved, (), {
    if (typeof Module.driftwoodSaved === 'function') Module.driftwoodSaved();
});
EM_JS(void, driftwoodCallReport, (const char* text), {
    if (typeof Module.driftwoodReport === 'function') Module.driftwoodReport(UTF8ToString(text));
});
EM_JS(void, driftwoodCallRecording, (const char* file), {
    if (typeof Module.driftwoodRecording === 'function') Module.driftwoodRecording(UTF8ToString(file));
});
EM_JS(void, driftwoodCallSaveCode, (const char* code), {
    if (typeof Module.driftwoodSaveCode === 'function') Module.driftwoodSaveCode(UTF8ToString(code));
});
// The pasted text is kept on the module between the two calls: its size, then its bytes.
EM_JS(int, driftwoodCallPasteSaveCode, (), {
    var text = typeof Module.driftwoodPasteSaveCode === 'function' ? Module.driftwoodPasteSaveCode() : null;
    Module.driftwoodPasted = text ? String(text) : String();
    return lengthBytesUTF8(Module.driftwoodPasted);
});
EM_JS(void, driftwoodCopyPasted, (char* into, int size), {
    stringToUTF8(Module.driftwoodPasted || String(), into, size);
    Module.driftwoodPasted = null;
});
EM_JS(int, driftwoodCallStorageKept, (), {
    var kept = typeof driftwoodPage === 'object' ? driftwoodPage.storageKept : null;
    return kept === true ? 1 : kept === false ? 0 : -1;
});
EM_JS(void, driftwoodCallStartProgress, (float fraction, int tapToStart), {
    if (typeof Module.driftwoodStartProgress === 'function') Module.driftwoodStartProgress(fraction, !!tapToStart);
});
EM_JS(void, driftwoodCallVibrate, (int milliseconds), {
    if (typeof Module.driftwoodVibrate === 'function') Module.driftwoodVibrate(milliseconds);
});
EM_JS(void, driftwoodBrowserLocales, (char* out, int size), {
    var list = navigator.languages && navigator.languages.length ? navigator.languages
                                                                  : [navigator.language || ""];
    stringToUTF8(list.join(','), out, size);
});
// clang-format on

namespace app::platform {

namespace {

struct FrameLoop {
    std::function<bool()> frame;
    std::function<void()> finish;
};

void runOneFrame(void* arg) {
    auto* loop = static_cast<FrameLoop*>(arg);
    if (loop->frame()) return;
    // The last frame: the browser calls no more, the page and its runtime stay (the page reads
    // the run's report after this).
    emscripten_cancel_main_loop();
    loop->finish();
    delete loop;
}

void runTimer(void* arg) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
    (*work)();
}

}  // namespace

void runFrames(std::function<bool()> frame, std::function<void()> finish) {
    auto* loop = new FrameLoop{std::move(frame), std::move(finish)};
    // 0: at the browser's display rate; false: return to the caller, whose stack unwinds.
    emscripten_set_main_loop_arg(runOneFrame, loop, 0, false);
}

bool windowSystemAlwaysThere() {
    return true;
}

void* quietSoundLibrary() {
    return nullptr;
}

void releaseSoundLibrary(void*) {}

bool framesBlock() {
    return false;
}

bool requestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    return true;
}

void saveCompleted(const std::filesystem::path&) {
    driftwoodCallSaved();
}

void offerRecording(const std::filesystem::path& file) {
    driftwoodCallRecording(file.c_str());
}

// The page offers a save code as a download (and on its clipboard) and asks for one to be
// pasted.
bool hasClipboard() {
    return true;
}

int storageKept() {
    return driftwoodCallStorageKept();
}

void copyText(const std::string& text) {
    driftwoodCallSaveCode(text.c_str());
}

std::string pastedText() {
    const int size = driftwoodCallPasteSaveCode();
    std::string text(size_t(size) + 1, '\0');
    driftwoodCopyPasted(text.data(), size + 1);
    text.resize(size_t(size));
    return text;
}

void runReported(const std::string& reportJson) {
    driftwoodCallReport(reportJson.c_str());
}

std::vector<std::string> preferredLocales() {
    char buffer[512] = {};
    driftwoodBrowserLocales(buffer, int(sizeof buffer));
    std::vector<std::string> out;
    std::string_view all(buffer);
    while (!all.empty()) {
        const size_t comma = all.find(',');
        if (comma != 0) out.emplace_back(all.substr(0, comma));
        if (comma == std::string_view::npos) break;
        all.remove_prefix(comma + 1);
    }
    return out;
}

void startProgress(float fraction, bool tapToStart) {
    driftwoodCallStartProgress(fraction, tapToStart ? 1 : 0);
}

void vibrate(int milliseconds) {
    driftwoodCallVibrate(milliseconds);
}

struct BackgroundWork::Impl {};

BackgroundWork::BackgroundWork() = default;

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::run(std::shared_ptr<engine::MainThreadQueue> queue,
                         std::function<void()> work) {
    // Not announced to the queue: a drain cannot wait here, nothing else would run meanwhile.
    (void)queue;
    emscripten_async_call(runTimer, new std::function<void()>(std::move(work)), 0);
}

void BackgroundWork::join() {}

}  // namespace app::platform
