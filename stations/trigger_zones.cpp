/*
 * Turns the engine's trigger and contact reports into filtered zone events. ObjectTrigger tests a
 * tag, remembers the object and fires bound events, from which a station such as a Taker can look
 * up who came in. The two zone bases share ZoneFilter instead: a report that passes plays the
 * optional sound and then reaches the operation of the derived zone. Their start() has to run
 * before a sound can be heard, because it makes the source.
 */
#include "stations/trigger_zones.h"

#include "engine/audio/audio_source.h"
#include "engine/core/trace.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/tags.h"
#include "idle/arcade_manager.h"

namespace stations {

namespace {

/// Notes the player entering or leaving a zone in the trace (`zone` is the zone's scene path).
void traceZone(const char* ev, const engine::Component& zone, const engine::SceneObject& other) {
    if (other.tag() != frame::Tags::PlayerTag) return;
    engine::traceEvent(ev, [&] {
        return nlohmann::json{{"zone", zone.object()->path()}, {"who", "player"}};
    });
}

}  // namespace

// --- ObjectTrigger -------------------------------------------------------------------------------

bool ObjectTrigger::pass(engine::Collider& other) {
    engine::SceneObject* o = other.object();
    // A relay without a targetTag lets nothing through.
    if (!o || targetTag.empty() || o->tag() != targetTag) return false;
    // Stored before the caller invokes its event, so the handlers can read it. With two matching
    // objects in the volume, the one reported last is named.
    triggeredObject.reset(o);
    return true;
}

void ObjectTrigger::onTriggerEnter(engine::Collider& other) {
    if (!pass(other)) return;
    traceZone("zone_enter", *this, *other.object());
    TriggerEnter.invoke();
}

void ObjectTrigger::onTriggerStay(engine::Collider& other) {
    if (pass(other)) TriggerStay.invoke();
}

void ObjectTrigger::onTriggerExit(engine::Collider& other) {
    if (!pass(other)) return;
    traceZone("zone_exit", *this, *other.object());
    TriggerExit.invoke();
}

// --- zone bases ----------------------------------------------------------------------------------

bool ZoneFilter::passes(const engine::SceneObject& other, bool useTag, const std::string& targetTag,
                        engine::LayerMask tagetLayer) {
    // One criterion applies at a time: with useTag set the layer is ignored, otherwise the tag is.
    if (useTag) return other.tag() == targetTag;
    return tagetLayer.contains(other.layer());
}

void ZoneFilter::makeSource(engine::Component& zone, Sounds& sounds) {
    // Without a clip the source stays null and play() does nothing.
    if (!sounds.clip) return;
    engine::SceneObject* holder = zone.world().createObject(zone.object()->name() + " Sound");
    auto* source = holder->addComponent<engine::AudioSource>();
    // Keeps the sound silent until a report passes the filter.
    source->playOnAwake = false;
    source->volume = sounds.volume;
    source->pitch = sounds.pitch;
    source->clip = sounds.clip;
    sounds.source.reset(source);
}

void ZoneFilter::play(Sounds& sounds) {
    if (engine::AudioSource* source = sounds.source.get()) {
        // A sound still running from an earlier report gives way to the new one.
        source->Stop();
        source->Play();
    }
}

// A derived zone that overrides start() has to call this one, or it stays without its sound.
void TriggerEvents::start() {
    ZoneFilter::makeSource(*this, sounds);
}

void TriggerEvents::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject* o = other.object();
    if (!o || !ZoneFilter::passes(*o, useTag, targetTag, tagetLayer)) return;
    ZoneFilter::play(sounds);
    traceZone("zone_enter", *this, *o);
    TriggerEnter(o);
}

// The filter is asked again on the way out, so an object whose tag or layer changed inside the
// zone may get no matching exit.
void TriggerEvents::onTriggerExit(engine::Collider& other) {
    engine::SceneObject* o = other.object();
    if (!o || !ZoneFilter::passes(*o, useTag, targetTag, tagetLayer)) return;
    ZoneFilter::play(sounds);
    traceZone("zone_exit", *this, *o);
    TriggerExit(o);
}

void CollisionEvents::start() {
    ZoneFilter::makeSource(*this, sounds);
}

// More than a test: a contact that passes also plays the sound, so call it once per report.
bool CollisionEvents::pass(const engine::Collision& contact) {
    if (!contact.object || !ZoneFilter::passes(*contact.object, useTag, targetTag, tagetLayer))
        return false;
    ZoneFilter::play(sounds);
    return true;
}

void CollisionEvents::onCollisionEnter(const engine::Collision& contact) {
    if (pass(contact)) CollisionEnter(contact);
}

void CollisionEvents::onCollisionStay(const engine::Collision& contact) {
    if (pass(contact)) CollisionStay(contact);
}

void CollisionEvents::onCollisionExit(const engine::Collision& contact) {
    if (pass(contact)) CollisionExit(contact);
}

// --- DoorTrigger ---------------------------------------------------------------------------------

void DoorTrigger::TriggerEnter(engine::SceneObject*) {
    // The object needs no check here, since the base class has filtered it. Without an arcade
    // manager the door does nothing.
    if (idle::ArcadeManager* m = idle::ArcadeManager::Instance()) m->OpenMarketPanel();
}

void DoorTrigger::TriggerExit(engine::SceneObject*) {
    if (idle::ArcadeManager* m = idle::ArcadeManager::Instance()) m->CloseMarketPanel();
}

}  // namespace stations
