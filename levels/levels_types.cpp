/*
 * Tells the engine's registry which fields, operations and checks belong to the level data and the
 * components of this module. registerTypes() does its work on the first call only: it registers
 * the level rule's types, adds the player's progress to the run report, then registers records,
 * assets and components. The checks look at loaded values and report through the load context
 * instead of throwing or repairing them. They enforce what the run-time code relies on, such as
 * list lengths that match the level slots.
 */
#include "levels/levels_types.h"

#include <algorithm>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/prefs.h"
#include "engine/core/run_report.h"
#include "engine/physics/physics.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "levelgen/level_rule.h"
#include "levels/drone.h"
#include "levels/game_manager.h"
#include "levels/people_manager.h"
#include "levels/random_people.h"
#include "levels/train_controller.h"
#include "levels/trap_move.h"
#include "levels/turbine_action.h"
#include "stations/taker.h"

namespace levels {

namespace {

// The authored lists must cover every level's slots: store lists as long as the most slots of
// any level, the train and point lists as long as the store list, and two machines per tier.
void checkLevelLists(const GameManager& m, engine::LoadContext& ctx) {
    // Without a level there is no slot count to measure the other lists against, so the remaining
    // checks are skipped.
    if (m.levelsDetails.empty()) {
        ctx.fieldError("levelsDetails", "needs at least one level asset");
        return;
    }
    size_t slots = 0;
    for (size_t i = 0; i < m.levelsDetails.size(); ++i) {
        // The entry must be skipped because the size is read through it below; going on lets one
        // load report all unset entries.
        if (!m.levelsDetails[i]) {
            ctx.fieldError("levelsDetails[" + std::to_string(i) + "]", "level asset is not set");
            continue;
        }
        // The lists have to fit the largest level: levels with 2, 4 and 3 slots give 4.
        slots = std::max(slots, m.levelsDetails[i]->levels.size());
    }
    const std::string need = " (the largest level has " + std::to_string(slots) + " slots)";
    // Reports a list that is too short and carries on, so several short lists show up in one load.
    // Longer lists pass.
    auto atLeast = [&](size_t size, size_t wanted, const char* field, const std::string& why) {
        if (size < wanted)
            ctx.fieldError(field, "has " + std::to_string(size) + " entries, needs " +
                                      std::to_string(wanted) + why);
    };
    atLeast(m.shipStoreCollection.size(), slots, "shipStoreCollection", need);
    atLeast(m.shipTaker.size(), slots, "shipTaker", need);
    // The point and train lists are measured against the store list itself, not the slot count,
    // because GameManager::awake() hides all three by the same index. With 5 stores and a largest
    // level of 3 slots, 5 points are needed.
    const size_t stores = m.shipStoreCollection.size();
    atLeast(m.shipStoreCollectionPoint.size(), stores, "shipStoreCollectionPoint",
            " (one per ship store)");
    atLeast(m.trainStoreCollection.size(), stores, "trainStoreCollection", " (one per ship store)");
    // SetData() reads entries 0 and 1 of a tier, hence the minimum of two. The other tiers must
    // also be as long as the basic one, whose length bounds the loop in awake() that hides all
    // three: 3 basic machines ask for 3 in each other tier, while 1 still asks for 2.
    atLeast(m.basicMachineBothActive.size(), 2, "basicMachineBothActive", " (two machines a tier)");
    atLeast(m.medMachineBothActive.size(), std::max<size_t>(2, m.basicMachineBothActive.size()),
            "medMachineBothActive", " (two machines a tier, as many as the basic tier)");
    atLeast(m.proMachineBothActive.size(), std::max<size_t>(2, m.basicMachineBothActive.size()),
            "proMachineBothActive", " (two machines a tier, as many as the basic tier)");
    // An unset taker would be left out of currentLevelTaker, and the level could then be won
    // without that store.
    for (size_t i = 0; i < m.shipTaker.size(); ++i)
        if (!m.shipTaker[i]) ctx.fieldError("shipTaker[" + std::to_string(i) + "]", "is not set");
    // The rule is optional. When present, it is checked against the same authored levels that are
    // passed to it by count at run time, and each problem becomes its own error.
    if (m.levelRule)
        for (const std::string& problem : m.levelRule->problemsWith(m.levelsDetails))
            ctx.fieldError("levelRule", problem);
}

}  // namespace

namespace {

/// Every entry of an authored list must be set.
template <class List>
void checkEntries(const List& list, const char* field, engine::LoadContext& ctx) {
    // Works for lists of references and of plain pointers alike, since it only tests each entry as
    // a condition. The index goes into the field name, as in points[2], so the author can find the
    // entry.
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i])
            ctx.fieldError(std::string(field) + "[" + std::to_string(i) + "]", "entry is not set");
}

}  // namespace

