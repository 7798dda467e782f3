/*
 * Reads a JSON list of timed steps and plays it into the scripted input frame by frame. load()
 * hands the file's text to parse(), which stores the steps only when all of them pass its checks,
 * in time order. ScriptPlayer::apply() then sets the input for one frame: an unfinished press goes
 * first, then one-shot steps that are due, and otherwise the held step that at() finds. It expects
 * game time that does not run backwards, because its index into the steps moves forward only. A
 * press is turned into screen pixels by interfaceObjectCentre(); if that fails, the player stops
 * for good and asks the world to quit.
 */
#include "app/input_script.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {

/// The line (from 1) on which each element of the top-level array of a valid JSON text starts.
std::vector<int> elementLines(const std::string& text) {
    // A scan of strings and bracket depth is enough here, because parse() calls this after the
    // JSON parser has accepted the text.
    std::vector<int> lines;
    int line = 1, depth = 0;
    // expectElement is set by the outer bracket and by a comma at depth 1, and cleared by the
    // first character of the element that follows.
    bool inString = false, escaped = false, expectElement = false;
    for (char c : text) {
        if (c == '\n') ++line;
        // Brackets and commas inside a string are text, not structure. The escape flag keeps a \"
        // from ending the string early.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (depth == 1 && expectElement && c != ']') {
            lines.push_back(line);
            expectElement = false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth == 1) expectElement = true;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectElement = true;
        }
    }
    return lines;
}

/// A number the game can hold as a float, within [low, high].
bool numberIn(const nlohmann::json& v, double low, double high) {
    // The type is tested first because get<double>() throws on a value such as a string. Both
    // bounds are inclusive.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d >= low && d <= high;
}

// The size is checked before v[0] and v[1] are read; the order of the && terms matters.
bool pairIn(const nlohmann::json& v, double lowX, double highX, double lowY, double highY) {
    return v.is_array() && v.size() == 2 && numberIn(v[0], lowX, highX) &&
           numberIn(v[1], lowY, highY);
}

// Refuses paths with an empty name in them, such as "/HUD", "HUD/" or "HUD//Button". An empty path
// must not pass either: InputStep::oneShot() takes an empty press to mean that there is none.
bool validPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

}  // namespace

bool InputScript::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = file + ": cannot be read";
        return false;
    }
    return parse(text.str(), error, file);
}

std::string InputScript::where(const InputStep& step) const {
    std::string at = source_.empty() ? std::string("line ") : source_ + ":";
    return at + std::to_string(step.line) + ": step " + std::to_string(step.number);
}

