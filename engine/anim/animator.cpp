/*
 * Plays a controller's clips on the objects below an animator, blends between states and calls
 * operations at the clips' event times. Each update advances the current state and, during a fade,
 * the next one, firing the events passed; then it looks for a transition and writes the pose.
 * Parameters, addressed by a name's hash, are set by game code and read by the transition
 * conditions. bind() resolves paths and event receivers once into bindings_ and clips_, which are
 * linked by indices, so a rebind asked for during an update waits until the pose is written.
 */
#include "engine/anim/animator.h"

#include <cmath>
#include <cstring>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// Compares bytes, so T must have no padding. An identical NaN counts as unchanged, while 0 and -0
// count as different.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// FNV-1a over the bytes in 32 bits. The cast to uint8_t gives non-ASCII characters the same hash
// whether char is signed or not, and the memcpy keeps the bits when the result becomes a signed
// int.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    int32_t out;
    std::memcpy(&out, &h, sizeof out);
    return out;
}

// --- parameters ------------------------------------------------------------------------------

void Animator::syncParams() const {
    // Runs lazily from const readers too, so parameters can be set before the first bind: bind()
    // calls this again with the same controller and the values survive. A different controller
    // drops them all and starts from its defaults.
    if (paramsController_ == controller) return;
    paramsController_ = controller;
    params_.clear();
    if (!controller) return;
    // params_ keeps the controller's order, because conditions index it by parameterIndex.
    params_.reserve(controller->parameters.size());
    for (auto& p : controller->parameters)
        params_.push_back({StringToHash(p.name), p.type, 0, 0, false, {}});
    resetParams();
}

void Animator::resetParams() const {
    if (!controller) return;
    for (size_t i = 0; i < params_.size() && i < controller->parameters.size(); ++i) {
        const AnimatorParameter& d = controller->parameters[i];
        params_[i].f = d.defaultFloat;
        params_[i].i = d.defaultInt;
        params_[i].b = d.type == AnimatorParameterType::Trigger ? false : d.defaultBool;
        params_[i].velocity = {};
    }
}

int Animator::findParameter(int hash) const {
    syncParams();
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].hash == hash) return int(i);
    return -1;
}

