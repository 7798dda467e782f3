/*
 * Registers the hint planner with limits on its tuning values and checks that a scene's guide line
 * can run from its first target to its end. The check never runs the game: one walk from the
 * world's roots turns event listeners into text descriptions and gathers the line managers. Each
 * line's targets are then compared with that list, first for hooks that advance the guide, then
 * for the taker that finishes it. The matching rests on the exact form "path#Type.op", so renaming
 * a bound operation means changing the strings here too.
 */
#include "guide/guide_types.h"

#include <algorithm>
#include <set>

#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "guide/guide_planner.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "stations/trigger_zones.h"
#include "ui/tutorial_line_manager.h"

namespace guide {

namespace {

using engine::SceneObject;

/// Every event binding the stations' relays, the stations and the buttons hold, by description
/// ("path#Type.op").
void collectBindings(SceneObject* o, std::vector<std::string>& out,
                     std::vector<ui::TutorialLineManager*>& lines) {
    // Adds one string per listener, so a hook bound twice appears twice and counts twice where the
    // bindings are tallied.
    auto add = [&](const engine::Event& e) {
        for (size_t i = 0; i < e.listenerCount(); ++i) out.push_back(e.description(i));
    };
    if (auto* t = o->getComponent<stations::ObjectTrigger>()) {
        add(t->TriggerEnter);
        add(t->TriggerStay);
        add(t->TriggerExit);
    }
    if (auto* g = o->getComponent<stations::Giver>()) add(g->OnCollectedResource);
    if (auto* t = o->getComponent<stations::Taker>()) {
        add(t->OnTaked);
        add(t->OnConverted);
    }
    if (auto* p = o->getComponent<stations::PurchasableItem>()) {
        add(p->OnStayEvent);
        add(p->OnPurchasedEvent);
    }
    if (auto* b = o->getComponent<engine::ui::Button>()) add(b->onClick);
    if (auto* l = o->getComponent<ui::TutorialLineManager>()) lines.push_back(l);
    // The lists are shared through the whole recursion, and nothing here asks whether an object is
    // active.
    for (SceneObject* child : o->children()) collectBindings(child, out, lines);
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first: with a shorter `s` the unsigned subtraction would wrap to a
    // huge offset.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares the whole description, path included, so the same operation bound on another object
// does not match.
bool bound(const std::vector<std::string>& bindings, const std::string& description) {
    return std::find(bindings.begin(), bindings.end(), description) != bindings.end();
}

/// Whether the station at `o` moves the guide on when its step is done.
bool movesOn(const SceneObject* o, const std::vector<std::string>& bindings) {
    // The order matters: a purchase point or a taker with a giver counts without a look at the
    // bindings, and only a remaining giver needs its own showTutorial bound.
    if (o->getComponent<stations::PurchasableItem>()) return true;  // after its purchase
    if (auto* t = o->getComponent<stations::Taker>(); t && t->giver) return true;  // first make
    if (o->getComponent<stations::Giver>())
        return bound(bindings, o->path() + "#Giver.showTutorial");
    return false;
}

}  // namespace

void checkGuide(engine::World& world, const std::string& file, std::vector<std::string>& problems) {
    std::vector<std::string> bindings;
    std::vector<ui::TutorialLineManager*> lines;
    for (SceneObject* root : world.roots()) collectBindings(root, bindings, lines);
    // Direct setCounter bindings belong to no particular target, so they are counted for the whole
    // scene and added to every line's hooks.
    size_t direct = 0;
    std::set<std::string> doneAt;
    for (const std::string& b : bindings) {
        if (endsWith(b, "#TutorialLineManager.setCounter")) ++direct;
        // Cutting the tail leaves the object's path: "Dock/Zone#Taker.tutorialDone" becomes
        // "Dock/Zone", which can be compared with path() below.
        if (const std::string tail = "#Taker.tutorialDone"; endsWith(b, tail))
            doneAt.insert(b.substr(0, b.size() - tail.size()));
        // The "*" entry means the guide is ended directly, which satisfies the check whatever the
        // last target is.
        if (endsWith(b, "#TutorialLineManager.doneTutorial")) doneAt.insert("*");
    }
    for (const ui::TutorialLineManager* line : lines) {
        const auto& targets = line->tutorialPoint;
        // Also protects the code below, where size() - 1 would wrap and back() would have no
        // element.
        if (targets.empty()) continue;
        const std::string where = file + ": " + line->object()->path() + ": TutorialLineManager.";
        auto targetName = [&](size_t i) {
            const SceneObject* t = targets[i].get();
            return "tutorialPoint[" + std::to_string(i) + "] (" + (t ? t->path() : "none") + ")";
        };
        size_t hooks = direct;
        for (size_t i = 0; i < targets.size(); ++i) {
            const SceneObject* t = targets[i].get();
            const bool moves = t && movesOn(t, bindings);
            hooks += moves ? 1 : 0;
            // The last target is exempt because nothing follows it, and one direct setCounter
            // anywhere silences this problem for all targets.
            if (i + 1 < targets.size() && !moves && direct == 0)
                problems.push_back(where + targetName(i) +
                                   ": nothing there moves the guide on (a giver whose "
                                   "showTutorial is bound, a purchase point or a converting "
                                   "taker)");
        }
        // The last target's own hook is counted as well: three purchase points give 3 hooks while
        // only 2 targets follow the first, so that line is reported.
        if (hooks > targets.size() - 1)
            problems.push_back(where + "tutorialPoint: " + std::to_string(hooks) +
                               " hooks move the guide on, but only " +
                               std::to_string(targets.size() - 1) + " targets follow the first");
        const SceneObject* last = targets.back().get();
        // With no ending bound at all, one general problem is enough; the last target is compared
        // only when some taker does end the guide.
        if (doneAt.empty())
            problems.push_back(where +
                               "tutorialPoint: no taker's tutorialDone is bound, so the guide "
                               "never finishes");
        else if (!doneAt.count("*") && last && !doneAt.count(last->path()))
            problems.push_back(where + targetName(targets.size() - 1) +
                               ": the last target's taker does not bind tutorialDone");
    }
}

void registerTypes() {
    // A second call returns at once, so neither the type nor the scene check is added twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.component<GuidePlanner>("GuidePlanner")
        .field("carrier", &GuidePlanner::carrier)
        .required()
        .field("replanEvery", &GuidePlanner::replanEvery)
        .field("patience", &GuidePlanner::patience)
        .field("hold", &GuidePlanner::hold)
        .field("padClearance", &GuidePlanner::padClearance)
        .validate([](const GuidePlanner& p, engine::LoadContext& ctx) {
            // The limits are written as negated comparisons so that NaN is refused too: each
            // comparison with NaN is false, and the negation turns that into an error.
            if (!(p.replanEvery > 0.0f)) ctx.fieldError("replanEvery", "must be above 0 seconds");
            if (!(p.patience > 0.0f)) ctx.fieldError("patience", "must be above 0 seconds");
            if (!(p.hold >= 0.0f)) ctx.fieldError("hold", "must be 0 seconds or more");
            if (!(p.padClearance >= 0.0f && p.padClearance <= 5.0f))
                ctx.fieldError("padClearance", "must be 0 to 5 metres");
        });
    engine::ContentLibrary::addSceneCheck(checkGuide);
}

}  // namespace guide
