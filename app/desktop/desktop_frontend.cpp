/*
 * Runs the game in an SDL2 window: it opens the window and the OpenGL context, feeds the input,
 * draws each frame and releases everything at the end. init must succeed before beginFrame and
 * endFrame are called in turn; the first polls events and works out the time step, the second
 * draws and swaps. Mouse, fingers, a script and the demo player write to one shared ScriptedInput,
 * in drawable pixels. Scene and interface are gathered in one reused frame_, which the renderer
 * then draws. Two free functions find which window systems can be reached and word the message
 * when none can.
 */
#include "app/desktop/desktop_frontend.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/art/sprites.h"
#include "app/autoplay/autoplay.h"
#include "app/desktop/desktop_audio.h"
#include "app/desktop/desktop_interface.h"
#include "app/desktop/touch_pointer.h"
#include "app/gl/gl_renderer.h"
#include "app/gl/screenshot.h"
#include "app/headless/headless_frontend.h"
#include "app/host/standin_host.h"
#include "app/platform/platform.h"
#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/render/render_components.h"
#include "engine/render/render_frame.h"
#include "engine/scene/world.h"

namespace app {

namespace {

// Reports the window's size in drawable pixels, the unit the input uses too. Until init has set
// `window` it answers with the default 720 x 1280.
class DesktopScreen : public engine::Screen {
  public:
    SDL_Window* window = nullptr;
    int width() const override {
        int w = 720, h = 1280;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        return w;
    }
    int height() const override {
        int w = 720, h = 1280;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        return h;
    }
    float dpi() const override {
        // 96 is the answer without a window, and is set again after a failed query so that nothing
        // the call left behind is used.
        float ddpi = 96.0f;
        if (window &&
            SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) != 0)
            ddpi = 96.0f;
        return ddpi;
    }
    engine::SafeArea safeArea() const override { return {0, 0, float(width()), float(height())}; }
};

class DesktopVibration : public engine::Vibration {
  public:
    void vibrate(int milliseconds) override {
        engine::log::info("vibrate " + std::to_string(milliseconds) + " ms");
        platform::vibrate(milliseconds);
    }
};

/// Opening links is a phone feature; on the desktop nothing happens.
class DesktopLinks : public engine::LinkOpener {
  public:
    void open(const std::string&) override {}
};

class DesktopFrontend : public Frontend {
  public:
    DesktopFrontend(const Options& options, const InputScript* script)
        : options_(options), script_(script) {
        // player_ holds a value exactly when script_ is not null; beginFrame relies on this when
        // it tests script_ and then uses player_.
        if (script_) player_.emplace(*script_);
    }
    ~DesktopFrontend() override { shutdown(); }

