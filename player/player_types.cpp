#include "player/player_types.h"

#include "engine/content/registry.h"
#include "engine/core/run_report.h"
#include "engine/scene/world.h"
#include "idle/arcade_manager.h"
#include "player/animation_motor.h"
#include "player/player_attack.h"
#include "player/player_input.h"
#include "player/player_motor.h"
#include "player/resource_effects.h"
#include "player/tree_health.h"

namespace player {

namespace {

int counterValue(int kind) {
    idle::ArcadeManager* manager = idle::ArcadeManager::instance.get();
    if (!manager || !manager->ArcadeData) return 0;
    const auto& counters = manager->ArcadeData->CurrentResources;
    if (kind < 0 || size_t(kind) >= counters.size() || !counters[size_t(kind)]) return 0;
    return counters[size_t(kind)]->Value;
}

void registerReport() {
    auto& report = engine::RunReport::get();
    report.addJson([](nlohmann::json& json, engine::World& world) {
        engine::Vec3 p{};
        if (engine::SceneObject* player = world.findWithTag("Player")) p = player->position();
        json["player_position"] = {p.x, p.y, p.z};
        nlohmann::json counters = nlohmann::json::array();
        for (int kind = 0; kind < 7; ++kind) counters.push_back(counterValue(kind));
        json["counters"] = counters;
    });
    report.addSummary([](engine::World&) { return "logs=" + std::to_string(counterValue(1)); });
}

}  // namespace

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.enumeration<player::PlayerState>("PlayerState", {{"MainMenu", 0},
                                                       {"Running", 1},
                                                       {"FinalMomentum", 2},
                                                       {"Falling", 3},
                                                       {"Complete", 4},
                                                       {"Fail", 5}});

    r.record<BaseParameter>("BaseParameter")
        .field("_parameterName", &BaseParameter::_parameterName)
        .field("_hash", &BaseParameter::_hash);
    r.record<FloatParameter>("FloatParameter")
        .base<BaseParameter>()
        .field("_smoothTime", &FloatParameter::_smoothTime);
    r.record<TriggerParameter>("TriggerParameter").base<BaseParameter>();

    r.component<PlayerMovement>("PlayerMovement").field("playerState", &PlayerMovement::playerState);
    r.component<PlayerMotor>("PlayerMotor")
        .base<PlayerMovement>()
        .field("_turnSpeed", &PlayerMotor::_turnSpeed)
        .field("_moveSpeed", &PlayerMotor::_moveSpeed);
    r.component<PlayerInput>("PlayerInput")
        .field("_input", &PlayerInput::_input)
        .field("_freezeOnUnHold", &PlayerInput::_freezeOnUnHold);
    r.component<InputReader>("InputReader").field("playerInput", &InputReader::playerInput);
    r.component<AnimationMotor>("AnimationMotor")
        .field("_moveParameter", &AnimationMotor::_moveParameter)
        .field("_triggerParameter", &AnimationMotor::_triggerParameter)
        .op("Attack", &AnimationMotor::Attack);

    r.component<PlayerAttack>("PlayerAttack")
        .field("_attackRange", &PlayerAttack::_attackRange)
        .field("_attackMask", &PlayerAttack::_attackMask)
        .field("_attackDelay", &PlayerAttack::_attackDelay)
        .field("_damage", &PlayerAttack::_damage);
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

    registerReport();
}

}  // namespace player