bool InputScript::parse(const std::string& text, std::string& error, const std::string& source) {
    // Cleared before anything can fail, so a refused text leaves an empty script and not the steps
    // of an earlier one. source_ is set this early because where() needs it for the messages
    // below.
    steps_.clear();
    source_ = source;
    const std::string file = source.empty() ? std::string() : source + ": ";
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number too large for a double (1e999) is an out_of_range error.
        error = file + "not valid JSON: " + e.what();
        return false;
    }
    if (!j.is_array()) {
        error = file + "expected a JSON array of steps";
        return false;
    }
    const std::vector<int> lines = elementLines(text);
    // Steps gather in a local list and move into steps_ at the very end, so a refusal halfway
    // leaves no partial script.
    std::vector<InputStep> steps;
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& s = j[i];
        InputStep step;
        step.number = i + 1;
        // The lines come from a separate walk over the text; 0 stands in if that walk found fewer
        // elements than the parser.
        step.line = i < lines.size() ? lines[i] : 0;
        const std::string at = where(step) + ": ";
        // Returns false so that a check can set the message and leave parse() in one statement.
        auto refuse = [&](const std::string& message) {
            error = at + message;
            return false;
        };
        if (!s.is_object()) return refuse("a step is an object {\"t\": seconds, ...}");
        if (!s.contains("t")) return refuse("\"t\" (game seconds) is missing");
        if (!numberIn(s["t"], 0, std::numeric_limits<double>::max()))
            return refuse("\"t\" must be a number of game seconds, 0 or more, got " +
                          s["t"].dump());
        step.t = s["t"].get<double>();
        // Equal times are allowed: 2 after 2 passes, 1.5 after 2 is refused. at() and
        // ScriptPlayer::apply() both stop at a later step and rely on this order.
        if (!steps.empty() && step.t < steps.back().t) {
            std::ostringstream m;
            m << "\"t\" goes back in time: " << step.t << " comes after " << steps.back().t
              << " (steps are in time order)";
            return refuse(m.str());
        }
        // Walks the keys that are present instead of asking for known ones, so a misspelled key is
        // refused and not silently ignored.
        for (auto& [key, value] : s.items()) {
            if (key == "t") continue;
            if (key == "pointer") {
                if (!value.is_boolean())
                    return refuse("\"pointer\" must be true or false, got " + value.dump());
                step.pointer = value.get<bool>();
            } else if (key == "joystick") {
                if (!pairIn(value, -1, 1, -1, 1))
                    return refuse("\"joystick\" must be [x, y] with each from -1 to 1, got " +
                                  value.dump());
                engine::Vec2 axes{value[0].get<float>(), value[1].get<float>()};
                // Limits the stick to the unit circle: [1, 1] has length 1.414 and becomes about
                // [0.707, 0.707], while [0.5, 0] stays as it is.
                if (axes.length() > 1.0f) axes = axes / axes.length();
                step.joystick = axes;
            } else if (key == "tap") {
                if (!pairIn(value, 0, 720, 0, 1280))
                    return refuse(
                        "\"tap\" must be [x, y] in pixels of the 720x1280 screen (x 0 to 720, "
                        "y 0 to 1280), got " +
                        value.dump());
                step.tap = engine::Vec2{value[0].get<float>(), value[1].get<float>()};
            } else if (key == "press") {
                if (!value.is_string() || !validPath(value.get<std::string>()))
                    return refuse(
                        "\"press\" must be the scene path of an interface object, like "
                        "\"HUD/BuildWindowButton\", got " +
                        value.dump());
                step.press = value.get<std::string>();
            } else if (key == "back") {
                // Compares the JSON value itself, so false, 1 and "true" are all refused.
                if (value != true)
                    return refuse("\"back\" must be true (the back action), got " + value.dump());
                step.back = true;
            } else {
                return refuse("unknown key \"" + key +
                              "\" (known: t, pointer, joystick, tap, press, back)");
            }
        }
        // Counts the one-shot kinds in the step; two or more would leave it unclear which one to
        // play.
        if (int(step.tap.has_value()) + int(!step.press.empty()) + int(step.back) > 1)
            return refuse("\"tap\", \"press\" and \"back\": a step is one of them, not several");
        // Asks the JSON object and not the step, since an explicit "pointer": false looks the same
        // as the default once stored.
        if (step.oneShot() && (s.contains("pointer") || s.contains("joystick")))
            return refuse(std::string(step.tap    ? "\"tap\""
                                      : step.back ? "\"back\""
                                                  : "\"press\"") +
                          ": a tap, press or back step takes no \"pointer\" or \"joystick\"");
        // A step with nothing but "t" is valid: it is a held step with the pointer up and no
        // joystick, which lets go of everything.
        steps.push_back(step);
    }
    steps_ = std::move(steps);
    return true;
}

// Passes over one-shot steps, so a tap does not end the held step before it. With held steps at 0
// and 2 and a tap at 3, at(3.5) gives the step at 2. Of held steps with the same time the last one
// wins. The pointer refers into steps_ and must not be kept across another parse().
const InputStep* InputScript::at(double t) const {
    const InputStep* current = nullptr;
    for (auto& s : steps_) {
        if (s.t > t) break;
        if (!s.oneShot()) current = &s;
    }
    return current;
}

// A path that finds nothing gives a null object, which the other overload turns into false.
bool interfaceObjectCentre(engine::World& world, const std::string& path, engine::Vec2& screen) {
    return interfaceObjectCentre(world, world.find(path), screen);
}

bool interfaceObjectCentre(engine::World& world, engine::SceneObject* object,
                           engine::Vec2& screen) {
    // On each false return `screen` keeps its old value.
    if (!object || !object->activeInHierarchy()) return false;
    auto* rect = object->getComponent<engine::ui::RectTransform>();
    if (!rect) return false;
    // Laid out before the rectangle is read, so the centre matches the present state of the
    // interface.
    if (auto* ui = world.system<engine::ui::UiSystem>()) ui->layout();
    // The outermost canvas sets the scale; inner canvases are ordinary elements.
    engine::ui::Canvas* canvas = nullptr;
    // Climbs to the root and overwrites `canvas` on the way, so the last one found is the
    // outermost.
    for (engine::SceneObject* o = object; o; o = o->parent())
        if (auto* c = o->getComponent<engine::ui::Canvas>()) canvas = c;
    if (!canvas) return false;
    const engine::render::UiRect r = rect->canvasRect();
    // The centre in canvas units times the scale: x 100 and width 40 give 120, which at scale 1.5
    // is pixel 180.
    screen = engine::Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f} * canvas->scaleFactor();
    return true;
}

