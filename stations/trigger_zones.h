// The zones of the stations: the tag-filtered relay beside every station, the two zone bases
// (trigger volumes and physics contacts) with their optional sound, and the market's door zone.
#pragma once

#include <string>

#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/object.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
struct Collision;
}  // namespace engine

namespace stations {

/// Relays the trigger reports of its object's volume, for objects tagged `targetTag`, to three
/// editor-bound events. `triggeredObject` names the last object that passed and is never cleared.
class ObjectTrigger : public engine::Component {
  public:
    std::string targetTag;
    engine::Event TriggerExit;
    engine::Event TriggerEnter;
    engine::Event TriggerStay;
    engine::Ref<engine::SceneObject> triggeredObject;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

  private:
    bool pass(engine::Collider& other);
};

/// The optional sound of a zone.
struct Sounds {
    engine::AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    /// Made when the zone starts; never authored.
    engine::Ref<engine::AudioSource> source;
};

/// Shared by both zone bases: filter and sound.
struct ZoneFilter {
    static bool passes(const engine::SceneObject& other, bool useTag, const std::string& targetTag,
                       engine::LayerMask tagetLayer);
    /// Makes the sound source (a new root object) when a clip is set.
    static void makeSource(engine::Component& zone, Sounds& sounds);
    static void play(Sounds& sounds);
};

/// A trigger-volume zone filtered by tag or layer; derived zones implement the two operations.
class TriggerEvents : public engine::Component {
  public:
    bool useTag = false;
    std::string targetTag;
    engine::LayerMask tagetLayer{};
    Sounds sounds;

    virtual void TriggerEnter(engine::SceneObject* triggeredObject) = 0;
    virtual void TriggerExit(engine::SceneObject* triggeredObject) = 0;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

/// A physics-contact zone filtered by tag or layer; derived zones implement the three operations.
class CollisionEvents : public engine::Component {
  public:
    bool useTag = false;
    std::string targetTag;
    engine::LayerMask tagetLayer{};
    Sounds sounds;

    virtual void CollisionEnter(const engine::Collision& triggeredObject) = 0;
    virtual void CollisionExit(const engine::Collision& triggeredObject) = 0;
    virtual void CollisionStay(const engine::Collision& triggeredObject) = 0;

    void start() override;
    void onCollisionEnter(const engine::Collision& contact) override;
    void onCollisionStay(const engine::Collision& contact) override;
    void onCollisionExit(const engine::Collision& contact) override;

  private:
    bool pass(const engine::Collision& contact);
};

/// The market hall's door: the market panel is open while the player stands in it.
class DoorTrigger : public TriggerEvents {
  public:
    void TriggerEnter(engine::SceneObject* triggeredObject) override;
    void TriggerExit(engine::SceneObject* triggeredObject) override;
};

}  // namespace stations