void registerTypes() {
    // The flag is set before any registration, so a repeated call returns at once and neither the
    // types nor the report section are added twice.
    static bool done = false;
    if (done) return;
    done = true;
    levelgen::registerTypes();  // the game manager's level rule
    // The values are read when the callback runs, not here. A win has already increased the stored
    // number, so after winning level 4 the report shows level 5 together with the count of wins in
    // this run. Without a preference store the level is 0.
    engine::RunReport::get().addJson([](nlohmann::json& report, engine::World& world) {
        engine::PreferenceStore* prefs = world.services().prefs;
        report["level"] = prefs ? prefs->getInt(frame::keys::LevelNo, 0) : 0;
        report["levels_won"] = GameManager::winsThisRun;
    });
    auto& r = engine::Registry::get();
    r.record<levelData>("levelData")
        .field("takerType", &levelData::takerType)
        .field("maxCounter", &levelData::maxCounter)
        .field("basicMachineBothActive", &levelData::basicMachineBothActive)
        .field("medMachineBothActive", &levelData::medMachineBothActive)
        .field("proMachineBothActive", &levelData::proMachineBothActive)
        .field("purchasablePrice_1", &levelData::purchasablePrice_1)
        .field("purchasablePrice_2", &levelData::purchasablePrice_2)
        .check([](const levelData& d, engine::LoadContext& ctx) {
            // A size of zero or less would also never grow, since storeSizeForLevel() returns such
            // values unchanged.
            if (d.maxCounter <= 0) ctx.fieldError("maxCounter", "a store needs at least one item");
            // Zero is accepted here, unlike the helper and gate prices below, which must be at
            // least 1.
            if (d.purchasablePrice_1 < 0 || d.purchasablePrice_2 < 0)
                ctx.fieldError("purchasablePrice_1", "prices cannot be negative");
        });
    r.record<helperPrice>("helperPrice")
        .field("hire", &helperPrice::hire)
        .required()
        .field("steps", &helperPrice::steps)
        .required();
    r.record<lockedArea>("lockedArea")
        .field("area", &lockedArea::area)
        .required()
        .field("price", &lockedArea::price)
        .field("money", &lockedArea::money)
        .check([](const lockedArea& a, engine::LoadContext& ctx) {
            if (a.area.empty()) ctx.fieldError("area", "needs the name of an area of the scene");
            // The sign checks and the pair check below are independent. Price 5 with money 0
            // passes, and 5 with 3 fails as paid both ways. Price -2 with money 0 gives two
            // errors, one for the sign and one for the missing price.
            if (a.price < 0) ctx.fieldError("price", "cannot be negative");
            if (a.money < 0) ctx.fieldError("money", "cannot be negative");
            if (a.price > 0 && a.money > 0)
                ctx.fieldError("money", "a gate is paid in goods (price) or in money, not both");
            else if (a.price < 1 && a.money < 1)
                ctx.fieldError("price",
                               "a gate needs a price of at least 1, in goods (price) or "
                               "in money (money)");
        });
    r.asset<GameLevelManager>("GameLevelManager")
        .field("levels", &GameLevelManager::levels)
        .field("helperPrices", &GameLevelManager::helperPrices)
        .field("areas", &GameLevelManager::areas)
        .check([](const GameLevelManager& l, engine::LoadContext& ctx) {
            // A level without slots would collect no takers, leaving checkStatusGame() nothing to
            // wait for.
            if (l.levels.empty()) ctx.fieldError("levels", "a level needs at least one store slot");
        })
        .check([](const GameLevelManager& l, engine::LoadContext& ctx) {
            // The helper's name becomes part of the field name, so an error points at one entry of
            // the map.
            for (const auto& [name, p] : l.helperPrices) {
                const std::string field = "helperPrices." + name;
                if (p.hire <= 0)
                    ctx.fieldError(field + ".hire", "a hire point needs a price of at least 1");
                // The count and the values are checked separately: steps of 10, 0 give one error
                // for having two entries and another for the zero.
                if (p.steps.size() != 3)
                    ctx.fieldError(field + ".steps", "needs the prices of the three steps, has " +
                                                         std::to_string(p.steps.size()));
                for (int32_t price : p.steps)
                    if (price <= 0)
                        ctx.fieldError(field + ".steps", "a step needs a price of at least 1");
            }
        });
    // currentLevelData, currentLayout, currentAreaOrder and currentLevelTaker are not registered,
    // because awake() works them out anew for each level. The list check runs on the whole
    // component, since it compares several fields with each other.
    r.component<GameManager>("GameManager")
        .field("referenceManager", &GameManager::referenceManager)
        .field("levelNo", &GameManager::levelNo)
        .field("winLevelNo", &GameManager::winLevelNo)
        .field("trainStoreCollection", &GameManager::trainStoreCollection)
        .field("ship", &GameManager::ship)
        .required()
        .field("shipStoreCollection", &GameManager::shipStoreCollection)
        .field("shipStoreCollectionPoint", &GameManager::shipStoreCollectionPoint)
        .field("shipTaker", &GameManager::shipTaker)
        .field("levelsDetails", &GameManager::levelsDetails)
        .required()
        .field("levelRule", &GameManager::levelRule)
        .field("levelWinPopup", &GameManager::levelWinPopup)
        .field("winPopupDelay", &GameManager::winPopupDelay)
        .field("levelWinParticle", &GameManager::levelWinParticle)
        .field("levelWinFireParticle", &GameManager::levelWinFireParticle)
        .field("basicMachineBothActive", &GameManager::basicMachineBothActive)
        .field("medMachineBothActive", &GameManager::medMachineBothActive)
        .field("proMachineBothActive", &GameManager::proMachineBothActive)
        .op("nextBtnClick", &GameManager::nextBtnClick)
        .op("checkStatusGame", &GameManager::checkStatusGame)
        .check(checkLevelLists);
    // peopleList is not registered because it holds walkers spawned at run time.
    r.component<PeopleManager>("PeopleManager")
        .field("referenceManager", &PeopleManager::referenceManager)
        .field("peoplePrefabs", &PeopleManager::peoplePrefabs)
        .field("points", &PeopleManager::points)
        .field("PeopleParent", &PeopleManager::PeopleParent)
        .check([](const PeopleManager& m, engine::LoadContext& ctx) {
            // Spawning and destinations need at least one template and one point.
            if (m.peoplePrefabs.empty())
                ctx.fieldError("peoplePrefabs", "needs at least one walker template");
            // Without a point RandomPoint() returns null, and each walker would ask for a
            // destination again on every update.
            if (m.points.empty()) ctx.fieldError("points", "needs at least one point");
            // The size checks alone would accept a list whose only entry is unset, so the entries
            // are checked as well.
            checkEntries(m.peoplePrefabs, "peoplePrefabs", ctx);
            checkEntries(m.points, "points", ctx);
        });
    // No fields are registered: the agent is looked up in awake() and the destination comes from
    // the people manager.
    r.component<RandomPeople>("RandomPeople");
    // rewardTime and move can be authored, so a drone may start partway through its cycle. A
    // hidden drone with rewardTime 24 appears after about 1 / 0.01 = 100 steps, under two game
    // seconds.
    r.component<Drone>("Drone")
        .field("droneMesh", &Drone::droneMesh)
        .required()
        .field("explosionParticle", &Drone::explosionParticle)
        .field("explosionLifetime", &Drone::explosionLifetime)
        .field("pointA", &Drone::pointA)
        .required()
        .field("pointB", &Drone::pointB)
        .required()
        .field("speed", &Drone::speed)
        .field("rewardTime", &Drone::rewardTime)
        .field("move", &Drone::move)
        .op("Collect", &Drone::Collect)
        .check([](const Drone& d, engine::LoadContext& ctx) {
            // An empty list is allowed, as Collect() then spawns no burst; an unset entry would
            // make the burst missing only when it happens to be drawn.
            checkEntries(d.explosionParticle, "explosionParticle", ctx);
        });
    r.component<TurbineAction>("TurbineAction")
        .field("rigidbody", &TurbineAction::rigidbody)
        .required()
        .field("angularDrag", &TurbineAction::angularDrag)
        .field("maxAngularVelocity", &TurbineAction::maxAngularVelocity)
        .field("torqueZValue", &TurbineAction::torqueZValue)
        .field("isPurchased", &TurbineAction::isPurchased)
        .op("Purchased", &TurbineAction::Purchased);
    r.component<TrapMove>("TrapMove")
        .field("moveSpeed", &TrapMove::moveSpeed)
        .field("pointA", &TrapMove::pointA)
        .required()
        .field("pointB", &TrapMove::pointB)
        .required()
        .field("reverseMove", &TrapMove::reverseMove)
        .field("objectToUse", &TrapMove::objectToUse)
        .field("moveThisObject", &TrapMove::moveThisObject)
        .check([](const TrapMove& t, engine::LoadContext& ctx) {
            // objectToUse cannot simply be marked required, because it may stay unset when
            // moveThisObject is on.
            if (!t.moveThisObject && !t.objectToUse)
                ctx.fieldError("objectToUse", "needs the object to move (or moveThisObject)");
        });
    r.component<TrainController>("TrainController")
        .field("giver", &TrainController::giver)
        .op("trainReached", &TrainController::trainReached)
        .op("generateStack", &TrainController::generateStack);
}

}  // namespace levels
