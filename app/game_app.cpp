#include "app/game_app.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/autoplay/autoplay.h"
#include "app/desktop/desktop_frontend.h"
#include "app/game_types.h"
#include "app/headless/headless_frontend.h"
#include "app/input_script.h"
#include "app/platform/platform.h"
#include "app/save_schedule.h"
#include "app/startup_watch.h"
#include "app/wall_clock.h"
#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/engine_types.h"
#include "engine/scene/world.h"
#include "frame/saved_game.h"

namespace app {

namespace fs = std::filesystem;

std::string shippedContentDir() {
    if (const char* env = std::getenv("DRIFTWOOD_CONTENT"); env && *env) return env;
    return DRIFTWOOD_SHIPPED_CONTENT;
}

void registerAllTypes() {
    engine::registerEngineTypes();
    registerGameTypes();
}

namespace {

std::string fixed2(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v;
    return s.str();
}

// Resident memory of this process in KiB (0 when the system does not say).
int64_t residentKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long pages = 0, resident = 0;
    const bool ok = std::fscanf(f, "%lld %lld", &pages, &resident) == 2;
    std::fclose(f);
    return ok ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// With DRIFTWOOD_TRACE_MEMORY=1, each game minute (unscaled, as --seconds counts) the trace notes
// the resident memory, which soak runs watch for growth. Off by default: it differs between runs,
// and the trace of a seed is otherwise the same to the byte.
bool traceMemoryWanted() {
    const char* memoryEnv = std::getenv("DRIFTWOOD_TRACE_MEMORY");
    return memoryEnv && std::string(memoryEnv) == "1";
}

nlohmann::json makeReport(engine::World& world, int64_t frames, const Frontend& frontend,
                          const StartupWatch& startup) {
    nlohmann::json report;
    report["frames"] = frames;
    report["game_seconds"] = world.time().time;
    report["scene"] = world.activeSceneName();
    engine::RunReport::get().fillJson(report, world);
    // Figures of the machine, not of the game: they differ from run to run.
    startup.addTo(report);
    report["peak_rss_kb"] = peakResidentKb();
    frontend.fillReport(report);
    return report;
}

bool writeReport(const std::string& file, const nlohmann::json& report, std::ostream& err) {
    // Same rule as saves: write a new file and rename it into place.
    fs::path path(file);
    fs::path temp = path;
    temp += ".tmp";
    std::error_code dirError;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), dirError);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            err << "driftwood: cannot write the report " << file << "\n";
            return false;
        }
        out << report.dump(2) << "\n";
        if (!out.flush()) {
            err << "driftwood: cannot write the report " << file << "\n";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        err << "driftwood: cannot write the report " << file << ": " << ec.message() << "\n";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

/// The game's own time per frame (update and draw submission, without the wait for the display),
/// in 0.1 ms buckets up to 100 ms: the report's `frame_ms` (average and 95th percentile).
class FrameTimes {
  public:
    void add(double ms) {
        sum_ += ms;
        ++count_;
        const auto bucket = static_cast<size_t>(ms * 10.0);
        ++buckets_[bucket < kBuckets ? bucket : kBuckets - 1];
    }
    void addTo(nlohmann::json& report) const {
        if (count_ == 0) return;
        const int64_t rank = (count_ * 95 + 99) / 100;  // the 95th percentile's place, from 1
        int64_t seen = 0;
        size_t b = 0;
        while (b + 1 < kBuckets && (seen += buckets_[b]) < rank) ++b;
        report["frame_ms"] = {{"avg", sum_ / double(count_)}, {"p95", double(b + 1) / 10.0}};
    }

  private:
    static constexpr size_t kBuckets = 1000;
    std::array<int64_t, kBuckets> buckets_{};
    double sum_ = 0;
    int64_t count_ = 0;
};

/// Everything a run holds from its first frame to the quit. It lives on the heap: in the
/// browser the frames run after runGame has returned.
struct Session {
    Session(const Options& o, std::ostream& out, std::ostream& err,
            StartupWatch::Clock::time_point launch)
        : options(o), out(out), err(err), startup(launch) {}

    Options options;
    std::ostream& out;
    std::ostream& err;
    engine::ContentLibrary content;
    InputScript script;
    std::unique_ptr<Frontend> frontend;
    std::optional<Autoplay> autoplay;
    engine::Services services;
    engine::PreferenceStore prefs;
    std::optional<GameClock> clock;
    std::unique_ptr<engine::World> world;
    StartupWatch startup;
    int64_t frames = 0;
    float seconds = 0;
    int exitCode = 0;
    const bool traceMemory = traceMemoryWanted();
    int64_t memoryMinute = 0;
    SaveSchedule saves;
    FrameTimes frameTimes;

    bool frame() {
        if (options.frames && frames >= *options.frames) return false;
        if (options.seconds && world->time().unscaledTime + 1e-9 >= *options.seconds) return false;
        if (world->quitRequested()) return false;
        if (!frontend->beginFrame(*world, seconds)) return false;
        const auto workStart = std::chrono::steady_clock::now();
        world->step(seconds);
        ++frames;
        saves.afterFrame(world->time().unscaledTime, prefs, &frame::Variables::SaveRunning);
        if (traceMemory && world->time().unscaledTime + 1e-9 >= double(memoryMinute + 1) * 60.0) {
            ++memoryMinute;
            engine::traceEvent("memory", [&] {
                return nlohmann::json{{"minute", memoryMinute}, {"rss_kb", residentKb()}};
            });
        }
        frontend->endFrame(*world);
        frameTimes.add(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart)
                .count());
        startup.afterFrame(*world);
        return true;
    }

    void finish() {
        world->applicationQuit();
        prefs.save();
        engine::Trace::get().close();
        const bool timed = options.frames || options.seconds;
        if (!options.reportFile.empty() || timed) {
            nlohmann::json report = makeReport(*world, frames, *frontend, startup);
            frameTimes.addTo(report);
            if (!options.reportFile.empty()) writeReport(options.reportFile, report, err);
            if (timed) platform::runReported(report.dump(2));
        }
        if (options.headless) {
            std::string extra = engine::RunReport::get().summary(*world);
            out << "driftwood: frames=" << frames << " game_seconds=" << fixed2(world->time().time)
                << " scene=" << world->activeSceneName() << (extra.empty() ? "" : " ") << extra
                << "\n";
        }
        world.reset();
        // A script that could not be played to its end is bad input, like a malformed one.
        if (const ScriptPlayer* player = frontend->scriptPlayer(); player && player->failed())
            exitCode = 2;
        // In the browser the page keeps showing the last frame (a test reads it after the
        // run), so the window stays; the desktop closes it.
        if (platform::framesBlock()) frontend->shutdown();
    }
};

