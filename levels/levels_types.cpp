#include "levels/levels_types.h"

#include "engine/content/registry.h"
#include "engine/physics/physics.h"
#include "frame/reference_manager.h"
#include "levels/drone.h"
#include "levels/game_manager.h"
#include "levels/people_manager.h"
#include "levels/train_controller.h"
#include "levels/random_people.h"
#include "levels/trap_move.h"
#include "levels/turbine_action.h"

namespace levels {

namespace {

/// Every entry of an authored list must be set.
template <class List>
void checkEntries(const List& list, const char* field, engine::LoadContext& ctx) {
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i])
            ctx.fieldError(std::string(field) + "[" + std::to_string(i) + "]", "entry is not set");
}

}  // namespace

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.component<GameManager>("GameManager")
        .field("referenceManager", &GameManager::referenceManager);
    r.component<PeopleManager>("PeopleManager")
        .field("referenceManager", &PeopleManager::referenceManager)
        .field("peoplePrefabs", &PeopleManager::peoplePrefabs)
        .field("points", &PeopleManager::points)
        .field("PeopleParent", &PeopleManager::PeopleParent)
        .check([](const PeopleManager& m, engine::LoadContext& ctx) {
            // Spawning and destinations need at least one template and one point.
            if (m.peoplePrefabs.empty())
                ctx.fieldError("peoplePrefabs", "needs at least one walker template");
            if (m.points.empty()) ctx.fieldError("points", "needs at least one point");
            checkEntries(m.peoplePrefabs, "peoplePrefabs", ctx);
            checkEntries(m.points, "points", ctx);
        });
    r.component<RandomPeople>("RandomPeople");
    r.component<Drone>("Drone")
        .field("droneMesh", &Drone::droneMesh)
        .required()
        .field("explosionParticle", &Drone::explosionParticle)
        .field("pointA", &Drone::pointA)
        .required()
        .field("pointB", &Drone::pointB)
        .required()
        .field("speed", &Drone::speed)
        .field("rewardTime", &Drone::rewardTime)
        .field("move", &Drone::move)
        .op("Collect", &Drone::Collect)
        .check([](const Drone& d, engine::LoadContext& ctx) {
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
            if (!t.moveThisObject && !t.objectToUse)
                ctx.fieldError("objectToUse", "needs the object to move (or moveThisObject)");
        });
    r.component<TrainController>("TrainController")
        .field("giver", &TrainController::giver)
        .op("trainReached", &TrainController::trainReached)
        .op("generateStack", &TrainController::generateStack);
}

}  // namespace levels
