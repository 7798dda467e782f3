/*
 * Turns the names written in a controller into vector indices and weeds out transitions that
 * cannot work. Loading runs onLoaded, which calls prepare and logs what it reports. The name
 * lookups serve both as resolvers and as the test for duplicates. The stored indices point into
 * the current states and parameters, so reordering or removing entries afterwards calls for
 * another prepare.
 */
#include "engine/anim/animator_controller.h"

#include "engine/core/log.h"

namespace engine {

// Linear search, so when a name occurs twice the first entry wins; -1 means not found.
int AnimatorController::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

// A trigger may be tested with True as well as Trigger, but not with False, and a bool does not
// accept Trigger. Equality tests are limited to Int; a Float has only Greater and Less.
static bool modeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (mode) {
        case M::Greater:
        case M::Less:
            return type == T::Float || type == T::Int;
        case M::Equals:
        case M::NotEqual:
            return type == T::Int;
        case M::True:
        case M::False:
            return type == T::Bool || (mode == M::True && type == T::Trigger);
        case M::Trigger:
            return type == T::Trigger;
    }
    return false;
}

bool AnimatorController::prepare(std::vector<std::string>* problems) {
    bool ok = true;
    auto problem = [&](const std::string& message) {
        ok = false;
        if (problems)
            problems->push_back((id().empty() ? std::string("controller") : id()) + ": " + message);
    };
    // The lookup returns the first match, so a later duplicate gets a different index: with
    // "Speed" at 0 and 2, i = 2 finds 0 and is reported. Duplicates are reported but stay in the
    // list.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (findParameter(parameters[i].name) != int(i))
            problem("parameter \"" + parameters[i].name + "\" is declared twice");
    for (size_t i = 0; i < states.size(); ++i)
        if (findState(states[i].name) != int(i))
            problem("state \"" + states[i].name + "\" is declared twice");

    // An unknown default name is a problem, yet the first state remains the default; -1 is left
    // only when there are no states.
    defaultIndex_ = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        int d = findState(defaultState);
        if (d < 0)
            problem("default state \"" + defaultState + "\" does not exist");
        else
            defaultIndex_ = d;
    }

    std::vector<AnimatorTransition> kept;
    kept.reserve(transitions.size());
    for (size_t i = 0; i < transitions.size(); ++i) {
        AnimatorTransition t = transitions[i];
        // The label counts positions in the list as it was before any were dropped.
        const std::string label = "transitions[" + std::to_string(i) + "]";
        bool good = true;
        t.fromIndex = (t.from == "any" || t.from == "Any") ? -1 : findState(t.from);
        // -1 stands both for "any" and for a failed lookup, so the name has to be tested again to
        // tell them apart.
        if (t.fromIndex < 0 && t.from != "any" && t.from != "Any") {
            problem(label + ": unknown state \"" + t.from + "\"");
            good = false;
        }
        t.toIndex = findState(t.to);
        if (t.toIndex < 0) {
            problem(label + ": unknown state \"" + t.to + "\"");
            good = false;
        }
        for (auto& c : t.conditions) {
            c.parameterIndex = findParameter(c.parameter);
            if (c.parameterIndex < 0) {
                problem(label + ": unknown parameter \"" + c.parameter + "\"");
                good = false;
            } else if (!modeFits(c.mode, parameters[size_t(c.parameterIndex)].type)) {
                problem(label + ": condition mode does not fit parameter \"" + c.parameter + "\"");
                good = false;
            }
        }
        // With neither a condition nor an exit time there would be nothing for the transition to
        // wait for.
        if (t.conditions.empty() && !t.hasExitTime) {
            problem(label + ": a transition needs conditions or an exit time");
            good = false;
        }
        if (good) kept.push_back(std::move(t));
    }
    transitions = std::move(kept);
    return ok;
}

void AnimatorController::onLoaded() {
    std::vector<std::string> problems;
    if (!prepare(&problems))
        for (auto& p : problems) log::error(p);
}

}  // namespace engine
