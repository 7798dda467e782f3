/*
 * Registers the player's types with the engine's registry, along with the resource counters of
 * idle::ArcadeManager, and adds two entries to the run report. Each registration ties a quoted
 * name to a field or an operation. The report entries share one snapshot, which look() refreshes
 * from the world it is given. captureRunReport refreshes it when the application quits, so a
 * report written after that can fall back on the values kept there.
 */
#include "player/player_types.h"

#include <array>

#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "idle/arcade_manager.h"
#include "player/animation_motor.h"
#include "player/player_attack.h"
#include "player/player_input.h"
#include "player/player_motor.h"
#include "player/resource_effects.h"
#include "player/tree_health.h"
#include "ui/camera/smooth_camera.h"

namespace player {

namespace {

/// What the report shows, kept from the last look at the running scene: the scene is torn down
/// at quit, before the report is written.
struct Snapshot {
    bool havePlayer = false;
    engine::Vec3 playerPosition{};
    bool haveCounters = false;
    // Starts as zeros, which is what the report shows if no look has ever found the counters.
    std::array<int32_t, frame::kResourceKindCount> counters{};
};
// One snapshot serves the whole process. Nothing here clears it, so a value stays until a later
// look overwrites it.
Snapshot g_snapshot;

// Copies the player's position and the counters into g_snapshot. The two halves are independent
// and each writes only when its source is found, so a look at a scene already torn down keeps the
// last values instead of zeroing them.
void look(engine::World& world) {
    if (engine::SceneObject* player = world.findWithTag("Player")) {
        g_snapshot.havePlayer = true;
        g_snapshot.playerPosition = player->position();
    }
    idle::ArcadeManager* manager = idle::ArcadeManager::instance.get();
    // The manager alone is not enough: its data asset must be set too before the counters are
    // read. Otherwise the earlier numbers stay.
    if (manager && manager->ArcadeData) {
        g_snapshot.haveCounters = true;
        for (int32_t i = 0; i < frame::kResourceKindCount; ++i)
            g_snapshot.counters[size_t(i)] = manager->Counter(i);
    }
}

void registerReport() {
    auto& report = engine::RunReport::get();
    // Looks again when the entry is produced: a live scene gives fresh values, while one without a
    // player or a manager leaves what captureRunReport kept.
    report.addJson([](nlohmann::json& json, engine::World& world) {
        look(world);
        // Copied after look() so that it includes the refresh.
        const engine::Vec3 p = g_snapshot.playerPosition;
        json["player_position"] = {p.x, p.y, p.z};
        // Written as an array in index order: entry i holds Counter(i), and the length follows
        // kResourceKindCount.
        json["counters"] = g_snapshot.counters;
    });
    report.addSummary([](engine::World& world) {
        // Refreshes for itself, so the summary does not depend on the JSON entry having run first.
        look(world);
        return "logs=" + std::to_string(g_snapshot.counters[1]);
    });
}

void registerCounters(engine::Registry& r) {
    // The name "ArcadeData" is used twice: here for the asset type, and below for the manager's
    // field.
    r.asset<idle::ArcadeData>("ArcadeData")
        .field("CurrentResources", &idle::ArcadeData::CurrentResources)
        .required()
        .field("ResourceToCoinMultiply", &idle::ArcadeData::ResourceToCoinMultiply);
    using idle::ArcadeManager;
    r.component<ArcadeManager>("ArcadeManager")
        .field("ArcadeData", &ArcadeManager::ArcadeData)
        .field("ResourceLabels", &ArcadeManager::ResourceLabels)
        .field("ResourceSprites", &ArcadeManager::ResourceSprites)
        .field("ResourceImages", &ArcadeManager::ResourceImages)
        .field("ResourceTexts", &ArcadeManager::ResourceTexts)
        .field("CoinText", &ArcadeManager::CoinText)
        .field("CameraController", &ArcadeManager::CameraController)
        .field("Player", &ArcadeManager::Player)
        .field("MarketPanel", &ArcadeManager::MarketPanel)
        .field("SellPoint", &ArcadeManager::SellPoint)
        .op("resetResourceData", &ArcadeManager::resetResourceData)
        .op("OpenMarketPanel", &ArcadeManager::OpenMarketPanel)
        .op("CloseMarketPanel", &ArcadeManager::CloseMarketPanel)
        .op("SellResourceButton", &ArcadeManager::SellResourceButton)
        .op("PlayGameAction", &ArcadeManager::PlayGameAction);
}

}  // namespace

// Gives PlayerMotor::onApplicationQuit a way to reach look(), which is private to this file. The
// call has to come while the player and the manager can still be found, or the report shows older
// values.
void captureRunReport(engine::World& world) {
    look(world);
}

void registerTypes() {
    // The guard covers the report as well as the types: a second pass would add both report
    // callbacks again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    // The numbers are written out by hand and have to match the PlayerState enumeration in
    // player/player_movement.h, so a state added or renumbered there needs the same change here.
    r.enumeration<player::PlayerState>("PlayerState", {{"MainMenu", 0},
                                                       {"Running", 1},
                                                       {"FinalMomentum", 2},
                                                       {"Falling", 3},
                                                       {"Complete", 4},
                                                       {"Fail", 5}});

    // Registered ahead of the two records below that name it as their base. A _hash left at 0 is
    // computed from the name on first use.
    r.record<BaseParameter>("BaseParameter")
        .field("_parameterName", &BaseParameter::_parameterName)
        .field("_hash", &BaseParameter::_hash);
    r.record<FloatParameter>("FloatParameter")
        .base<BaseParameter>()
        .field("_smoothTime", &FloatParameter::_smoothTime);
    r.record<TriggerParameter>("TriggerParameter").base<BaseParameter>();

    // Registered ahead of PlayerMotor, which names it as its base and so takes its playerState
    // field from here.
    r.component<PlayerMovement>("PlayerMovement")
        .field("playerState", &PlayerMovement::playerState);
    r.record<MoveAxes>("MoveAxes").field("h", &MoveAxes::h).field("v", &MoveAxes::v);
    // Move is overloaded, so the cast is needed to pick the version that takes one MoveAxes
    // record. The body is not a field here because start() finds it on the object.
    r.component<PlayerMotor>("PlayerMotor")
        .base<PlayerMovement>()
        .field("_turnSpeed", &PlayerMotor::_turnSpeed)
        .field("_moveSpeed", &PlayerMotor::_moveSpeed)
        .op("Move", static_cast<void (PlayerMotor::*)(const MoveAxes&)>(&PlayerMotor::Move));
    // _motor and _animationMotor are left out because start() looks them up on the same object.
    r.component<PlayerInput>("PlayerInput")
        .field("_input", &PlayerInput::_input)
        .field("_freezeOnUnHold", &PlayerInput::_freezeOnUnHold);
    // Only the link to the player is set by content. The joystick is found on the reader's own
    // object at start.
    r.component<InputReader>("InputReader").field("playerInput", &InputReader::playerInput);
    r.component<AnimationMotor>("AnimationMotor")
        .field("_moveParameter", &AnimationMotor::_moveParameter)
        .field("_triggerParameter", &AnimationMotor::_triggerParameter)
        .op("Attack", &AnimationMotor::Attack);

    // _attackDelayWait and _animation are left out because start() fills them, the wait from
    // _attackDelay and the other from the same object.
    r.component<PlayerAttack>("PlayerAttack")
        .field("_attackRange", &PlayerAttack::_attackRange)
        .field("_attackMask", &PlayerAttack::_attackMask)
        .field("_attackDelay", &PlayerAttack::_attackDelay)
        .field("_damage", &PlayerAttack::_damage)
        .field("_touchRange", &PlayerAttack::_touchRange);
    r.component<TreeHealth>("TreeHealth")
        .field("collectableType", &TreeHealth::collectableType)
        .field("maxHealth", &TreeHealth::maxHealth)
        .field("currentHealth", &TreeHealth::currentHealth)
        .field("resourceAmount", &TreeHealth::resourceAmount)
        .field("_mesh", &TreeHealth::_mesh)
        .field("OnDamage", &TreeHealth::OnDamage)
        .field("OnDeath", &TreeHealth::OnDeath)
        .field("OnRespawn", &TreeHealth::OnRespawn)
        .field("regenerateTime", &TreeHealth::regenerateTime)
        .field("regrowClearance", &TreeHealth::regrowClearance)
        .field("regrowRetrySeconds", &TreeHealth::regrowRetrySeconds)
        .field("RegenerateSuccessful", &TreeHealth::RegenerateSuccessful)
        .op("Init", &TreeHealth::Init)
        .op("GetDamage", &TreeHealth::GetDamage)
        .op("Dead", &TreeHealth::Dead)
        .op("GatherResource", &TreeHealth::GatherResource)
        .op("Respawn", &TreeHealth::Respawn)
        .op("StartRegeneration", &TreeHealth::StartRegeneration);
    r.component<OnResourceHit>("OnResourceHit")
        .field("duration", &OnResourceHit::duration)
        .field("strength", &OnResourceHit::strength)
        .field("vibration", &OnResourceHit::vibration)
        .field("randomness", &OnResourceHit::randomness)
        .field("fadeOut", &OnResourceHit::fadeOut)
        .op("StartFX", &OnResourceHit::StartFX)
        .op("Tween", &OnResourceHit::Tween);
    r.component<OnRegenerate>("OnRegenerate")
        .field("tweenTime", &OnRegenerate::tweenTime)
        .field("_easeType", &OnRegenerate::_easeType)
        .op("Tween", &OnRegenerate::Tween);

    registerCounters(r);
    // The callbacks added here capture nothing. They work from g_snapshot and the world they are
    // handed, so they hold no pointer into a scene.
    registerReport();
}

}  // namespace player
