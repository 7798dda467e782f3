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

#include "comfort/interface_texts.h"
#include "app/autoplay/autoplay.h"
#include "app/desktop/desktop_frontend.h"
#include "app/game_types.h"
#include "app/headless/headless_frontend.h"
#include "app/host/standin_host.h"
#include "app/input_script.h"
#include "app/platform/platform.h"
#include "app/record/recording.h"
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
#include "engine/ui/text_table.h"
#include "frame/pref_keys.h"
#include "frame/saved_game.h"
#include "saves/save_code.h"
#include "saves/save_rules.h"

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

/// The wall clock of a recording run: each reading is noted.
class NotedClock : public engine::WallClock {
  public:
    NotedClock(const engine::WallClock& inner, record::Recorder& recorder)
        : inner_(&inner), recorder_(&recorder) {}
    double nowUtc() const override {
        const double now = inner_->nowUtc();
        recorder_->noteClock(now);
        return now;
    }

  private:
    const engine::WallClock* inner_;
    record::Recorder* recorder_;
};

/// The wall clock of a replay: the recorded readings, in order.
class ReplayedClock : public engine::WallClock {
  public:
    ReplayedClock(record::Replayer& replayer, const int64_t& frames)
        : replayer_(&replayer), frames_(&frames) {}
    void attach(const engine::World* world) { world_ = world; }
    double nowUtc() const override {
        return replayer_->clockRead(*frames_, world_ ? double(world_->time().unscaledTime) : 0.0);
    }

  private:
    record::Replayer* replayer_;
    const int64_t* frames_;
    const engine::World* world_ = nullptr;
};

/// "保存录像" in the settings: the recording goes to the player. A replay offers the file it
/// plays, so its settings window is laid out as the recorded run's was (with the row).
class RecordingOffer : public engine::RecordingExport {
  public:
    explicit RecordingOffer(std::filesystem::path file) : file_(std::move(file)) {}
    void save() override { platform::offerRecording(file_); }

  private:
    std::filesystem::path file_;
};

/// Save codes in and out: the clipboard of a window; a headless run (tests, tools) uses the
/// file "save-code.txt" in its save folder in its place.
class SaveCodeTransfer : public engine::SaveTransfer {
  public:
    explicit SaveCodeTransfer(std::filesystem::path file) : file_(std::move(file)) {}
    void offer(const std::string& text) override {
        if (file_.empty()) {
            platform::copyText(text);
            return;
        }
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << text << "\n";
    }
    std::optional<bool> storageKept() const override {
        const int kept = platform::storageKept();
        if (kept < 0) return std::nullopt;
        return kept == 1;
    }
    std::string take() override {
        if (file_.empty()) return platform::pastedText();
        std::ifstream in(file_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path file_;  // empty: the clipboard
};

bool sameInput(const engine::ScriptedInput::Consumed& a, const engine::ScriptedInput::Consumed& b) {
    return a.pressed == b.pressed && a.held == b.held && a.released == b.released &&
           a.back == b.back && a.position.x == b.position.x && a.position.y == b.position.y &&
           a.joystick.has_value() == b.joystick.has_value() &&
           (!a.joystick || (a.joystick->x == b.joystick->x && a.joystick->y == b.joystick->y));
}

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
    float shownStart = -1.0f;
    bool shownPassable = false;
    int64_t frames = 0;
    float seconds = 0;
    int exitCode = 0;
    const bool traceMemory = traceMemoryWanted();
    int64_t memoryMinute = 0;
    SaveSchedule saves;
    FrameTimes frameTimes;
    // --record: the recorder and the clock that notes its readings.
    std::unique_ptr<record::Recorder> recorder;
    std::optional<NotedClock> notedClock;
    std::optional<RecordingOffer> recordingOffer;
    std::optional<SaveCodeTransfer> saveCodeTransfer;
    // --replay: the recording, its feeder, the screen it was played on and its clock.
    std::optional<record::Recording> recording;
    std::optional<record::Replayer> replayer;
    engine::HeadlessScreen replayScreen;
    std::optional<ReplayedClock> replayedClock;
    /// The first frame on which the demo player, playing along, asked for other input than
    /// recorded (-1: none). The recorded input is fed all the same; another build's maths
    /// (the page's) can make the demo player's own sums differ while the game keeps to the
    /// recording.
    int64_t demoDiffersAt = -1;

    bool frame() {
        if (options.frames && frames >= *options.frames) return false;
        if (options.seconds && world->time().unscaledTime + 1e-9 >= *options.seconds) return false;
        if (replayer) {
            if (options.until && world->time().unscaledTime + 1e-9 >= *options.until) return false;
            // The recorded pauses and screen size, as they were when the frame began (after the
            // last frame: a pause on the way to the quit).
            replayer->frameEvents(frames, replayScreen,
                                  [this](bool paused) { frontend->replayPause(*world, paused); });
            if (frames >= replayer->frames()) return false;
        }
        if (world->quitRequested()) return false;
        if (!frontend->beginFrame(*world, seconds)) return false;
        if (engine::ScriptedInput* input = frontend->scriptedInput(); input && recorder) {
            engine::ScriptedInput::Consumed consumed = input->consumed();
            const engine::Screen* screen = services.screen;
            recorder->noteFrame(seconds, consumed, screen->width(), screen->height());
            input->replay(consumed);
        } else if (input && replayer) {
            seconds = replayer->step(frames);
            const engine::ScriptedInput::Consumed own = input->consumed();
            engine::ScriptedInput::Consumed recorded;
            replayer->frameInput(frames, recorded, replayScreen);
            // The demo player plays along (its trace lines are part of the run): what it asks
            // for is what was recorded, as long as the replay keeps to the recording.
            if (autoplay && demoDiffersAt < 0 && !sameInput(own, recorded)) demoDiffersAt = frames;
            input->replay(recorded);
            if (StandinHost* host = frontend->standinHost())
                replayer->hostAnswers(frames, [&](int callback, int code) {
                    if (!host->deliverRecorded(callback, code)) replayer->parted(frames);
                });
        }
        const auto workStart = std::chrono::steady_clock::now();
        world->step(seconds);
        ++frames;
        if (recorder) recorder->setFrame(frames);
        saves.afterFrame(world->time().unscaledTime, prefs, &frame::Variables::SaveRunning);
        if (traceMemory && world->time().unscaledTime + 1e-9 >= double(memoryMinute + 1) * 60.0) {
            ++memoryMinute;
            engine::traceEvent("memory", [&] {
                return nlohmann::json{{"minute", memoryMinute}, {"rss_kb", residentKb()}};
            });
        }
        if (recorder) recorder->afterFrame(world->time().unscaledTime);
        frontend->endFrame(*world);
        frameTimes.add(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart)
                .count());
        startup.afterFrame(*world);
        // The page's loading bar runs on with the start, told only when it moved.
        if (startup.progress() != shownStart || startup.passable() != shownPassable) {
            shownStart = startup.progress();
            shownPassable = startup.passable();
            platform::startProgress(shownStart, shownPassable);
        }
        return true;
    }

