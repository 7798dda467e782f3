// Stops, restarts and re-times the game clock.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "frame/single_instance.h"

namespace frame {

class ReferenceManager;

/// Argument of SetTime for editor-bound events.
struct TimeChange {
    float delayValue = 0.0f;
    float timeValue = 1.0f;
};

class TimeManager : public engine::Component, public SingleInstance<TimeManager> {
  public:
    static constexpr const char* kFallbackName = "TimeManager";

    engine::Ref<ReferenceManager> referenceManager;

    void onEnable() override { PublishInstance(); }
    void OnEnableInit(ReferenceManager* hub);

    /// Time scale 0.
    void StopTime();
    /// Time scale 1.
    void StartTime();
    /// After delayValue seconds of scaled time, sets the time scale to timeValue.
    void SetTime(float delayValue, float timeValue);
    void SetTime(const TimeChange& change) { SetTime(change.delayValue, change.timeValue); }
    engine::Routine TimeDelay(float delayValue, float timeValue);
};

}  // namespace frame
