/*
 * Answers the platform interface for a desktop: the frame loop runs on the caller's stack, SDL
 * supplies clipboard, locales and OpenGL settings, and hooks that matter only to a browser page do
 * nothing. Background work gets one thread per call and reports through the caller's queue. The
 * sound library should be loaded here before SDL opens it, and its handle released afterwards.
 */
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include "app/platform/platform.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"

namespace app::platform {

void runFrames(std::function<bool()> frame, std::function<void()> finish) {
    while (frame()) {
    }
    finish();
}

bool windowSystemAlwaysThere() {
    return false;
}

namespace {
// ALSA writes each step of a failed device look-up to stderr through its error handler. SDL
// loads the library itself; loading it first lets us swap in a handler that drops those lines.
extern "C" void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void* quietSoundLibrary() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return nullptr;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The setter is looked up by name, so a library that lacks it stays loaded with its own error
    // printing.
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&quietAlsaErrors);
    // dlopen counts its users, so while this handle is open SDL's own load gets the same copy,
    // with the handler still set.
    return alsa;
}

void releaseSoundLibrary(void* handle) {
    if (handle) dlclose(handle);
}

bool framesBlock() {
    return true;
}

bool requestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return false;
}

void saveCompleted(const std::filesystem::path&) {}

void offerRecording(const std::filesystem::path& file) {
    engine::log::warning("the recording is being written into " + file.string() +
                         "; attach it to the bug report");
}

bool hasClipboard() {
    return true;
}

int storageKept() {
    return -1;
}

void copyText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        engine::log::warning(std::string("could not copy to the clipboard: ") + SDL_GetError());
}

std::string pastedText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void runReported(const std::string&) {}

void vibrate(int) {}

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    // SDL ends the array with an entry whose language is null. Language "en" with country "US"
    // gives "en-US", and a missing country leaves just "en".
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string code = l->language;
        if (l->country) code += std::string("-") + l->country;
        out.push_back(std::move(code));
    }
    // The locales come in a single allocation, so one call frees the array and its strings; the
    // codes were copied out above.
    SDL_free(locales);
    return out;
}

void startProgress(float, bool) {}

struct BackgroundWork::Impl {
    std::vector<std::thread> threads;
};

BackgroundWork::BackgroundWork() : impl_(std::make_unique<Impl>()) {}

// Destroying a std::thread that is still joinable ends the program, so the threads are waited for
// first.
BackgroundWork::~BackgroundWork() {
    join();
}

void BackgroundWork::run(std::shared_ptr<engine::MainThreadQueue> queue,
                         std::function<void()> work) {
    // Announced before the thread starts, so the queue already expects the result when run
    // returns, however late the thread gets going.
    if (queue) queue->expect();
    // The thread holds its own share of the queue, which therefore outlives the work even if the
    // caller lets go of it.
    impl_->threads.emplace_back([queue = std::move(queue), work = std::move(work)] {
        work();
        if (queue) queue->fulfil();
    });
}

void BackgroundWork::join() {
    for (auto& t : impl_->threads)
        if (t.joinable()) t.join();
    impl_->threads.clear();
}

}  // namespace app::platform
