// Timed input for headless runs: a JSON array of steps {"t": seconds, "pointer": bool,
// "joystick": [x, y]}; each step holds from its game time t until the next one. A step may
// instead be a tap, {"t": 3.5, "tap": [x, y]} in pixels of the 720x1280 reference screen, or a
// press of an interface object, {"t": 4, "press": "HUD/Path/To/Button"}, or the platform's back
// action, {"t": 5, "back": true} (Escape on a desktop). A tap is an instant click: the pointer
// goes down and comes up there within one frame. A press holds the pointer down on the object
// for one frame and lifts it on the next. Both go through the same input path as a finger.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class World;
class ScriptedInput;
class SceneObject;
}  // namespace engine

namespace app {

struct InputStep {
    double t = 0;
    bool pointer = false;
    std::optional<engine::Vec2> joystick;
    /// One-shot steps: a tap at a reference-screen point, or a press of a named object.
    std::optional<engine::Vec2> tap;
    std::string press;
    bool back = false;
    /// Where the step is written: its number (from 1) and the line of the text it starts on.
    size_t number = 0;
    int line = 0;
    bool oneShot() const { return tap.has_value() || !press.empty() || back; }
};

class InputScript {
  public:
    /// Reads and checks a script; on a problem returns false with one line naming the file,
    /// the line, the step and the key ("input.json:4: step 3: \"joystick\" ...").
    bool load(const std::string& file, std::string& error);
    /// The same for a text (no file-system access); `source` names it in messages.
    bool parse(const std::string& text, std::string& error, const std::string& source = "");
    /// "source:line: step N" of a step, for messages.
    std::string where(const InputStep& step) const;
    /// The held step (pointer / joystick) in force at game time t (null before the first).
    const InputStep* at(double t) const;
    size_t size() const { return steps_.size(); }
    const std::vector<InputStep>& steps() const { return steps_; }

  private:
    std::vector<InputStep> steps_;
    std::string source_;
};

/// Plays a script into scripted input frame by frame: held steps as they come, each tap once as a
/// press and release in one frame, each press down for one frame and up the next, each back once.
///
/// Which interface objects exist changes as the game runs (windows open, popups come and go),
/// so a press names its object by path and the object is looked up when the step's time comes.
/// When it is not there (no such object, hidden, or not an interface element) the script has
/// gone wrong: the player writes one error line naming the step, its line and the path, lifts
/// the finger, plays nothing more and asks the world to quit (the normal quit path, which
/// saves); `failed()` then holds the message and the run exits with code 2.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(const InputScript& script) : script_(&script) {}
    /// Sets the input for the frame about to run at game time `t`.
    void apply(engine::World& world, double t, engine::ScriptedInput& input);
    /// The step that could not be played, as a message; empty while all went well.
    const std::string& failure() const { return failure_; }
    bool failed() const { return !failure_.empty(); }

  private:
    void fail(engine::World& world, const InputStep& step, engine::ScriptedInput& input);
    const InputScript* script_;
    std::string failure_;
    enum class Phase { None, PressNext, ReleaseNext };
    size_t nextOneShot_ = 0;
    Phase phase_ = Phase::None;
    engine::Vec2 point_{};
};

/// Screen pixels of an interface object's centre (laid out first); false when there is no such
/// object or it is not an interface element.
bool interfaceObjectCentre(engine::World& world, const std::string& path, engine::Vec2& screen);
bool interfaceObjectCentre(engine::World& world, engine::SceneObject* object, engine::Vec2& screen);

}  // namespace app
