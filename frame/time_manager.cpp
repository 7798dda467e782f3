/*
 * Sets the world's time scale, either at once or from a routine after a delay.
 */
#include "frame/time_manager.h"

#include "engine/scene/world.h"
#include "frame/reference_manager.h"

namespace frame {

void TimeManager::OnEnableInit(ReferenceManager* hub) {
    referenceManager = hub;
}

void TimeManager::StopTime() {
    world().setTimeScale(0.0f);
}

void TimeManager::StartTime() {
    world().setTimeScale(1.0f);
}

void TimeManager::SetTime(float delayValue, float timeValue) {
    startRoutine(TimeDelay(delayValue, timeValue));
}

engine::Routine TimeManager::TimeDelay(float delayValue, float timeValue) {
    // This wait counts scaled time, so at time scale 0 it stands still until the clock restarts.
    co_await engine::WaitSeconds{delayValue};
    world().setTimeScale(timeValue);
}

}  // namespace frame