void ScriptPlayer::fail(engine::World& world, const InputStep& step, engine::ScriptedInput& input) {
    engine::SceneObject* object = world.find(step.press);
    // Tests in the same order as interfaceObjectCentre(). The last reason also covers an element
    // with no canvas above it.
    const char* why = !object                        ? "there is no such object"
                      : !object->activeInHierarchy() ? "the object is hidden"
                                                     : "the object is not an interface element";
    std::ostringstream m;
    m << "input script " << script_->where(step) << ": \"press\": cannot press \"" << step.press
      << "\" at t=" << step.t;
    if (!world.activeSceneName().empty()) m << " in scene " << world.activeSceneName();
    m << ": " << why << "; the script stops here and the run ends";
    // A non-empty message is what makes failed() true, so from the next frame on apply() plays no
    // more steps.
    failure_ = m.str();
    engine::log::error(failure_);
    input.setPointer(false, input.pointerPosition());
    input.setJoystick(std::nullopt);
    world.requestQuit();
}

void ScriptPlayer::apply(engine::World& world, double t, engine::ScriptedInput& input) {
    if (failed()) {
        input.setPointer(false, input.pointerPosition());
        input.setJoystick(std::nullopt);
        return;
    }
    // A press under way owns the frame, and steps that fall due meanwhile wait. With the finger
    // up, a press due in frame 10 goes down in 10 and up in 11; with the finger already down, it
    // lifts in 10, presses in 11 and releases in 12.
    switch (phase_) {
        case Phase::PressNext:
            input.setPointer(true, point_);
            input.setJoystick(std::nullopt);
            phase_ = Phase::ReleaseNext;
            return;
        case Phase::ReleaseNext:
            input.setPointer(false, point_);
            input.setJoystick(std::nullopt);
            phase_ = Phase::None;
            return;
        case Phase::None:
            break;
    }
    const auto& steps = script_->steps();
    // Held steps are skipped whatever their time, since at() deals with them below. The loop
    // therefore rests on the next one-shot step still in the future.
    while (nextOneShot_ < steps.size() &&
           (!steps[nextOneShot_].oneShot() || steps[nextOneShot_].t <= t)) {
        // The index moves on before the step is played, so no step plays twice.
        const InputStep& step = steps[nextOneShot_++];
        if (!step.oneShot()) continue;
        // Back does not use up the frame: further steps that are due still run, and so does the
        // held step.
        if (step.back) {
            input.pressBack();
            continue;
        }
        if (step.tap) {
            const engine::Screen* screen = world.services().screen;
            // The axes scale separately. On a 1440x2560 screen the tap [360, 640] lands on (720,
            // 1280); without a screen the script's numbers are used unscaled.
            const float sx = screen ? float(screen->width()) / 720.0f : 1.0f;
            const float sy = screen ? float(screen->height()) / 1280.0f : 1.0f;
            point_ = engine::Vec2{step.tap->x * sx, step.tap->y * sy};
            input.setJoystick(std::nullopt);
            // An instant click: down and up before the frame; a finger that is down lifts
            // first (the input then gives the tap the next frame of its own).
            if (input.pointerHeld()) input.pointerUp(input.pointerPosition());
            input.pointerDown(point_);
            input.pointerUp(point_);
            // Ends the frame here, so a second tap that is also due waits for a later call.
            return;
        }
        if (!interfaceObjectCentre(world, step.press, point_)) {
            fail(world, step, input);
            return;
        }
        input.setJoystick(std::nullopt);
        if (input.pointerHeld()) {
            // A finger that is down lifts first, so the tap is a press of its own.
            input.setPointer(false, input.pointerPosition());
            phase_ = Phase::PressNext;
        } else {
            input.setPointer(true, point_);
            phase_ = Phase::ReleaseNext;
        }
        return;
    }
    // Reached when no tap or press took the frame. The held state is set anew each time, so it
    // comes back by itself after a one-shot step.
    const InputStep* held = script_->at(t);
    if (!held) {
        input.setPointer(false);
        input.setJoystick(std::nullopt);
        return;
    }
    input.setPointer(held->pointer);
    input.setJoystick(held->joystick);
}

}  // namespace app
