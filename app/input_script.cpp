#include "app/input_script.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
    } catch (const nlohmann::json::parse_error& e) {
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
            } else {
                error = where + "unknown key \"" + key + "\" (known: t, pointer, joystick)";
                return false;
            }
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
        current = &s;
    }
    return current;
}

}  // namespace app