    // Each failure puts its reason in error_ and returns false at once. What was already made
    // stays in the members, and shutdown(), which the destructor also calls, releases just those
    // parts.
    bool init(engine::Services& services) override {
        // Only the window systems that are there: SDL would otherwise fall back to drawing
        // off screen, and the game would run with no window at all.
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        // An explicit driver choice is left to SDL, and so is a platform that needs no search; the
        // search below is skipped for both.
        const bool ownChoice = (chosen && *chosen) || platform::windowSystemAlwaysThere();
        if (!ownChoice) {
            const auto env = [](const char* name) -> const char* { return std::getenv(name); };
            const std::string drivers = reachableVideoDrivers(env);
            if (drivers.empty()) {
                error_ = noDisplayMessage("neither DISPLAY nor a Wayland socket is set");
                return false;
            }
            // The hint must be set before SDL_Init, which picks the driver. With "x11,wayland" SDL
            // tries X11 first.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        }
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            const char* display = std::getenv("DISPLAY");
            // The text is built before SDL_Quit, while SDL_GetError still holds the cause.
            // `chosen` can be null even with ownChoice true, when the platform decided it, so it
            // is tested again.
            error_ =
                ownChoice
                    ? std::string("cannot start the window system") +
                          (chosen && *chosen ? std::string(" SDL_VIDEODRIVER=") + chosen
                                             : std::string()) +
                          ": " + SDL_GetError()
                    : noDisplayMessage(std::string("cannot reach the display") +
                                       (display && *display ? std::string(" DISPLAY=") + display
                                                            : std::string()) +
                                       ": " + SDL_GetError());
            // What SDL started on the way (its D-Bus connection) is released.
            SDL_Quit();
            // sdlStarted_ is still false here, so shutdown() does not call SDL_Quit a second time.
            return false;
        }
        sdlStarted_ = true;
        // The context settings come before SDL_CreateWindow because SDL chooses the window's pixel
        // format from them. The result also selects the renderer's mode and the wording of the
        // context error.
        const bool gles = platform::requestGlContext();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // Both sides must be positive: 800 x 0 counts as no size given and opens the default 720 x
        // 1280.
        const bool sized = options_.windowWidth > 0 && options_.windowHeight > 0;
        window_ = SDL_CreateWindow(
            "Driftwood Isle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            sized ? options_.windowWidth : kWidth, sized ? options_.windowHeight : kHeight,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // Only the default size has a fallback, 450 x 800, which keeps the 9:16 shape. A size
        // asked for in the options fails with an error instead of quietly becoming another.
        if (!window_ && !sized) {
            // Small screens: fall back to a window that fits.
            window_ = SDL_CreateWindow(
                "Driftwood Isle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        }
        if (!window_) {
            error_ = std::string("cannot open a window: ") + SDL_GetError() +
                     "; use --headless to run without one";
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error_ = std::string(gles ? "cannot create an OpenGL ES 3.0 context: "
                                      : "cannot create an OpenGL 3.3 context: ") +
                     SDL_GetError();
            return false;
        }
        // Normal play waits for the display's refresh; screenshot runs do not, as their time step
        // is fixed and waiting would only slow them.
        SDL_GL_SetSwapInterval(options_.screenshotFile.empty() ? 1 : 0);
        screen_.window = window_;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        gl::RendererOptions rendererOptions;
        rendererOptions.gles = gles;
        renderer_.emplace(rendererOptions);
        if (!renderer_->init(w, h)) {
            error_ = "cannot start the renderer: " + renderer_->error();
            return false;
        }
        art::registerSprites(sprites_);
        // The interface gets pointers into this object, the text measurer being part of the
        // renderer, so shutdown() takes them back before it destroys the renderer.
        setInterfaceResources(&sprites_, &renderer_->textMeasurer());
        provideServices(services, screen_, input_, vibration_, links_, bridge_, ads_,
                        engine::RuntimePlatform::Desktop);
        // The result is not checked: a failure here does not stop the game from starting.
        audio_.open();
        // The clock starts after the slow setup, so the first frame's step does not include the
        // loading time.
        last_ = SDL_GetPerformanceCounter();
        // Hover starts where the mouse is, not at the input's resting point.
        if (!autoplay_ && !script_ && !replaying_) {
            int mx = 0, my = 0, ww = 1, wh = 1;
            SDL_GetMouseState(&mx, &my);
            SDL_GetWindowSize(window_, &ww, &wh);
            input_.pointerMove({float(mx) * float(w) / float(std::max(ww, 1)),
                                float(my) * float(h) / float(std::max(wh, 1))});
        }
        return true;
    }

    // Returns false to end the run, on a quit signal or a closed window, and then leaves `seconds`
    // unset. Otherwise the order matters: events first, then the script or demo player, then the
    // input's own beginFrame, then the clock.
    bool beginFrame(engine::World& world, float& seconds) override {
        if (quitSignalled()) return false;
        // Done on the first frame because init is not given a world.
        if (!audioAttached_) {
            audio_.attach(world);
            audioAttached_ = true;
        }
        // Mouse coordinates are in window points; the game works in drawable pixels.
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // On a 720-point-wide window with 1440 drawable pixels, x = 100 becomes 100 * 1440 / 720 =
        // 200. The max with 1 avoids dividing by zero for a window without size.
        const auto pixels = [&](int x, int y) {
            return engine::Vec2{float(x) * float(dw) / float(std::max(ww, 1)),
                                float(y) * float(dh) / float(std::max(wh, 1))};
        };
        // SDL gives finger positions as fractions of the window, so the drawable size is their
        // scale: 0.5 of 1440 is pixel 720. It is set before the events are polled, so this frame's
        // touches use the current size.
        touch_.setScale({float(dw), float(dh)});
        // A script, the demo player or a replay drives the input; the player's own mouse,
        // fingers and keys then do not.
        const bool player = !autoplay_ && !script_ && !replaying_;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_WINDOWEVENT:
                    // Pausing does not depend on `player`, so scripted and replayed runs also
                    // pause when their window loses focus.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                        e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        setPaused(world, true);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                               e.window.event == SDL_WINDOWEVENT_RESTORED) {
                        setPaused(world, false);
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        // The drawable size is asked for again because the event itself carries
                        // window points, which differ from pixels on high-density screens.
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(window_, &w, &h);
                        renderer_->resize(w, h);
                    }
                    break;
                // Escape, and the back key or gesture where the platform delivers one: the
                // top-most window closes (never a quit).
                case SDL_KEYDOWN:
                    // Key repeats are ignored, so holding Escape counts as one press and does not
                    // close a whole stack of windows.
                    if (player && !e.key.repeat &&
                        (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                         e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                         e.key.keysym.sym == SDLK_AC_BACK))
                        input_.pressBack();
                    break;
                // Every edge goes to the input as it comes (the input latches them per frame,
                // so an instant click is never lost). Mouse events that SDL makes up from
                // touches are skipped: the finger events below carry them.
                case SDL_MOUSEBUTTONDOWN:
                    // While a finger is active a real mouse is ignored as well, since both would
                    // move the same single pointer.
                    if (player && e.button.button == SDL_BUTTON_LEFT &&
                        e.button.which != SDL_TOUCH_MOUSEID && !touch_.active())
                        input_.pointerDown(pixels(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (player && e.button.button == SDL_BUTTON_LEFT &&
                        e.button.which != SDL_TOUCH_MOUSEID && !touch_.active())
                        input_.pointerUp(pixels(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (player && e.motion.which != SDL_TOUCH_MOUSEID && !touch_.active())
                        input_.pointerMove(pixels(e.motion.x, e.motion.y));
                    break;
                // Fingers drive the pointer (see TouchPointer: the first one down leads).
                case SDL_FINGERDOWN:
                    if (player) touch_.down(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                    break;
                case SDL_FINGERMOTION:
                    if (player) touch_.move(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                    break;
                case SDL_FINGERUP:
                    if (player) touch_.up(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                    break;
                default:
                    break;
            }
        }
        // The demo player wins over a script when both are set. In a replay without either,
        // nothing is written to the input here.
        if (autoplay_) {
            autoplay_->apply(world, input_);
        } else if (script_) {
            player_->apply(world, world.time().time, input_);
        }
        // Comes after every source above, so that what they set belongs to the frame about to run.
        input_.beginFrame();

        uint64_t now = SDL_GetPerformanceCounter();
        // Ticks become seconds in floating point, as whole-number division would give 0 for any
        // frame under a second. With 10,000,000 ticks per second, a difference of 166,667 is about
        // 0.0167 s, which step_ turns into the step to use.
        seconds = step_.next(double(now - last_) / double(SDL_GetPerformanceFrequency()));
        last_ = now;
        // Screenshot runs render a fixed sequence of frames: step them at a steady 60 Hz.
        if (!options_.screenshotFile.empty()) seconds = 1.0f / 60.0f;
        return true;
    }

    void endFrame(engine::World& world) override {
        draw(world);
        ++frames_;
        // frames_ is already counted up, so with a limit of 3 the third frame is the one written.
        // The pixels are read before the swap, because the back buffer's content is undefined
        // after it.
        if (!options_.screenshotFile.empty() && options_.frames && frames_ >= *options_.frames) {
            std::vector<uint8_t> rgba;
            renderer_->readPixels(rgba);
            if (writePngChecked(rgba)) screenshotDone_ = true;
        }
        SDL_GL_SwapWindow(window_);
    }

    // Draws the world again instead of reading what is there, since the last endFrame has swapped
    // the buffer away. It neither swaps nor counts in frames_.
    bool writeScreenshot(engine::World& world) override {
        if (!renderer_ || options_.screenshotFile.empty()) return false;
        draw(world);
        std::vector<uint8_t> rgba;
        renderer_->readPixels(rgba);
        return writePngChecked(rgba);
    }

    const ScriptPlayer* scriptPlayer() const override { return player_ ? &*player_ : nullptr; }
    engine::ScriptedInput* scriptedInput() override { return &input_; }
    StandinHost* standinHost() override { return &bridge_; }

    // Follows the same rule as the keys in beginFrame: a driven run takes no back press from
    // outside.
    void pressBack() override {
        if (!autoplay_ && !script_ && !replaying_) input_.pressBack();
    }

    // May run twice, once by call and once from the destructor: each handle is cleared after its
    // release. The order is the reverse of init's, with sound stopped first and SDL itself last.
    void shutdown() override {
        audio_.close();
        setInterfaceResources(nullptr, nullptr);
        // The renderer's objects go while their context is still current.
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (sdlStarted_) SDL_Quit();
        sdlStarted_ = false;
    }

    /// `render`: what the renderer sent per frame, averaged over the frames drawn.
    void fillReport(nlohmann::json& report) const override {
        // shutdown() empties renderer_, so the report has to be filled before it; afterwards no
        // "render" entry is added.
        if (!renderer_) return;
        const gl::RenderStats& sum = renderer_->totals();
        // At least 1, so a run that drew nothing reports zeros instead of dividing by zero. For
        // example, 3000 draw calls over 60 frames give 50.
        const double frames = double(std::max<int64_t>(renderer_->framesDrawn(), 1));
        report["render"] = {{"frames", renderer_->framesDrawn()},
                            {"draw_calls", double(sum.drawCalls) / frames},
                            {"instances", double(sum.instances) / frames},
                            {"triangles", double(sum.triangles) / frames},
                            {"ui_quads", double(sum.uiQuads) / frames},
                            {"culled", double(sum.culled + collectionCulled_) / frames}};
    }

  private:
    // Shared by endFrame and writeScreenshot. The interface is added after the scene step, which
    // may start frame_ afresh, and so it is still drawn in a world without a render system.
    void draw(engine::World& world) {
        int w = renderer_->width(), h = renderer_->height();
        if (auto* rs = world.system<engine::RenderSystem>()) {
            // A height of zero would break the division, so the default shape, 720 / 1280 =
            // 0.5625, stands in.
            rs->collect(frame_, h > 0 ? float(w) / float(h) : 720.0f / 1280.0f);
            // Added up at each draw because the system reports just its last collection;
            // fillReport adds the sum to the renderer's own count.
            collectionCulled_ += int64_t(rs->culledLastFrame());
        } else {
            // frame_ is kept between frames, so without this the previous content would be drawn
            // again.
            frame_.clear();
        }
        drawInterface(world, frame_.ui);
        renderer_->draw(frame_, sprites_);
    }

    // Callers read `rgba` from the renderer just before, so its current width and height match the
    // data; a resize happens only in beginFrame.
    bool writePngChecked(const std::vector<uint8_t>& rgba) {
        if (!gl::writePng(options_.screenshotFile, renderer_->width(), renderer_->height(), rgba)) {
            engine::log::error("cannot write the screenshot " + options_.screenshotFile);
            return false;
        }
        engine::log::info("screenshot written to " + options_.screenshotFile);
        return true;
    }

    static constexpr int kWidth = 720, kHeight = 1280;
    /// Meshes the scene's collection left out (unseen, casting nothing in view), over the run.
    int64_t collectionCulled_ = 0;
    Options options_;
    const InputScript* script_;
    std::optional<ScriptPlayer> player_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlStarted_ = false;
    engine::ScriptedInput input_;
    // Must stay below input_: members are built in the order they are declared, and this one is
    // built from input_.
    TouchPointer touch_{input_};
    bool audioAttached_ = false;
    bool screenshotDone_ = false;
    // The performance counter at the previous frame, in ticks, not seconds.
    uint64_t last_ = 0;
    FrameStep step_;
    // Counts endFrame calls; the extra draw in writeScreenshot is left out, though the renderer's
    // own count is separate.
    int64_t frames_ = 0;
    DesktopScreen screen_;
    DesktopVibration vibration_;
    DesktopLinks links_;
    StandinHost bridge_{StandinHost::Mode::Overlay};
    engine::HeadlessAds ads_;
    // Optional because it can be built only once the OpenGL context exists, and must be destroyed
    // before that context is.
    std::optional<gl::GlRenderer> renderer_;
    engine::render::SpriteRegistry sprites_;
    engine::render::RenderFrame frame_;
    DesktopAudio audio_;
};

}  // namespace

// The only way to get the class above from outside. The options are copied; the script is kept as
// a pointer, null meaning no script.
std::unique_ptr<Frontend> makeDesktopFrontend(const Options& options, const InputScript* script) {
    return std::make_unique<DesktopFrontend>(options, script);
}

// Returns a comma-separated list in order of preference, or an empty string when nothing can be
// reached. DISPLAY=:0 alone gives "x11"; with a Wayland socket as well it gives "x11,wayland". The
// environment comes in as a function, so callers can supply their own values.
std::string reachableVideoDrivers(const std::function<const char*(const char*)>& env) {
    // Treats a variable that is set but empty like one that is not set.
    auto set = [&](const char* name) {
        const char* value = env(name);
        return value && *value ? std::string(value) : std::string();
    };
    // A driver named by the user is returned as it is, without checking the displays. init asks
    // only when this variable is empty, so it does not take this path.
    if (std::string chosen = set("SDL_VIDEODRIVER"); !chosen.empty()) return chosen;
    std::string drivers;
    if (!set("DISPLAY").empty()) drivers = "x11";
    // A Wayland client connects to $WAYLAND_DISPLAY (default "wayland-0") in $XDG_RUNTIME_DIR,
    // or is handed a connected socket in WAYLAND_SOCKET.
    bool wayland = !set("WAYLAND_SOCKET").empty();
    // A socket handed over in WAYLAND_SOCKET is already open and has no path to check, so the file
    // test is skipped.
    if (!wayland) {
        std::string socket = set("WAYLAND_DISPLAY");
        if (socket.empty()) socket = "wayland-0";
        // An absolute path is used as it is. Otherwise "wayland-0" with a runtime directory of
        // /run/user/1000 becomes /run/user/1000/wayland-0; without a runtime directory the path is
        // emptied, which means no Wayland.
        if (socket[0] != '/') {
            const std::string runtime = set("XDG_RUNTIME_DIR");
            socket = runtime.empty() ? std::string() : runtime + "/" + socket;
        }
        struct stat st {};
        // The path must exist and be a socket; a missing entry or an ordinary file of that name
        // does not count.
        wayland = !socket.empty() && ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    if (wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Shared by init's two failures, nothing to connect to and a display that does not answer, so both
// end with the same advice.
std::string noDisplayMessage(const std::string& why) {
    return "no display to open the game window on (" + why +
           "); run it with --headless, or under a virtual display: xvfb-run -a driftwood "
           "[options]";
}

}  // namespace app
