// Recordings of a run: `--record FILE` writes everything a frame depends on, as the run goes;
// `--replay FILE` feeds it back so that the replay takes the very same path (the same trace,
// the same end save).
//
// The file is one JSON document, laid out one line per game second so that a run that is
// killed leaves a readable file up to its last whole second:
//
//   {"format":"driftwood-recording","version":1,"program":"…","content":"<digest>",
//    "options":{…},"startSave":"<the save file's text>"|null,"chunks":[
//   {"second":0,"frame":0,"steps":[[0.016666668,60]],"input":[[12,"down",360,900]],…}
//   ,{"second":1,"frame":60,…}
//   ],"end":{"frames":120,"seconds":2}}
//
// A chunk holds the frames that ran in one game second: the game time step of each frame as a
// run-length list, and only on the frames that had some: the input the frame consumed
// (positions in the 720x1280 reference), the host bridge's answers (the frame each was
// delivered on and its code), the wall clock's readings, the application pauses and the
// screen's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/headless.h"
#include "engine/platform/services.h"

namespace app::record {

inline constexpr const char* kFormat = "driftwood-recording";
inline constexpr int kFormatVersion = 1;
/// Positions are kept in the interface's reference screen.
inline constexpr int kReferenceWidth = 720, kReferenceHeight = 1280;
/// A line holds one game second of frames: more than an hour of frames at 60 a second in one
/// line is a damaged file.
inline constexpr int64_t kMostFramesPerLine = 60 * 60 * 60;

/// Screen pixels to reference coordinates and back, for one axis (`screen`: the screen's
/// size on that axis). Exact both ways when the screen is the reference or a power-of-two
/// multiple of it.
float toReference(float pixels, int screen, int referenceSize);
float toScreen(float reference, int screen, int referenceSize);

/// FNV-1a over every file of a content folder: its path in the folder and its contents (JSON
/// files as their values, so the page's compact copy has the same digest as the source).
std::string contentDigest(const std::filesystem::path& folder);

/// The options and circumstances of a run that change the game.
struct Header {
    std::string program;  // the program's version
    std::string content;  // contentDigest of the content played
    uint32_t seed = 1;
    std::optional<double> now;
    std::string autoplay = "off";  // "off", "full" or "line"
    std::string frontend;          // "headless", "window" or "page"
    std::string host;              // the stand-in host: "immediate" or "overlay"
    /// The start screen's hold skipped (DRIFTWOOD_QUICK=1, the page's ?quick).
    bool quick = false;
    engine::RuntimePlatform platform = engine::RuntimePlatform::Headless;
    int screenWidth = kReferenceWidth, screenHeight = kReferenceHeight;
    /// The save file's text at launch (none: no save).
    std::optional<std::string> startSave;
};

/// Writes a recording as the run goes. Everything noted belongs to the frame about to run
/// (`frames` run so far); a chunk goes out, flushed, after each frame that passes a whole game
/// second. Allocates nothing per frame once its buffers have grown.
class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Creates (or replaces) `file`; false with `error` when it cannot.
    bool open(const std::string& file, std::string& error);
    /// Writes the first line; call once, before the first frame.
    void start(const Header& header);
    /// The frame about to run (frames run so far).
    void setFrame(int64_t frame) { frame_ = frame; }
    /// The step and the input of the frame about to run; `input` comes back as the game must
    /// consume it (positions through the reference screen, for a screen other than 720x1280).
    void noteFrame(float step, engine::ScriptedInput::Consumed& input, int screenWidth,
                   int screenHeight);
    void notePause(bool paused);
    void noteClock(double utc);
    /// The host bridge's answer `code` to the `callback`th callback, delivered on this frame.
    void noteHost(int callback, int code);
    /// After each frame: the chunk goes out once the game time passes a whole second.
    void afterFrame(double unscaledTime);
    /// At the quit (after the last save): the last chunk and the end.
    void finish(double unscaledTime);
    const std::string& file() const { return file_; }
    /// Bytes written so far.
    int64_t bytes() const { return bytes_; }

  private:
    void flushChunk();
    /// Ends the run of equal frame steps so far: its [step, count] joins the chunk's steps.
    void closeStepRun();
    void beginEntry(const char* kind);
    void number(double v);
    void number(float v);
    void number(int64_t v);
    void write(const std::string& text);

