/*
 * Guides the player with a line on the ground, first through a fixed list of tutorial targets and,
 * once the tutorial is saved as finished, towards targets chosen by a planner. `update()` picks
 * the mode each frame from the saved flag. In the tutorial, `reportStep()` moves `counter` forward
 * and the line runs straight from player to target; afterwards `updateHint()` draws a routed line
 * with a label. Both modes announce a new target through `setTarget()`, which keeps the shared
 * target, mode and version together.
 */
#include "ui/tutorial_line_manager.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"

namespace ui {

namespace {
const engine::ui::CodeText kGoalLabel{guide::kGoalLabelPattern, "ui/tutorial_line_manager"};
}  // namespace

namespace {

// The key is built once and kept, because `isFinished()` asks for it every frame.
const std::string& tutorialKey() {
    static const std::string key = frame::keys::Tutorial;
    return key;
}

void drawLine(engine::LineRenderer& line, engine::Vec3 a, engine::Vec3 b) {
    line.SetPosition(0, {a.x, TutorialLineManager::kLineHeight, a.z});
    line.SetPosition(1, {b.x, TutorialLineManager::kLineHeight, b.z});
}

}  // namespace

void TutorialLineManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

bool TutorialLineManager::isFinished() const {
    engine::PreferenceStore* prefs = world().services().prefs;
    // Without a preference store the guide counts as unfinished; with one, any value other than 0
    // means done.
    return prefs && prefs->getInt(tutorialKey(), 0) != 0;
}

void TutorialLineManager::start() {
    // Room for 16 points up front, so that refilling the route each frame need not allocate; a
    // longer route still makes the vectors grow.
    route_.reserve(16);
    if (engine::LineRenderer* hint = hintLine.get()) hint->positions.reserve(16);
    // A finished guide stays finished: its line is not shown again on a later run.
    if (isFinished())
        if (engine::LineRenderer* guide = line.get()) guide->object()->setActive(false);
    showHint(false);
}

void TutorialLineManager::update() {
    if (isFinished()) {
        updateHint();
        return;
    }
    if (counter < 0 || size_t(counter) >= tutorialPoint.size()) return;
    engine::SceneObject* to = tutorialPoint[size_t(counter)].get();
    // `hinting_` is tested as well, so a return from hint mode sets the target anew even when the
    // counter has not moved.
    if (counter != shownCounter_ || hinting_) {
        shownCounter_ = counter;
        setTarget(guide::placeOf(to), false);
    }
    engine::LineRenderer* guide = line.get();
    engine::SceneObject* from = player.get();
    if (!guide || !from || !to) return;
    drawLine(*guide, from->position(), to->position());
}

void TutorialLineManager::updateHint() {
    guide::GuidePlanner* p = planner.get();
    if (!hints || !p) {
        showHint(false);
        // Runs once and not every frame: after the call the target is empty and `hinting_` is
        // true, so the condition is false until something changes. This keeps `version_` still
        // while hints are off.
        if (target_.valid() || !hinting_) setTarget(guide::Plan{}, true);
        return;
    }
    const bool changed = p->refresh();
    const guide::Plan& plan = p->plan();
    // `!hinting_` covers the first frame after the tutorial, when the planner may report no change
    // although its plan has not been taken over yet.
    if (changed || !hinting_) setTarget(plan, true);
    engine::SceneObject* from = player.get();
    engine::LineRenderer* hint = hintLine.get();
    if (!plan.valid() || !from || !hint) {
        showHint(false);
        return;
    }
    showHint(true);
    // Around the pads that would spend or throw away what is carried, as the player walks.
    p->routeTo(from->position(), plan.object.get(), plan.position, route_);
    hint->positions.resize(route_.size());
    for (size_t i = 0; i < route_.size(); ++i)
        hint->positions[i] = {route_[i].x, kLineHeight, route_[i].z};
    // The label rides at the line's end, or as far along it as stays in view of the player.
    if (engine::SceneObject* end = hintEnd.get()) {
        // Walks the route leg by leg, using up the reach. With a reach of 5 and legs of 3 and 4,
        // the first leg leaves 2, and 2 / 4 puts the label halfway along the second. A route
        // shorter than the reach ends the loop with the label at its last point.
        float left = hintLabelReach;
        engine::Vec3 at = route_.back();
        for (size_t i = 0; i + 1 < route_.size(); ++i) {
            const engine::Vec3 a = route_[i], b = route_[i + 1];
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length >= left) {
                // The test keeps a leg of zero length from dividing by zero.
                const float k = length > 0 ? left / length : 0.0f;
                at = {a.x + dx * k, 0.0f, a.z + dz * k};
                break;
            }
            left -= length;
        }
        end->setPosition({at.x, 0.0f, at.z});
    }
}