/// The session whose frames are running (for the platform's pause path).
Session* runningSession = nullptr;
/// The demo player named in the report while one plays.
const Autoplay* reportedAutoplay = nullptr;
/// The exit code of the last finished session.
int finishedExitCode = 0;

}  // namespace

void setApplicationPaused(bool paused) {
    if (Session* s = runningSession; s && s->world) s->frontend->setPaused(*s->world, paused);
}

void pressBack() {
    if (Session* s = runningSession; s && s->world) s->frontend->pressBack();
}

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    if (options.version) {
        out << versionLine() << "\n";
        return 0;
    }
    // A player's window (or page) shows warnings and errors only; headless runs are read by
    // tests and tools and keep every line.
    struct LogLevelRestore {
        engine::LogLevel previous = engine::log::minimumLevel();
        // In the browser the run goes on after this returns, at its own level.
        ~LogLevelRestore() {
            if (platform::framesBlock()) engine::log::setMinimumLevel(previous);
        }
    } logLevelRestore;
    engine::log::setMinimumLevel(options.headless || options.verbose || options.checkContent
                                     ? engine::LogLevel::Info
                                     : engine::LogLevel::Warning);
    // The launch, for the report's start-up figures.
    const StartupWatch::Clock::time_point launch = StartupWatch::Clock::now();
    // Every folder and file named on the command line, before anything is read or written.
    if (std::string error; !checkOptionPaths(options, error)) {
        err << "driftwood: " << error << "\n";
        return 2;
    }
    auto session = std::make_unique<Session>(options, out, err, launch);
    InputScript& script = session->script;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!script.load(options.inputFile, error)) {
            err << "driftwood: --input " << error << "\n";
            return 2;
        }
    }
    // From the start, so a termination during loading still ends through the quit path.
    installQuitSignals();
    registerAllTypes();
    const std::string contentDir =
        options.contentDir.empty() ? shippedContentDir() : options.contentDir;

    engine::ContentLibrary& content = session->content;
    std::vector<std::string> problems;
    if (options.checkContent) {
        if (content.load(contentDir, problems)) content.validateAll(problems);
        for (auto& p : problems) out << p << "\n";
        if (!problems.empty()) {
            out << problems.size() << " problem" << (problems.size() == 1 ? "" : "s")
                << " in content " << contentDir << "\n";
            return 1;
        }
        out << "content " << contentDir << ": no problems\n";
        return 0;
    }
    if (!content.load(contentDir, problems) || !content.validateAll(problems)) {
        for (auto& p : problems) err << p << "\n";
        err << "driftwood: the content in " << contentDir << " has problems; not starting\n";
        return 1;
    }
    if (content.sceneList().empty()) {
        err << "driftwood: the content's scene list is empty\n";
        return 1;
    }

    if (!options.traceFile.empty()) {
        std::string error;
        if (!engine::Trace::get().open(options.traceFile, error)) {
            err << "driftwood: " << error << "\n";
            return 2;
        }
    }
    // Closes the trace on every early return; a started run closes it in finish().
    struct TraceCloser {
        ~TraceCloser() {
            if (armed) engine::Trace::get().close();
        }
        bool armed = true;
    } traceCloser;

    const InputScript* scriptPtr = options.inputFile.empty() ? nullptr : &script;
    if (options.headless)
        session->frontend = std::make_unique<HeadlessFrontend>(scriptPtr);
    else
        session->frontend = makeDesktopFrontend(options, scriptPtr);
    if (options.autoplay) {
        session->autoplay.emplace(
            options.seed, options.autoplayLine ? Autoplay::Mode::Line : Autoplay::Mode::Full);
        session->frontend->setAutoplay(&*session->autoplay);
    }
    static const bool reportRegistered = [] {
        engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
            if (reportedAutoplay) report["autoplay"] = reportedAutoplay->goal();
        });
        return true;
    }();
    (void)reportRegistered;
    reportedAutoplay = session->autoplay ? &*session->autoplay : nullptr;
    struct AutoplayReportReset {
        ~AutoplayReportReset() {
            if (armed) reportedAutoplay = nullptr;
        }
        bool armed = true;
    } autoplayReportReset;
    engine::Services& services = session->services;
    if (!session->frontend || !session->frontend->init(services)) {
        err << "driftwood: "
            << (session->frontend ? session->frontend->error()
                                  : std::string("this build has no window; use --headless"))
            << "\n";
        return 1;
    }

    const fs::path saveDir =
        options.saveDir.empty() ? fs::path(defaultSaveDir()) : fs::path(options.saveDir);
    engine::PreferenceStore& prefs = session->prefs;
    prefs.savedHook = &platform::saveCompleted;
    prefs.open(saveDir / "driftwood-save.json");
    services.prefs = &prefs;

    engine::Random::seed(options.seed);
    session->world = std::make_unique<engine::World>();
    engine::World& world = *session->world;
    session->clock.emplace(options.now, services.headless);
    session->clock->attach(&world);
    services.clock = &*session->clock;
    world.setServices(&services);
    installEngineSystems(world);
    content.attachTo(world);
    if (!world.loadSceneNow(content.sceneList().front())) {
        err << "driftwood: the first scene could not be loaded\n";
        session->world.reset();
        session->frontend->shutdown();
        return 1;
    }

    // From here the session owns the run; on the desktop the frames run before this returns,
    // in the browser after.
    traceCloser.armed = false;
    autoplayReportReset.armed = false;
    Session* running = session.release();
    runningSession = running;
    platform::runFrames([running] { return running->frame(); },
                        [running] {
                            running->finish();
                            finishedExitCode = running->exitCode;
                            runningSession = nullptr;
                            reportedAutoplay = nullptr;
                            // The browser's window and its last frame stay with the page.
                            if (platform::framesBlock()) delete running;
                        });
    // On the desktop the run has ended by now; in the browser it goes on after this returns.
    return platform::framesBlock() ? finishedExitCode : 0;
}

}  // namespace app
