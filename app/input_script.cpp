#include "app/input_script.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace app {

bool InputScript::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    steps_.clear();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // also numbers past the range of a double
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    if (!j.is_array()) {
        error = "expected a JSON array of steps";
        return false;
    }
    std::vector<InputStep> steps;
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& s = j[i];
        std::string where = "step " + std::to_string(i) + ": ";
        if (!s.is_object() || !s.contains("t") || !s["t"].is_number()) {
            error = where + "needs \"t\" (game seconds)";
            return false;
        }
        InputStep step;
        step.t = s["t"].get<double>();
        if (!(step.t >= 0) || (!steps.empty() && step.t < steps.back().t)) {
            error = where + "\"t\" must be 0 or more and not earlier than the step before";
            return false;
        }
        for (auto& [key, value] : s.items()) {
            if (key == "t") continue;
            if (key == "pointer") {
                if (!value.is_boolean()) {
                    error = where + "\"pointer\" must be true or false";
                    return false;
                }
                step.pointer = value.get<bool>();
            } else if (key == "joystick") {
                if (!value.is_array() || value.size() != 2 || !value[0].is_number() ||
                    !value[1].is_number()) {
                    error = where + "\"joystick\" must be [x, y]";
                    return false;
                }
                engine::Vec2 axes{value[0].get<float>(), value[1].get<float>()};
                axes.x = std::clamp(axes.x, -1.0f, 1.0f);
                axes.y = std::clamp(axes.y, -1.0f, 1.0f);
                if (axes.length() > 1.0f) axes = axes / axes.length();
                step.joystick = axes;
            } else if (key == "tap") {
                if (!value.is_array() || value.size() != 2 || !value[0].is_number() ||
                    !value[1].is_number()) {
                    error = where + "\"tap\" must be [x, y] (pixels of the 720x1280 screen)";
                    return false;
                }
                step.tap = engine::Vec2{value[0].get<float>(), value[1].get<float>()};
            } else if (key == "press") {
                if (!value.is_string() || value.get<std::string>().empty()) {
                    error = where + "\"press\" must be the path of an interface object";
                    return false;
                }
                step.press = value.get<std::string>();
            } else {
                error =
                    where + "unknown key \"" + key + "\" (known: t, pointer, joystick, tap, press)";
                return false;
            }
        }
        if (step.tap && !step.press.empty()) {
            error = where + "a step is a tap or a press, not both";
            return false;
        }
        if (step.oneShot() && (s.contains("pointer") || s.contains("joystick"))) {
            error = where + "a tap or press step takes no \"pointer\" or \"joystick\"";
            return false;
        }
        steps.push_back(step);
    }
    steps_ = std::move(steps);
    return true;
}

const InputStep* InputScript::at(double t) const {
    const InputStep* current = nullptr;
    for (auto& s : steps_) {
        if (s.t > t) break;
        if (!s.oneShot()) current = &s;
    }
    return current;
}

bool interfaceObjectCentre(engine::World& world, const std::string& path, engine::Vec2& screen) {
    return interfaceObjectCentre(world, world.find(path), screen);
}

bool interfaceObjectCentre(engine::World& world, engine::SceneObject* object,
                           engine::Vec2& screen) {
    if (!object || !object->activeInHierarchy()) return false;
    auto* rect = object->getComponent<engine::ui::RectTransform>();
    if (!rect) return false;
    if (auto* ui = world.system<engine::ui::UiSystem>()) ui->layout();
    // The outermost canvas sets the scale; inner canvases are ordinary elements.
    engine::ui::Canvas* canvas = nullptr;
    for (engine::SceneObject* o = object; o; o = o->parent())
        if (auto* c = o->getComponent<engine::ui::Canvas>()) canvas = c;
    if (!canvas) return false;
    const engine::render::UiRect r = rect->canvasRect();
    screen = engine::Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f} * canvas->scaleFactor();
    return true;
}

void ScriptPlayer::apply(engine::World& world, double t, engine::ScriptedInput& input) {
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
    while (nextOneShot_ < steps.size() &&
           (!steps[nextOneShot_].oneShot() || steps[nextOneShot_].t <= t)) {
        const InputStep& step = steps[nextOneShot_++];
        if (!step.oneShot()) continue;
        if (step.tap) {
            const engine::Screen* screen = world.services().screen;
            const float sx = screen ? float(screen->width()) / 720.0f : 1.0f;
            const float sy = screen ? float(screen->height()) / 1280.0f : 1.0f;
            point_ = engine::Vec2{step.tap->x * sx, step.tap->y * sy};
        } else if (!interfaceObjectCentre(world, step.press, point_)) {
            engine::log::warning("input script: no interface object \"" + step.press +
                                 "\" to press at t=" + std::to_string(step.t));
            continue;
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