static const char* typeWord(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "integer";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

void Animator::warnOnce(int hash, const char* what) const {
    for (int w : warned_)
        if (w == hash) return;
    warned_.push_back(hash);
    log::warning("Animator on " + (object() ? object()->path() : std::string("?")) + ": no " +
                 what + " parameter with hash " + std::to_string(hash));
}

// The type must match as well: reading an Int as a Float warns and yields nullptr, which the
// setters ignore and the getters turn into 0 or false.
Animator::Param* Animator::param(int hash, AnimatorParameterType type) const {
    int i = findParameter(hash);
    if (i < 0 || params_[size_t(i)].type != type) {
        warnOnce(hash, typeWord(type));
        return nullptr;
    }
    return &params_[size_t(i)];
}

void Animator::setFloat(int hash, float value) {
    if (Param* p = param(hash, AnimatorParameterType::Float)) p->f = value;
}

void Animator::setFloat(int hash, float value, float dampTime, float deltaTime) {
    Param* p = param(hash, AnimatorParameterType::Float);
    if (!p) return;
    if (dampTime <= 0) {
        p->f = value;
        p->velocity = {};
        return;
    }
    // smoothDamp works on vectors, so the float travels in x. The velocity stays in the parameter
    // between calls, so callers repeat the call each frame until the value arrives.
    p->f = smoothDamp(Vec3{p->f, 0, 0}, Vec3{value, 0, 0}, p->velocity, dampTime, deltaTime).x;
}

void Animator::setInteger(int hash, int value) {
    if (Param* p = param(hash, AnimatorParameterType::Int)) p->i = value;
}
void Animator::setBool(int hash, bool value) {
    if (Param* p = param(hash, AnimatorParameterType::Bool)) p->b = value;
}
// Stays set until a transition that tests it starts, or until resetTrigger() or reset() clears it.
void Animator::setTrigger(int hash) {
    if (Param* p = param(hash, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::resetTrigger(int hash) {
    if (Param* p = param(hash, AnimatorParameterType::Trigger)) p->b = false;
}
float Animator::getFloat(int hash) const {
    const Param* p = param(hash, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}
int Animator::getInteger(int hash) const {
    const Param* p = param(hash, AnimatorParameterType::Int);
    return p ? p->i : 0;
}
bool Animator::getBool(int hash) const {
    const Param* p = param(hash, AnimatorParameterType::Bool);
    return p && p->b;
}
bool Animator::getTrigger(int hash) const {
    const Param* p = param(hash, AnimatorParameterType::Trigger);
    return p && p->b;
}

// --- binding ---------------------------------------------------------------------------------

static Vec3 readProperty(const SceneObject& o, AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPosition:
            return o.localPosition();
        case AnimatedProperty::LocalRotation:
            return o.localEulerAngles();
        case AnimatedProperty::LocalScale:
            return o.localScale();
    }
    return {};
}

// Returns the index in clips_, or -1 for a state without a clip. States that share a clip share
// one entry, so its paths are resolved once.
int Animator::bindClip(const AnimationClip* clip) {
    if (!clip) return -1;
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].clip == clip) return int(i);
    BoundClip bc;
    bc.clip = clip;
    const std::string clipName = clip->id().empty() ? std::string("clip") : clip->id();
    for (const AnimationCurve& curve : clip->curves) {
        SceneObject* target =
            (curve.path.empty() || curve.path == ".") ? object() : object()->find(curve.path);
        if (!target) {
            log::warning("Animator on " + object()->path() + ": " + clipName + " animates \"" +
                         curve.path + "\", which is not below it");
            // The placeholder keeps curveBinding parallel to clip->curves; applyPose() skips it.
            bc.curveBinding.push_back(-1);
            continue;
        }
        int found = -1;
        // Clips that animate the same property of the same object share a binding. That lets
        // applyPose() blend their two samples, and the rest value is read just once per bind.
        for (size_t b = 0; b < bindings_.size(); ++b)
            if (bindings_[b].target.get() == target && bindings_[b].property == curve.property)
                found = int(b);
        if (found < 0) {
            found = int(bindings_.size());
            bindings_.push_back({Ref<SceneObject>(target),
                                 curve.property,
                                 readProperty(*target, curve.property),
                                 {},
                                 {},
                                 false,
                                 false});
        }
        bc.curveBinding.push_back(found);
    }
    for (const AnimationEvent& ev : clip->events) {
        std::vector<std::function<void()>> calls;
        for (auto& c : object()->components()) {
            if (c->destroyed()) continue;
            const Component& component = *c;
            const TypeInfo* info = Registry::get().find(typeid(component));
            if (!info && !c->typeName().empty())
                info = Registry::get().find(std::string(c->typeName()));
            const OpInfo* op = info ? info->findOp(ev.function) : nullptr;
            if (!op) continue;
            Json arg;
            if (op->argType == "string") {
                arg = ev.parameter;
            } else if (!op->argType.empty()) {
                // Parsed without exceptions. For an operation that does not take a string, "3"
                // becomes the number 3, while text that is no JSON, such as left, is passed on as
                // a string.
                arg = Json::parse(ev.parameter, nullptr, false);
                if (arg.is_discarded()) arg = ev.parameter;
            }
            std::vector<std::string> errors;
            LoadContext ctx;
            ctx.errors = &errors;
            ctx.file = clipName;
            ctx.typeName = info->name;
            ctx.field = "events." + ev.function;
            auto fn = op->bind(c.get(), op->argType.empty() ? nullptr : &arg, ctx);
            for (auto& e : errors) log::error(e);
            if (fn) calls.push_back(std::move(fn));
        }
        if (calls.empty())
            log::warning("Animator on " + object()->path() + ": " + clipName + " event \"" +
                         ev.function + "\" has no receiver");
        // Pushed even when empty, so calls[e] belongs to events[e].
        bc.calls.push_back(std::move(calls));
    }
    clips_.push_back(std::move(bc));
    return int(clips_.size()) - 1;
}

void Animator::bind() {
    // Taken before boundController_ is overwritten. Rebinding the same controller keeps the
    // playing state and time, as long as that state index still exists; otherwise play starts at
    // the default state.
    const bool sameController = bound_ && boundController_ == controller;
    // Restore the rest pose before re-reading it, so a rebind mid-animation keeps the true rest.
    for (auto& b : bindings_)
        if (SceneObject* t = b.target.get()) {
            if (b.property == AnimatedProperty::LocalPosition)
                t->setLocalPosition(b.rest);
            else if (b.property == AnimatedProperty::LocalRotation)
                t->setLocalEulerAngles(b.rest);
            else
                t->setLocalScale(b.rest);
        }
    bindings_.clear();
    clips_.clear();
    stateClip_.clear();
    boundController_ = controller;
    bound_ = true;
    syncParams();
    if (!controller) {
        current_ = {};
        next_ = {};
        return;
    }
    for (const AnimatorState& s : controller->states) stateClip_.push_back(bindClip(s.clip));
    if (!sameController || current_.state < 0 || current_.state >= int(controller->states.size())) {
        enterState(controller->defaultStateIndex(), 0);
        next_ = {};
    }
}

void Animator::rebind() {
    // An event receiver can get here while fireEvents() is walking clips_, which bind() would
    // clear under it.
    if (evaluating_) {
        rebindPending_ = true;
        return;
    }
    bind();
    reset();
}

void Animator::onEnable() {
    if (disabledOnce_) reset();
}

void Animator::reset() {
    syncParams();
    resetParams();
    next_ = {};
    fadeElapsed_ = fadeDuration_ = 0;
    enterState(controller ? controller->defaultStateIndex() : -1, 0);
    // The bindings belong to the controller they were made for. After a change of controller the
    // pose waits for the bind in update().
    if (bound_ && boundController_ == controller) applyPose();
}

// --- states ----------------------------------------------------------------------------------

float Animator::clipLength(int state) const {
    if (!controller || state < 0) return 0;
    const AnimationClip* clip = controller->states[size_t(state)].clip;
    return clip ? clip->length : 0.0f;
}

// Playing time runs on past the clip's end and is folded only here: with a length of 2 and a time
// of 5, a looping state samples at 1 and any other holds at 2. A time below 0 samples the start.
float Animator::clipTime(int state, double time) const {
    const float len = clipLength(state);
    if (len <= 0 || time <= 0) return 0;
    if (controller->states[size_t(state)].loop) return float(std::fmod(time, double(len)));
    return float(std::min(time, double(len)));
}

int Animator::findStateByHash(int hash) const {
    if (!controller) return -1;
    for (size_t i = 0; i < controller->states.size(); ++i)
        if (StringToHash(controller->states[i].name) == hash) return int(i);
    return -1;
}

void Animator::enterState(int state, float normalizedTime) {
    current_ = {};
    current_.state = state;
    // 0.5 into a 2 second clip starts at 1 second. prevTime is equal, so a looping state has
    // crossed no exit time before its first advance.
    current_.time = current_.prevTime = double(normalizedTime) * clipLength(state);
}

std::string_view Animator::currentStateName() const {
    if (!controller || current_.state < 0) return {};
    return controller->states[size_t(current_.state)].name;
}

bool Animator::isInState(int stateHash) const {
    return current_.state >= 0 && controller && StringToHash(currentStateName()) == stateHash;
}

float Animator::normalizedTime() const {
    const float len = clipLength(current_.state);
    return len > 0 ? float(current_.time / len) : 0.0f;
}

void Animator::play(int stateHash, float normalizedTime) {
    int s = findStateByHash(stateHash);
    if (s < 0) {
        warnOnce(stateHash, "state (play)");
        return;
    }
    // Drops a running fade; otherwise it would still take over when it ended.
    next_ = {};
    enterState(s, normalizedTime);
}

void Animator::crossFade(int stateHash, float duration) {
    int s = findStateByHash(stateHash);
    if (s < 0) {
        warnOnce(stateHash, "state (crossFade)");
        return;
    }
    startTransition(s, duration);
}

void Animator::startTransition(int to, float duration) {
    if (duration <= 0) {
        next_ = {};
        enterState(to, 0);
        return;
    }
    // The current state stays the source of the blend, so a crossFade() during a fade replaces its
    // target and starts the fade time again.
    next_ = {};
    next_.state = to;
    fadeElapsed_ = 0;
    fadeDuration_ = duration;
}

// --- evaluation ------------------------------------------------------------------------------

void Animator::advance(Playing& p, float dt) {
    if (p.state < 0) return;
    p.prevTime = p.time;
    p.time += double(dt) * controller->states[size_t(p.state)].speed;
    // Read and cleared before the events fire, because a receiver that calls play() replaces the
    // Playing behind p.
    const bool fresh = p.fresh;
    p.fresh = false;
    fireEvents(p.state, p.prevTime, p.time, fresh);
}

// Fires events later than from and up to to, so one lying on a frame boundary fires once;
// inclusiveStart also admits one exactly at from. Time running backwards fires nothing.
void Animator::fireEvents(int state, double from, double to, bool inclusiveStart) {
    if (state < 0 || size_t(state) >= stateClip_.size() || to < from) return;
    const int ci = stateClip_[size_t(state)];
    if (ci < 0) return;
    const AnimationClip* clip = clips_[size_t(ci)].clip;
    if (clip->events.empty()) return;
    const double len = clip->length;
    const bool loop = controller->states[size_t(state)].loop && len > 1e-6;
    long first = 0, last = 0;
    if (loop) {
        // Loops are laid end to end. With a length of 1, going from 0.9 to 1.1 visits loops 0 and
        // 1, and an event at 0.05 fires at 1.05.
        first = long(std::floor(from / len));
        last = long(std::floor(to / len));
    } else {
        // After the end both bounds are clamped to the length, so the events of a finished clip do
        // not repeat.
        from = std::min(from, len);
        to = std::min(to, len);
    }
    for (long k = first; k <= last; ++k) {
        const double base = double(k) * len;
        for (size_t e = 0; e < clip->events.size(); ++e) {
            const double at = base + clip->events[e].time;
            if (at > to) break;
            if (at < from || (at == from && !inclusiveStart)) continue;
            // Index afresh each call: a receiver may change the animator (never its bindings,
            // which a rebind during evaluation defers).
            for (auto& call : clips_[size_t(ci)].calls[e]) call();
        }
    }
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Param& p = params_[size_t(c.parameterIndex)];
        const float v = p.type == AnimatorParameterType::Int ? float(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = p.i == int(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p.i != int(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::True:
            case AnimatorConditionMode::Trigger:
                ok = p.b;
                break;
            case AnimatorConditionMode::False:
                ok = !p.b;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t) const {
    const float len = clipLength(current_.state);
    if (len <= 0) return true;
    const double before = current_.prevTime / len, now = current_.time / len;
    const bool loop = controller->states[size_t(current_.state)].loop;
    if (loop && t.exitTime < 1)
        return std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
    return now >= t.exitTime;
}

void Animator::evaluateTransitions() {
    // A running fade finishes before another transition is considered; play() and crossFade() can
    // still interrupt it.
    if (next_.state >= 0 || current_.state < 0) return;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : controller->transitions) {
            // Pass 0 takes the transitions from any state (fromIndex -1) and pass 1 those of the
            // current state, so the first kind wins; within a pass the controller's order decides.
            if (pass == 0 ? t.fromIndex != -1 : t.fromIndex != current_.state) continue;
            if (pass == 0 && t.toIndex == current_.state && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && !exitTimeReached(t)) continue;
            if (!conditionsHold(t)) continue;
            // Only the transition that starts consumes its triggers; those tested in vain stay set
            // for later frames.
            for (const AnimatorCondition& c : t.conditions)
                if (params_[size_t(c.parameterIndex)].type == AnimatorParameterType::Trigger)
                    params_[size_t(c.parameterIndex)].b = false;
            startTransition(t.toIndex, t.duration);
            return;
        }
    }
}

void Animator::applyPose() {
    for (auto& b : bindings_) b.hasA = b.hasB = false;
    auto sample = [&](const Playing& p, bool intoA) {
        if (p.state < 0 || size_t(p.state) >= stateClip_.size()) return;
        const int ci = stateClip_[size_t(p.state)];
        if (ci < 0) return;
        const BoundClip& bc = clips_[size_t(ci)];
        const float t = clipTime(p.state, p.time);
        for (size_t i = 0; i < bc.curveBinding.size(); ++i) {
            const int bi = bc.curveBinding[i];
            if (bi < 0) continue;
            Binding& b = bindings_[size_t(bi)];
            (intoA ? b.a : b.b) = bc.clip->curves[i].sample(t);
            (intoA ? b.hasA : b.hasB) = true;
        }
    };
    sample(current_, true);
    const bool fading = next_.state >= 0;
    if (fading) sample(next_, false);
    // Weight 0 is all current state, 1 all next: 0.05 of a 0.2 second fade gives 0.25.
    const float w =
        fading ? clamp01(fadeDuration_ > 0 ? fadeElapsed_ / fadeDuration_ : 1.0f) : 0.0f;
    for (auto& b : bindings_) {
        SceneObject* target = b.target.get();
        if (!target) continue;
        // What a clip does not animate blends with the rest value. With a at 4, no curve in the
        // next state, a rest of 0 and a weight of 0.25, the result is 3. A property animated by
        // neither state returns to rest.
        const Vec3 va = b.hasA ? b.a : b.rest;
        const Vec3 vb = b.hasB ? b.b : b.rest;
        // A value that did not change is not written again: the object (and what is below it)
        // stays unmoved for the caches that follow placements (drawing, physics, layout).
        switch (b.property) {
            case AnimatedProperty::LocalPosition: {
                const Vec3 v = fading ? lerp(va, vb, w) : va;
                if (!sameBits(v, target->localPosition())) target->setLocalPosition(v);
                break;
            }
            case AnimatedProperty::LocalScale: {
                const Vec3 v = fading ? lerp(va, vb, w) : va;
                if (!sameBits(v, target->localScale())) target->setLocalScale(v);
                break;
            }
            case AnimatedProperty::LocalRotation: {
                // Compared as the object keeps it (normalised).
                const Quat q =
                    fading ? slerp(Quat::euler(va), Quat::euler(vb), w) : Quat::euler(va);
                if (!sameBits(q.normalized(), target->localRotation())) target->setLocalRotation(q);
                break;
            }
        }
    }
}

void Animator::update() {
    if (!controller) return;
    syncParams();
    if (!bound_ || boundController_ != controller) bind();
    if (current_.state < 0) return;
    const Time& time = world().time();
    const float dt = (unscaledTime ? time.unscaledDeltaTime : time.deltaTime) * speed;
    evaluating_ = true;
    advance(current_, dt);
    if (next_.state >= 0) {
        advance(next_, dt);
        // The absolute value lets a fade end even with a negative speed.
        fadeElapsed_ += std::fabs(dt);
        if (fadeElapsed_ >= fadeDuration_) {
            // The next state keeps its time, so its clip runs on without a jump. This precedes
            // evaluateTransitions(), so the new state can leave in the same frame.
            current_ = next_;
            next_ = {};
        }
    }
    evaluateTransitions();
    applyPose();
    evaluating_ = false;
    if (rebindPending_) {
        rebindPending_ = false;
        bind();
        reset();
    }
}

}  // namespace engine