void TutorialLineManager::setTarget(const guide::Plan& plan, bool hint) {
    target_ = plan;
    hinting_ = hint;
    ++version_;
    if (hint && plan.valid()) {
        if (engine::SceneObject* o = hintLabel.get())
            if (auto* label = o->getComponent<engine::ui::Text>()) {
                const char* place = guide::placeLabel(plan.place, plan.kind);
                labelText_ = place;
                if (plan.goal) labelText_ += guide::kGoalLabelSuffix;
                // The label is touched only when its text differs. For a goal, the pattern must
                // yield the place followed by the suffix, exactly as `labelText_` is built, or the
                // text would be set again on each call.
                if (label->text != labelText_) {
                    if (plan.goal)
                        label->setFormatted(kGoalLabel, {place});
                    else
                        label->setText(labelText_);
                }
            }
    }
    if (!plan.valid()) return;
    engine::traceEvent("guide", [&] {
        nlohmann::json where;
        if (engine::SceneObject* o = plan.object.get())
            where = o->path();
        else
            where = nlohmann::json::array({plan.position.x, plan.position.y, plan.position.z});
        nlohmann::json fields{{"target", where}, {"source", hint ? "hint" : "tutorial"}};
        if (plan.goal) fields["goal"] = true;
        return fields;
    });
}

void TutorialLineManager::showHint(bool on) {
    if (on == hintShown_) return;
    hintShown_ = on;
    if (engine::LineRenderer* hint = hintLine.get()) hint->object()->setActive(on);
    if (engine::SceneObject* card = hintCard.get()) card->setActive(on);
}

int TutorialLineManager::targetIndex(const engine::SceneObject* station) const {
    if (!station || counter < 0) return -1;
    // The search starts at the current target, so a station already passed gives -1 and cannot
    // move the guide back. With `counter` at 2, a station at index 1 gives -1 and one at index 4
    // gives 4. A station listed twice is found at its first place from `counter` on.
    for (size_t i = size_t(counter); i < tutorialPoint.size(); ++i)
        if (tutorialPoint[i].get() == station) return int(i);
    return -1;
}

void TutorialLineManager::reportStep(const engine::SceneObject* station) {
    const int at = targetIndex(station);
    if (at < 0) return;
    // Reported past the current target: the steps between were done out of order.
    counter = at;
    // `setCounter()` then steps past the reported target: a report for index 3 of 5 targets leaves
    // `counter` at 4.
    setCounter();
}

void TutorialLineManager::hideAt(const engine::SceneObject* station) {
    if (targetIndex(station) == counter) setDisableLine();
}

void TutorialLineManager::setCounter() {
    if (engine::LineRenderer* guide = line.get()) guide->setEnabled(true);
    // The last target is where the guide ends: a report past it keeps the line on it.
    if (size_t(counter) + 1 < tutorialPoint.size()) ++counter;
}

// Switches off only the renderer and leaves its object active, so `setCounter()` can bring the
// line back for the next target. `doneTutorial()` deactivates the whole object instead.
void TutorialLineManager::setDisableLine() {
    if (engine::LineRenderer* guide = line.get()) guide->setEnabled(false);
}

void TutorialLineManager::doneTutorial() {
    // Counts only while the guide is on its last target: with 5 points, `counter` must be 4. An
    // earlier call changes nothing.
    if (tutorialPoint.empty() || size_t(counter) + 1 != tutorialPoint.size()) return;
    if (isFinished()) return;
    if (engine::LineRenderer* guide = line.get()) guide->object()->setActive(false);
    // Saving the flag is also what moves `update()` over to hints, from its next call on.
    if (engine::PreferenceStore* prefs = world().services().prefs) prefs->setInt(tutorialKey(), 1);
    engine::traceEvent("tutorial_done", [&] { return nlohmann::json::object(); });
}

}  // namespace ui
