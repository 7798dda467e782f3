#include "ui/tutorial_line_manager.h"

#include <string>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"

namespace ui {

namespace {

const std::string& tutorialKey() {
    static const std::string key = frame::keys::Tutorial;
    return key;
}

}  // namespace

void TutorialLineManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

bool TutorialLineManager::isFinished() const {
    engine::PreferenceStore* prefs = world().services().prefs;
    return prefs && prefs->getInt(tutorialKey(), 0) != 0;
}

void TutorialLineManager::update() {
    if (isFinished()) return;
    engine::LineRenderer* guide = line.get();
    engine::SceneObject* from = player.get();
    if (!guide || !from || counter < 0 || size_t(counter) >= tutorialPoint.size()) return;
    engine::SceneObject* to = tutorialPoint[size_t(counter)].get();
    if (!to) return;
    const engine::Vec3 a = from->position();
    const engine::Vec3 b = to->position();
    guide->SetPosition(0, {a.x, kLineHeight, a.z});
    guide->SetPosition(1, {b.x, kLineHeight, b.z});
}

void TutorialLineManager::setCounter() {
    if (engine::LineRenderer* guide = line.get()) guide->setEnabled(true);
    // The last target is where the guide ends: a report past it keeps the line on it.
    if (size_t(counter) + 1 < tutorialPoint.size()) ++counter;
}

void TutorialLineManager::setDisableLine() {
    if (engine::LineRenderer* guide = line.get()) guide->setEnabled(false);
}

void TutorialLineManager::doneTutorial() {
    if (tutorialPoint.empty() || size_t(counter) + 1 != tutorialPoint.size()) return;
    if (engine::LineRenderer* guide = line.get()) guide->object()->setActive(false);
    if (engine::PreferenceStore* prefs = world().services().prefs) prefs->setInt(tutorialKey(), 1);
}

}  // namespace ui
