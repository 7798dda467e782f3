#include "app/game_app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "app/autoplay/autoplay.h"
#include "app/desktop/desktop_frontend.h"
#include "app/game_types.h"
#include "app/headless/headless_frontend.h"
#include "app/input_script.h"
#include "engine/content/library.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/run_report.h"
#include "engine/core/trace.h"
#include "engine/engine_types.h"
#include "engine/scene/world.h"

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

bool writeReport(const std::string& file, engine::World& world, int64_t frames, std::ostream& err) {
    nlohmann::json report;
    report["frames"] = frames;
    report["game_seconds"] = world.time().time;
    report["scene"] = world.activeSceneName();
    engine::RunReport::get().fillJson(report, world);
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

}  // namespace

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    // From the start, so a termination during loading still ends through the quit path.
    installQuitSignals();
    registerAllTypes();
    const std::string contentDir =
        options.contentDir.empty() ? shippedContentDir() : options.contentDir;

    engine::ContentLibrary content;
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

    InputScript script;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!script.load(options.inputFile, error)) {
            err << "driftwood: " << error << "\n";
            return 2;
        }
    }

    if (!options.traceFile.empty()) {
        std::string error;
        if (!engine::Trace::get().open(options.traceFile, error)) {
            err << "driftwood: " << error << "\n";
            return 2;
        }
    }
    struct TraceCloser {
        ~TraceCloser() { engine::Trace::get().close(); }
    } traceCloser;

    std::unique_ptr<Frontend> frontend;
    if (options.headless)
        frontend =
            std::make_unique<HeadlessFrontend>(options.inputFile.empty() ? nullptr : &script);
    else
        frontend = makeDesktopFrontend(options, options.inputFile.empty() ? nullptr : &script);
    std::optional<Autoplay> autoplay;
    if (options.autoplay) {
        autoplay.emplace(options.seed);
        frontend->setAutoplay(&*autoplay);
    }
    // The report names the demo player's goal while one plays.
    static const Autoplay* reportedAutoplay = nullptr;
    static const bool reportRegistered = [] {
        engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
            if (reportedAutoplay) report["autoplay"] = reportedAutoplay->goal();
        });
        return true;
    }();
    (void)reportRegistered;
    reportedAutoplay = autoplay ? &*autoplay : nullptr;
    struct AutoplayReportReset {
        ~AutoplayReportReset() { reportedAutoplay = nullptr; }
    } autoplayReportReset;
    engine::Services services;
    if (!frontend || !frontend->init(services)) {
        err << "driftwood: could not open a window (no display?); use --headless to run without "
               "one\n";
        return 1;
    }

    const fs::path saveDir =
        options.saveDir.empty() ? fs::path(defaultSaveDir()) : fs::path(options.saveDir);
    engine::PreferenceStore prefs;
    prefs.open(saveDir / "driftwood-save.json");
    services.prefs = &prefs;

    engine::Random::seed(options.seed);
    int64_t frames = 0;
    {
        engine::World world;
        world.setServices(&services);
        installEngineSystems(world);
        content.attachTo(world);
        if (!world.loadSceneNow(content.sceneList().front())) {
            err << "driftwood: the first scene could not be loaded\n";
            frontend->shutdown();
            return 1;
        }
        float seconds = 0;
        // With DRIFTWOOD_TRACE_MEMORY=1, each game minute (unscaled, as --seconds counts) the
        // trace notes the resident memory, which soak runs watch for growth. Off by default: it
        // differs between runs, and the trace of a seed is otherwise the same to the byte.
        const char* memoryEnv = std::getenv("DRIFTWOOD_TRACE_MEMORY");
        const bool traceMemory = memoryEnv && std::string(memoryEnv) == "1";
        int64_t memoryMinute = 0;
        while (true) {
            if (options.frames && frames >= *options.frames) break;
            if (options.seconds && world.time().unscaledTime + 1e-9 >= *options.seconds) break;
            if (world.quitRequested()) break;
            if (!frontend->beginFrame(world, seconds)) break;
            world.step(seconds);
            ++frames;
            if (traceMemory &&
                world.time().unscaledTime + 1e-9 >= double(memoryMinute + 1) * 60.0) {
                ++memoryMinute;
                engine::traceEvent("memory", [&] {
                    return nlohmann::json{{"minute", memoryMinute}, {"rss_kb", residentKb()}};
                });
            }
            frontend->endFrame(world);
        }
        world.applicationQuit();
        prefs.save();
        engine::Trace::get().close();
        if (!options.reportFile.empty()) writeReport(options.reportFile, world, frames, err);
        if (options.headless) {
            std::string extra = engine::RunReport::get().summary(world);
            out << "driftwood: frames=" << frames << " game_seconds=" << fixed2(world.time().time)
                << " scene=" << world.activeSceneName() << (extra.empty() ? "" : " ") << extra
                << "\n";
        }
    }
    frontend->shutdown();
    return 0;
}

}  // namespace app