    std::FILE* out_ = nullptr;
    std::string file_;
    bool started_ = false;
    bool failed_ = false;
    int64_t bytes_ = 0;
    int64_t frame_ = 0;
    int64_t chunkSecond_ = 0;
    int64_t chunkFrame_ = 0;
    bool firstChunk_ = true;
    // The step run being counted.
    float runStep_ = 0;
    int64_t runCount_ = 0;
    // What the last frame consumed and the screen it was on.
    engine::ScriptedInput::Consumed last_;
    int screenWidth_ = 0, screenHeight_ = 0;
    // The chunk being gathered.
    std::string steps_, input_, host_, clock_;
    std::string line_;
};

/// One recorded input entry.
struct InputEntry {
    enum class Kind : uint8_t { Tap, Down, Up, Move, Back, Stick, NoStick, Screen, Pause, Resume };
    int64_t frame = 0;
    Kind kind = Kind::Move;
    float x = 0, y = 0;
};

struct HostEntry {
    int64_t frame = 0;
    int callback = 0;
    int code = 0;
};

struct ClockEntry {
    int64_t frame = 0;
    double utc = 0;
};

/// A recording read back whole and checked.
struct Recording {
    Header header;
    std::vector<std::pair<float, int64_t>> steps;  // run-length: step, frames
    std::vector<InputEntry> input;
    std::vector<HostEntry> host;
    std::vector<ClockEntry> clock;
    int64_t frames = 0;
    double seconds = 0;  // game seconds of the recorded frames
    /// The end record is there (false: the run was cut off; the chunks up to it stand).
    bool complete = false;
};

/// Reads `file` whole and checks every field. On a problem returns false with one line in
/// `error` naming what is wrong (the line and the field; without the file's name).
bool readRecording(const std::string& file, Recording& out, std::string& error);

/// Feeds a recording frame by frame.
class Replayer {
  public:
    explicit Replayer(const Recording& recording);
    int64_t frames() const { return rec_->frames; }
    /// The step of frame `frame` (called once per frame, in order).
    float step(int64_t frame);
    /// Applies the recorded events of `frame` that come before its input: the screen's size
    /// to `screen`, the application pauses through `pause(paused)`.
    template <class Pause>
    void frameEvents(int64_t frame, engine::HeadlessScreen& screen, Pause&& pause);
    /// The input `frame` consumed (positions to the pixels of `screen`).
    void frameInput(int64_t frame, engine::ScriptedInput::Consumed& input,
                    const engine::HeadlessScreen& screen);
    /// The host answers delivered on `frame`, in order: `deliver(callback, code)`.
    template <class Deliver>
    void hostAnswers(int64_t frame, Deliver&& deliver);
    /// The next wall-clock reading (`frame`: the frame reading it; `unscaledTime` for readings
    /// past the recorded ones). Notes the first reading on another frame than recorded.
    double clockRead(int64_t frame, double unscaledTime);
    /// The first frame on which the replay read something the recording has elsewhere (-1:
    /// none so far).
    int64_t partedAt() const { return parted_; }
    void parted(int64_t frame) {
        if (parted_ < 0 && !stopped_) parted_ = frame;
    }
    /// The replay stops before the recording's end (--until): the quit's readings are its own.
    void stopEarly() { stopped_ = true; }

  private:
    const Recording* rec_;
    size_t stepRun_ = 0;
    int64_t stepUsed_ = 0;
    size_t input_ = 0, events_ = 0, host_ = 0, clock_ = 0;
    engine::ScriptedInput::Consumed state_;
    double lastUtc_ = 0, lastUtcAt_ = 0;
    bool haveUtc_ = false;
    int64_t parted_ = -1;
    bool stopped_ = false;
};

template <class Pause>
void Replayer::frameEvents(int64_t frame, engine::HeadlessScreen& screen, Pause&& pause) {
    const auto& in = rec_->input;
    for (; events_ < in.size() && in[events_].frame <= frame; ++events_) {
        const InputEntry& e = in[events_];
        if (e.kind == InputEntry::Kind::Screen) {
            screen.w = int(e.x);
            screen.h = int(e.y);
        } else if (e.kind == InputEntry::Kind::Pause || e.kind == InputEntry::Kind::Resume) {
            pause(e.kind == InputEntry::Kind::Pause);
        }
    }
}

template <class Deliver>
void Replayer::hostAnswers(int64_t frame, Deliver&& deliver) {
    const auto& h = rec_->host;
    for (; host_ < h.size() && h[host_].frame <= frame; ++host_)
        deliver(h[host_].callback, h[host_].code);
}

/// The platform name as a recording writes it, and back (false: unknown).
const char* platformName(engine::RuntimePlatform platform);
bool platformFromName(const std::string& name, engine::RuntimePlatform& out);

}  // namespace app::record
