/*
 * Tells the content loader how helpers and their posts are read from content, and rejects data the
 * helper code could not work with. Checking has two levels: the lambdas given to the registry look
 * at one component's own values, while checkHelpers walks a whole scene and compares its helpers,
 * posts and level prices. registerTypes is the one entry point; it also hooks the helpers' results
 * into the run report. Problems are gathered as text with the path or field they belong to, so one
 * pass can list several.
 */
#include "helpers/helpers_types.h"

#include <set>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "helpers/helper.h"
#include "helpers/helper_post.h"
#include "levels/game_manager.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"

namespace helpers {

namespace {

// A helper placed in a scene is bound to its leg (a source and somewhere to deliver), and every
// helper a level asset prices must stand at a post of the scene, or its prices would offer
// nothing without a word.
void checkHelpers(engine::World& world, const std::string& file,
                  std::vector<std::string>& problems) {
    // These three lists are shared by all roots, so the loop relies on each call adding to what
    // the vectors already hold. Inactive objects must be included: a helper waiting to be hired is
    // hidden and would otherwise go unchecked.
    std::vector<levels::GameManager*> managers;
    std::vector<HelperPost*> posts;
    std::vector<Helper*> helpers;
    for (engine::SceneObject* root : world.roots()) {
        root->getComponentsInChildren(managers, /*includeInactive=*/true);
        root->getComponentsInChildren(posts, /*includeInactive=*/true);
        root->getComponentsInChildren(helpers, /*includeInactive=*/true);
    }
    // The registration below does not mark these three fields as required, so their absence is
    // reported here. The tests are independent: a helper with nothing bound yields three problems,
    // not just the first.
    for (const Helper* h : helpers) {
        const std::string where = file + ": " + h->object()->path() + ": Helper.";
        if (!h->source) problems.push_back(where + "source: needs the giver it takes from");
        if (!h->sourceStand)
            problems.push_back(where + "sourceStand: needs the spot beside its source");
        if (h->destinations.empty())
            problems.push_back(where + "destinations: needs at least one taker to deliver to");
    }
    // Names come from the helper's object, not the post's, and only through a post. A helper that
    // no post refers to therefore does not satisfy a price, even though it is in the scene.
    std::set<std::string> names;
    for (const HelperPost* post : posts)
        if (const Helper* h = post->helper.get()) names.insert(h->object()->name());
    for (const levels::GameManager* m : managers)
        for (size_t i = 0; i < m->levelsDetails.size(); ++i) {
            // An empty slot is skipped but still counted, so the index in the message is the
            // position in levelsDetails: with slot 0 empty, a fault in the second level reads
            // levelsDetails[1].
            const levels::GameLevelManager* level = m->levelsDetails[i];
            if (!level) continue;
            // The comparison runs one way. A price without a helper is a problem; a helper without
            // a price is not, since a level may leave it out.
            for (const auto& [name, price] : level->helperPrices)
                if (!names.count(name))
                    problems.push_back(file + ": " + m->object()->path() +
                                       ": GameManager.levelsDetails[" + std::to_string(i) +
                                       "]: helperPrices." + name +
                                       ": no helper of that name stands at a HelperPost");
        }
}

}  // namespace

// The guard makes repeated calls harmless: a second pass would add the report section, the types
// and the scene check again.
void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // The lambda runs when the report is made, so it reads HelperReport's entries as they stand
    // then and ignores the world it is given. With no entries, "helpers" is still written, as an
    // empty array.
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
        nlohmann::json list = nlohmann::json::array();
        for (const HelperReport::Entry& e : HelperReport::get().helpers)
            list.push_back({{"path", e.path},
                            {"step", e.step},
                            {"carried", e.carried},
                            {"delivered", e.delivered}});
        report["helpers"] = list;
    });
    auto& r = engine::Registry::get();
    r.record<HelperStop>("HelperStop")
        .field("taker", &HelperStop::taker)
        .required()
        .field("stand", &HelperStop::stand)
        .required();
    // Both values are required because a step states the full capacity and speed, not an increase;
    // the Helper check compares them directly with the values before.
    r.record<HelperStep>("HelperStep")
        .field("capacity", &HelperStep::capacity)
        .required()
        .field("speed", &HelperStep::speed)
        .required();
    r.component<Helper>("Helper")
        .field("source", &Helper::source)
        .field("sourceStand", &Helper::sourceStand)
        .field("destinations", &Helper::destinations)
        .field("StackParent", &Helper::StackParent)
        .required()
        .field("ResourcePrefabs", &Helper::ResourcePrefabs)
        .field("collectMoveDuration", &Helper::collectMoveDuration)
        .field("capacity", &Helper::capacity)
        .field("speed", &Helper::speed)
        .field("steps", &Helper::steps)
        .field("patience", &Helper::patience)
        .field("arriveDistance", &Helper::arriveDistance)
        .field("moveParameter", &Helper::moveParameter)
        .check([](const Helper& h, engine::LoadContext& ctx) {
            if (h.capacity < 1) ctx.fieldError("capacity", "a helper carries at least one item");
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // speeds.
            if (!(h.speed > 0.0f)) ctx.fieldError("speed", "a helper needs a walking speed");
            if (h.steps.size() != 3)
                ctx.fieldError("steps",
                               "needs three upgrade steps, has " + std::to_string(h.steps.size()));
            // The running pair starts at the unhired values and moves on to each step, even a
            // faulty one, so a single drop is reported once. Base capacity 2 with steps 4, 3, 3 at
            // equal speed: 4 passes, 3 is below 4 and reports steps[1], the last 3 equals its
            // predecessor and passes.
            int32_t capacity = h.capacity;
            float speed = h.speed;
            for (size_t i = 0; i < h.steps.size(); ++i) {
                const HelperStep& s = h.steps[i];
                if (s.capacity < capacity || s.speed < speed)
                    ctx.fieldError("steps[" + std::to_string(i) + "]",
                                   "a step never lowers the capacity or the speed");
                capacity = s.capacity;
                speed = s.speed;
            }
            // Counting starts at 1, so entry 0 may stay empty, and a list of one entry or none
            // passes.
            for (size_t k = 1; k < h.ResourcePrefabs.size(); ++k)
                if (!h.ResourcePrefabs[k])
                    ctx.fieldError("ResourcePrefabs[" + std::to_string(k) + "]",
                                   "needs the carried item of that kind");
        });
    r.component<HelperPost>("HelperPost")
        .field("helper", &HelperPost::helper)
        .required()
        .field("hirePoint", &HelperPost::hirePoint)
        .required()
        .field("stepPoints", &HelperPost::stepPoints)
        .field("hideDelay", &HelperPost::hideDelay)
        .op("Hire", &HelperPost::Hire)
        .op("StepUp", &HelperPost::StepUp)
        .check([](const HelperPost& p, engine::LoadContext& ctx) {
            // This count has to agree with the three steps demanded of Helper above. The two
            // checks do not look at each other, so change both together.
            if (p.stepPoints.size() != 3)
                ctx.fieldError("stepPoints", "needs one point per upgrade step (three), has " +
                                                 std::to_string(p.stepPoints.size()));
            for (size_t i = 0; i < p.stepPoints.size(); ++i)
                if (!p.stepPoints[i])
                    ctx.fieldError("stepPoints[" + std::to_string(i) + "]", "is not set");
        });
    // Registered as a scene check because it needs the posts, helpers and level list side by side,
    // which a check on one component does not see.
    engine::ContentLibrary::addSceneCheck(checkHelpers);
}

}  // namespace helpers