    void finish() {
        if (replayer && frames < replayer->frames()) replayer->stopEarly();
        // A replay stopped at a moment (--until, or its end) shows it.
        if (replayer && !options.screenshotFile.empty() && !frontend->writeScreenshot(*world))
            exitCode = 1;
        world->applicationQuit();
        prefs.save();
        if (recorder) recorder->finish(world->time().unscaledTime);
        if (replayer) {
            std::ostringstream line;
            line << "replay: " << frames << " of " << replayer->frames() << " recorded frames ("
                 << fixed2(world->time().unscaledTime) << " game seconds) from "
                 << options.replayFile;
            if (replayer->partedAt() >= 0)
                line << "; the replay parted from the recording at frame " << replayer->partedAt();
            if (demoDiffersAt >= 0)
                line << "; the demo player playing along first asked for other input at frame "
                     << demoDiffersAt << " (the recorded input was fed)";
            if (replayer->partedAt() >= 0)
                engine::log::warning(line.str());
            else
                engine::log::info(line.str());
        }
        engine::Trace::get().close();
        // A replay ends with its recording, like a timed run (the page shows its report).
        const bool timed = options.frames || options.seconds || replayer;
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

void exportSaveCode() {
    Session* s = runningSession;
    if (!s || !s->world || !s->saveCodeTransfer) return;
    frame::Variables::SaveRunning();
    s->saveCodeTransfer->offer(saves::encodeSaveCode(s->prefs));
}

namespace {

// `--export-save FILE` and `--import-save FILE`: a save code out of, or into, the save folder.
int runSaveCode(const Options& options, std::ostream& out, std::ostream& err) {
    const fs::path saveDir =
        options.saveDir.empty() ? fs::path(defaultSaveDir()) : fs::path(options.saveDir);
    const fs::path saveFile = saveDir / "driftwood-save.json";
    if (!options.exportSaveFile.empty()) {
        engine::PreferenceStore store;
        saves::declareSaveRules(store);
        store.open(saveFile);
        if (store.entries().empty()) {
            err << "driftwood: --export-save: no saved game in " << saveDir.string() << "\n";
            return 2;
        }
        const std::string code = saves::encodeSaveCode(store);
        std::ofstream file(options.exportSaveFile, std::ios::binary | std::ios::trunc);
        file << code << "\n";
        if (!file.flush()) {
            err << "driftwood: --export-save " << options.exportSaveFile << ": cannot be written\n";
            return 2;
        }
        const saves::SaveCodeSummary summary = saves::summarize(store);
        out << "save code of level " << summary.level << ", balance " << fixed2(summary.balance)
            << " written to " << options.exportSaveFile << " (" << code.size() << " characters)\n";
        return 0;
    }
    std::ifstream in(options.importSaveFile, std::ios::binary);
    std::stringstream code;
    code << in.rdbuf();
    saves::SaveCodeSummary summary;
    std::string problem;
    if (!saves::installSaveCode(code.str(), saveFile, summary, problem)) {
        err << "driftwood: --import-save " << options.importSaveFile << ": " << problem << "\n";
        return 2;
    }
    out << "imported the save code in " << options.importSaveFile << ": level " << summary.level
        << ", balance " << fixed2(summary.balance) << "; the game it replaced is a backup\n";
    return 0;
}

}  // namespace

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
    if (!options.exportSaveFile.empty() || !options.importSaveFile.empty())
        return runSaveCode(options, out, err);
    // A replay takes the recorded run's options; a bad recording is refused here, before
    // anything is loaded or saved.
    Options effective = options;
    std::optional<record::Recording> recording;
    if (!options.replayFile.empty()) {
        recording.emplace();
        std::string error;
        if (!record::readRecording(options.replayFile, *recording, error)) {
            err << "driftwood: --replay " << options.replayFile << ": " << error << "\n";
            return 2;
        }
        const record::Header& h = recording->header;
        if (h.program != programVersion()) {
            err << "driftwood: --replay " << options.replayFile << ": recorded by version "
                << h.program << " of the program; this is version " << programVersion() << "\n";
            return 2;
        }
        effective.seed = h.seed;
        effective.now = h.now;
        // The start screen holds (or not) as it did.
        if (h.quick)
            ::setenv("DRIFTWOOD_QUICK", "1", 1);
        else
            ::unsetenv("DRIFTWOOD_QUICK");
        effective.autoplay = h.autoplay != "off";
        effective.autoplayLine = h.autoplay == "line";
    }
    auto session = std::make_unique<Session>(effective, out, err, launch);
    if (recording) {
        session->recording = std::move(recording);
        session->replayer.emplace(*session->recording);
    }
    if (!options.recordFile.empty()) {
        session->recorder = std::make_unique<record::Recorder>();
        std::string error;
        if (!session->recorder->open(options.recordFile, error)) {
            err << "driftwood: " << error << "\n";
            return 2;
        }
    }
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

    // The content's digest: a recording names the content it was played on.
    std::string contentDigest;
    if (session->recorder || session->replayer) {
        contentDigest = record::contentDigest(contentDir);
        if (session->replayer && session->recording->header.content != contentDigest) {
            err << "driftwood: --replay " << options.replayFile << ": recorded on content "
                << session->recording->header.content << "; the content in " << contentDir << " is "
                << contentDigest << " (a different game)\n";
            return 2;
        }
    }

    engine::ContentLibrary& content = session->content;
    std::vector<std::string> problems;
    engine::ui::TextTable& texts = engine::ui::TextTable::get();
    if (options.checkContent) {
        if (content.load(contentDir, problems)) content.validateAll(problems);
        if (texts.load(comfort::textFolder(contentDir), problems))
            comfort::checkInterfaceTexts(contentDir, texts, problems);
        for (auto& p : problems) out << p << "\n";
        if (!problems.empty()) {
            out << problems.size() << " problem" << (problems.size() == 1 ? "" : "s")
                << " in content " << contentDir << "\n";
            return 1;
        }
        out << "content " << contentDir << ": no problems\n";
        return 0;
    }
    if (!content.load(contentDir, problems) || !content.validateAll(problems) ||
        !texts.load(comfort::textFolder(contentDir), problems)) {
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
    // A replay's host answers as the recorded run's did, on its platform.
    const record::Header* replayed = session->replayer ? &session->recording->header : nullptr;
    const StandinHost::Mode hostMode = !replayed                     ? StandinHost::Mode::Immediate
                                       : replayed->host == "overlay" ? StandinHost::Mode::Overlay
                                                                     : StandinHost::Mode::Immediate;
    if (options.headless)
        session->frontend = std::make_unique<HeadlessFrontend>(
            scriptPtr, hostMode, replayed ? replayed->platform : engine::RuntimePlatform::Headless);
    else
        session->frontend = makeDesktopFrontend(options, scriptPtr);
    session->frontend->setReplaying(replayed != nullptr);
    if (effective.autoplay) {
        session->autoplay.emplace(
            effective.seed, effective.autoplayLine ? Autoplay::Mode::Line : Autoplay::Mode::Full);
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

    StandinHost* host = session->frontend->standinHost();
    if (replayed) {
        if (host) {
            host->setMode(hostMode);
            host->setReplaying(true);
        }
        services.platform = replayed->platform;
        // The interface is laid out on the recorded screen.
        session->replayScreen.w = replayed->screenWidth;
        session->replayScreen.h = replayed->screenHeight;
        services.screen = &session->replayScreen;
    }
    if (record::Recorder* recorder = session->recorder.get()) {
        if (host)
            host->answerTap = [recorder](int callback, int code) {
                recorder->noteHost(callback, code);
            };
        session->frontend->pauseTap = [recorder](bool paused) { recorder->notePause(paused); };
        session->recordingOffer.emplace(recorder->file());
        services.recording = &*session->recordingOffer;
    } else if (session->replayer) {
        session->recordingOffer.emplace(options.replayFile);
        services.recording = &*session->recordingOffer;
    }

    // A replay without --save-dir plays in a folder of its own, never over the player's save.
    fs::path saveDir =
        options.saveDir.empty() ? fs::path(defaultSaveDir()) : fs::path(options.saveDir);
    if (replayed && options.saveDir.empty()) {
        saveDir = fs::temp_directory_path() / ("driftwood-replay-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(saveDir, ec);
        engine::log::info("replay: the save goes to " + saveDir.string());
    }
    const fs::path saveFile = saveDir / "driftwood-save.json";
    std::optional<std::string> startSave;
    if (replayed) {
        // The recorded run's save as it was at its start.
        std::error_code ec;
        fs::remove(saveFile, ec);
        if (replayed->startSave) {
            std::ofstream file(saveFile, std::ios::binary | std::ios::trunc);
            file << *replayed->startSave;
            if (!file.flush()) {
                err << "driftwood: --replay: cannot write the start save " << saveFile.string()
                    << "\n";
                session->frontend->shutdown();
                return 1;
            }
        }
        if (!session->recording->complete)
            engine::log::warning("replay: " + options.replayFile + " ends at game second " +
                                 fixed2(session->recording->seconds) +
                                 " without its end record (the recorded run was cut off); "
                                 "replaying up to there");
    } else if (session->recorder) {
        if (std::ifstream file(saveFile, std::ios::binary); file) {
            std::stringstream bytes;
            bytes << file.rdbuf();
            startSave = bytes.str();
        }
    }
    if (services.headless)
        session->saveCodeTransfer.emplace(saveDir / "save-code.txt");
    else if (platform::hasClipboard())
        session->saveCodeTransfer.emplace(fs::path());
    if (session->saveCodeTransfer) services.transfer = &*session->saveCodeTransfer;
    engine::PreferenceStore& prefs = session->prefs;
    prefs.savedHook = &platform::saveCompleted;
    saves::declareSaveRules(prefs);
    prefs.open(saveFile);
    services.prefs = &prefs;
    {
        // Headless runs read no system language, so that they play the same everywhere.
        std::string error;
        const std::vector<std::string> locales =
            options.headless ? std::vector<std::string>{} : platform::preferredLocales();
        if (!comfort::chooseLanguage(texts, &prefs, options.language, locales, error)) {
            err << "driftwood: " << error << "\n";
            return 2;
        }
        texts.setTextSize(prefs.getInt(frame::keys::textSize, 0));
    }

    engine::Random::seed(effective.seed);
    session->world = std::make_unique<engine::World>();
    engine::World& world = *session->world;
    session->clock.emplace(effective.now, services.headless);
    session->clock->attach(&world);
    services.clock = &*session->clock;
    if (session->recorder) {
        session->notedClock.emplace(*session->clock, *session->recorder);
        services.clock = &*session->notedClock;
    } else if (session->replayer) {
        session->replayedClock.emplace(*session->replayer, session->frames);
        session->replayedClock->attach(&world);
        services.clock = &*session->replayedClock;
    }
    world.setServices(&services);
    installEngineSystems(world);
    content.attachTo(world);
    if (!world.loadSceneNow(content.sceneList().front())) {
        err << "driftwood: the first scene could not be loaded\n";
        session->world.reset();
        session->frontend->shutdown();
        return 1;
    }

    if (record::Recorder* recorder = session->recorder.get()) {
        record::Header h;
        h.program = programVersion();
        h.content = contentDigest;
        h.seed = effective.seed;
        h.now = effective.now;
        h.autoplay = !effective.autoplay ? "off" : effective.autoplayLine ? "line" : "full";
        h.frontend = options.headless                      ? "headless"
                     : platform::windowSystemAlwaysThere() ? "page"
                                                           : "window";
        h.host = host && host->mode() == StandinHost::Mode::Overlay ? "overlay" : "immediate";
        const char* quick = std::getenv("DRIFTWOOD_QUICK");
        h.quick = quick && std::string(quick) == "1";
        h.platform = services.platform;
        h.screenWidth = services.screen->width();
        h.screenHeight = services.screen->height();
        h.startSave = startSave;
        recorder->start(h);
        engine::log::info("recording into " + options.recordFile);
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
